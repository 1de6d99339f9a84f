#pragma once
// Which device each of COM1..COM16 stands for. A port the system does not
// already give one of these numbers (a USB adapter on Linux, a port above
// COM16 on Windows) gets the lowest free number once and keeps it, as Windows
// does for its adapters: the number is kept by the port's stable name, so it
// survives a restart and a re-plug into another socket.

#include <map>
#include <string>
#include <vector>

#include "link/ports/PortInfo.h"
#include "model/unit/ComNumber.h"

// The map of numbers given to adapters holds each port's stable name; the
// overrides, the devices named by the variables VORNEL_COMn, win over everything.

// VORNEL_COM1..VORNEL_COM16 as set (and not empty) now.
ComNumberMap ComOverridesFromEnvironment();

enum class ComSource {
    System,       // the system's own device for the number (/dev/ttyS<n-1>, \\.\COMn)
    Assigned,     // given to a port by the map
    Environment,  // VORNEL_COMn
};

struct ComSlot {
    ComNumber number;    // COM1..COM16
    std::string device;  // what opening COMn opens
    ComSource source = ComSource::System;
    bool present = false;  // a port listed now stands behind the number
    PortInfo port;         // that port (when present)
};

struct ComAssignment {
    std::vector<ComSlot> numbers;      // COM1..COM16 in order
    std::vector<PortInfo> unassigned;  // present ports no number stands for (none free), and the console
    bool mapChanged = false;           // new numbers were given: keep the map
};

// Gives every present port that no number stands for the lowest free number
// (no variable, no map entry, no present port on the system's own device),
// adding it to `map`. The kernel console gets none and stands behind none (not
// even its system number or a variable naming it): it is always unassigned.
ComAssignment AssignComPorts(const std::vector<PortInfo>& present, ComNumberMap& map, const ComNumberMap& overrides);
// The same picture without giving numbers: new ports are left unassigned.
ComAssignment DescribeComPorts(const std::vector<PortInfo>& present, const ComNumberMap& map,
                               const ComNumberMap& overrides);

// The device COMn opens: its variable, else its map entry, else the system's own.
std::string ComDeviceFor(ComNumber number, const ComNumberMap& map, const ComNumberMap& overrides);

// A port as every list shows it: "/dev/ttyUSB0  FTDI ... (/dev/serial/by-id/usb-FTDI_...)",
// "/dev/ttyS0  built-in serial port (not offered: the kernel console)".
std::string PortText(const PortInfo& port);

// One line for a person: "/dev/ttyUSB0  FTDI FT232R USB UART, serial A1B2C3 [0403:6001]
// (/dev/serial/by-id/usb-FTDI_...)", "not plugged in: /dev/serial/by-id/usb-...",
// or "" for a system number with nothing behind it.
std::string ComSlotText(const ComSlot& slot);
