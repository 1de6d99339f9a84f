#include "link/ports/SystemPorts.h"

#include <cstdint>

#include "link/ports/posix/PosixSerialPort.h"

std::unique_ptr<SerialPort> OpenSystemPort(const std::string& device, std::string* error, PortFailure* failure) {
    return PosixSerialPort::OpenPath(device, error, failure);
}

// ttyS0 is COM1. A number outside the list wraps at the ends of int, as it always has
// (COM-2147483648 names ttyS2147483647), instead of overflowing.
std::string SystemComDevice(ComNumber number) {
    return "/dev/ttyS" + std::to_string(static_cast<int>(static_cast<uint32_t>(number.Value()) - 1u));
}
