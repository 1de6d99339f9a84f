/*
 * Keeps the map of given numbers and the picture from the last refresh, and answers questions
 * about ports by name or number. Only a refresh changes the map or that picture; the lookups and
 * the message text ask the lister or the overrides again on each call, so they can be newer than
 * the stored slots.
 */
#include "link/ports/ComPortTable.h"

#include <cctype>

namespace {

std::string Lower(std::string text) {
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string LastPart(const std::string& path) {
    // Both separators count: "/dev/ttyUSB0" gives "ttyUSB0" and "\\.\COM9" gives "COM9".
    const std::string::size_type cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

ComPortTable::ComPortTable(Lister lister, OverridesSource overrides)
    : m_lister(std::move(lister)), m_overrides(std::move(overrides)) {}

bool ComPortTable::Refresh() {
    m_assignment = AssignComPorts(m_lister(), m_map, m_overrides());
    return m_assignment.mapChanged;
}

std::string ComPortTable::DeviceOf(ComNumber number) const { return ComDeviceFor(number, m_map, m_overrides()); }

std::string ComPortTable::FindDevice(const std::string& name) const {
    if (name.empty()) return "";
    for (const PortInfo& port : m_lister()) {
        const bool named = name == port.stableName || name == LastPart(port.stableName) || name == port.device ||
                           name == LastPart(port.device) ||
                           (!port.comName.empty() && Lower(name) == Lower(port.comName));
        // Returns the stable name whichever name matched; the first match in the lister's order
        // wins.
        if (named) return port.stableName;
    }
    return "";
}

std::string ComPortTable::PresentPortsText() const {
    // Describing instead of assigning keeps a mere message from giving out numbers.
    const ComAssignment now = DescribeComPorts(m_lister(), m_map, m_overrides());
    std::string text;
    auto add = [&text](const std::string& item) { text += (text.empty() ? "" : ", ") + item; };
    for (const ComSlot& slot : now.numbers) {
        if (!slot.present) continue;
        add(slot.number.Name() + " = " + slot.port.device + " " + slot.port.description);
    }
    // The console is present but never a port to try.
    std::string consoles;
    for (const PortInfo& port : now.unassigned) {
        if (!port.console)
            add(port.device + " " + port.description);
        else
            consoles += (consoles.empty() ? "" : ", ") + PortText(port);
    }
    if (!text.empty()) return text;
    // "None" would send the technician looking for a port that is there: it is the console.
    return consoles.empty() ? "no serial port is present" : "only " + consoles;
}
