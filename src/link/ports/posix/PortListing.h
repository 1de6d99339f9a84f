#pragma once
// Serial ports of a Linux system from sysfs and udev's /dev/serial/by-id, read
// below a root folder so that tests can hand in a tree of their own.

#include <string>
#include <vector>

#include "link/ports/PortInfo.h"

// The ports under `root` ("" for the system itself): every tty in
// <root>/sys/class/tty with a device behind it, except 8250 lines that report
// no UART. Devices are named as on the system ("/dev/ttyUSB0"), not under root.
std::vector<PortInfo> ListPortsUnder(const std::string& root);
