#pragma once
// The serial ports present on this computer, as a person would pick one.

#include <string>
#include <vector>

struct PortInfo {
    std::string comName;      // "COM9" where the system itself numbers the port (Windows); else empty
    std::string device;       // what opens it: "/dev/ttyUSB0", "\\.\COM9"
    std::string stableName;   // survives a re-plug into another socket: the /dev/serial/by-id
                              // link where udev made one, the COM name on Windows; else `device`
    std::string description;  // "FTDI FT232R USB UART, serial A1B2C3 [0403:6001]", "built-in serial port"
    bool console = false;     // carries the kernel's console: never the unit's line
};

// The ports present now, in a stable order. Opens none of them.
std::vector<PortInfo> ListPorts();
