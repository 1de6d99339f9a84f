#pragma once
// The byte pipe under the device link. The POSIX termios port and the simulated
// unit both sit behind it, so the link never knows which one it talks to.

#include <cstdint>
#include <memory>
#include <string>

#include "model/unit/ComNumber.h"

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Whatever has arrived, at most `max` bytes; never waits. 0 = nothing yet,
    // -1 = the line is gone (hung up, adapter pulled).
    virtual int Read(uint8_t* buffer, int max) = 0;
    // Writes all bytes, waiting at most the port's bounded write time-out.
    // Returns the number written, or -1 when the line is gone.
    virtual int Write(const uint8_t* data, int length) = 0;
    // False once the device has gone away; the link then reports the port closed.
    virtual bool IsUsable() const = 0;
};

class PortOpener {
public:
    virtual ~PortOpener() = default;
    // Opens and configures COMn. nullptr on failure, with the reason in `error`.
    virtual std::unique_ptr<SerialPort> Open(ComNumber number, std::string* error) = 0;
};
