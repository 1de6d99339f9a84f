#pragma once
// COM ports on Windows through the Win32 communications functions: 57600 8N1,
// DTR and RTS on, no flow control, reads that never wait, writes bounded by
// 1000 ms + 10 ms a character, no sharing.

#include <memory>
#include <string>

#include "link/SerialPort.h"
#include "link/ports/PortSettings.h"
#include "link/ports/SystemPorts.h"

class Win32SerialPort : public SerialPort {
public:
    // Takes over an open, configured handle (a HANDLE, kept without windows.h here).
    explicit Win32SerialPort(void* handle);
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    int Read(uint8_t* buffer, int max) override;
    int Write(const uint8_t* data, int length) override;
    // ClearCommError succeeds: after a hang-up it fails (error 21) while
    // ReadFile still answers TRUE with nothing.
    bool IsUsable() const override;

    // Opens and configures "\\.\COMn" (or another device name); nullptr with
    // the reason in `error` and its kind in `failure`.
    static std::unique_ptr<Win32SerialPort> OpenPath(const std::string& device, std::string* error,
                                                     PortFailure* failure = nullptr);

private:
    void* m_handle;
    mutable bool m_gone = false;
};
