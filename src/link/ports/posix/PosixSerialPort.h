#pragma once
// COM ports on a POSIX system through termios: raw 57600 8N1, no flow control,
// reads that never wait, writes bounded in time, one holder at a time.

#include <memory>
#include <string>

#include "link/SerialPort.h"
#include "link/ports/PortSettings.h"
#include "link/ports/SystemPorts.h"

class PosixSerialPort : public SerialPort {
public:
    // Takes over an open, configured descriptor.
    explicit PosixSerialPort(int fd);
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    int Read(uint8_t* buffer, int max) override;
    int Write(const uint8_t* data, int length) override;
    bool IsUsable() const override;

    // Opens and configures a device path; nullptr with the reason in `error`
    // and its kind in `failure`.
    static std::unique_ptr<PosixSerialPort> OpenPath(const std::string& path, std::string* error,
                                                     PortFailure* failure = nullptr);

private:
    int m_fd;
    mutable bool m_gone = false;
    // The answer of IsUsable's poll, kept for the read that follows it.
    mutable bool m_pollFresh = false;
    mutable short m_pollEvents = 0;
    bool PollNow(short* events) const;  // false (and gone) on hang-up or error
};
