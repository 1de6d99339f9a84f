#include "link/ports/SystemPorts.h"

#include "link/ports/win32/Win32SerialPort.h"

std::unique_ptr<SerialPort> OpenSystemPort(const std::string& device, std::string* error, PortFailure* failure) {
    return Win32SerialPort::OpenPath(device, error, failure);
}

// "\\.\COMn": the plain name works only up to COM9.
std::string SystemComDevice(ComNumber number) { return "\\\\.\\" + number.Name(); }
