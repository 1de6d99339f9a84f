#pragma once
// The COM numbers of this computer as the window and vornel-cli show them:
// the ports present, the numbers given to them (kept by the caller in a file),
// and the device each number opens.

#include <functional>
#include <string>
#include <vector>

#include "link/ports/ComAssignment.h"
#include "link/ports/PortInfo.h"

class ComPortTable {
public:
    using Lister = std::function<std::vector<PortInfo>()>;
    using OverridesSource = std::function<ComNumberMap()>;

    // The system's ports and the VORNEL_COMn variables unless others are given (tests).
    explicit ComPortTable(Lister lister = ListPorts, OverridesSource overrides = ComOverridesFromEnvironment);

    // The numbers given before (as loaded from the file that keeps them).
    void SetMap(ComNumberMap map) { m_map = std::move(map); }
    const ComNumberMap& Map() const { return m_map; }

    // Lists the ports present and gives each new one a free number. True when
    // numbers were given: the caller keeps the map.
    bool Refresh();
    // COM1..COM16 as of the last Refresh (empty before the first).
    const std::vector<ComSlot>& Slots() const { return m_assignment.numbers; }
    const std::vector<PortInfo>& Unassigned() const { return m_assignment.unassigned; }

    // The device COMn opens now: VORNEL_COMn, else the map, else the system's own.
    std::string DeviceOf(ComNumber number) const;
    // A port named as a person knows it: a /dev/serial/by-id name (with or without
    // its folder), a device name such as ttyUSB0, or a COM name the system gives.
    // "" when no port present has that name.
    std::string FindDevice(const std::string& name) const;
    // The ports present now, for a message: "COM2 = /dev/ttyUSB0 FTDI ..., /dev/ttyACM0 ..."
    // "only /dev/ttyS0  built-in serial port (not offered: the kernel console)" when
    // the console is all there is, or "no serial port is present".
    std::string PresentPortsText() const;

private:
    Lister m_lister;
    OverridesSource m_overrides;
    ComNumberMap m_map;
    ComAssignment m_assignment;
};
