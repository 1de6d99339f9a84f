#pragma once
// The PortOpener of the programs: COM(index + 1) is opened on the device
// ComDevicePath names, through the system's back-end.

#include "link/SerialPort.h"

class SystemPortOpener : public PortOpener {
public:
    std::unique_ptr<SerialPort> Open(int index, std::string* error) override;
};
