#include "link/ports/SystemPorts.h"

#include "link/ports/posix/PosixSerialPort.h"

std::unique_ptr<SerialPort> OpenSystemPort(const std::string& device, std::string* error, PortFailure* failure) {
    return PosixSerialPort::OpenPath(device, error, failure);
}

std::string SystemComDevice(int index) { return "/dev/ttyS" + std::to_string(index); }
