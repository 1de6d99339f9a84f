#include "link/ports/SystemPortOpener.h"

#include "link/ports/ComPorts.h"
#include "link/ports/SystemPorts.h"

std::unique_ptr<SerialPort> SystemPortOpener::Open(int index, std::string* error) {
    std::string reason;
    std::unique_ptr<SerialPort> port = OpenSystemPort(ComDevicePath(index), &reason);
    if (!port && error) *error = ComPortName(index) + " (" + reason + ")";
    return port;
}

std::unique_ptr<PortOpener> MakeSystemPortOpener() { return std::make_unique<SystemPortOpener>(); }
