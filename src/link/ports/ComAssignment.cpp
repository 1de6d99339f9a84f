/*
 * Decides which device each COM number opens and which of the ports present have no number. A
 * number is resolved in one fixed order, environment variable, then map, then system device, and
 * the pass that gives out numbers and the slots built afterwards both use it. That pass first
 * settles the ports, adding to the caller's map when it may, and only then describes the numbers,
 * so a slot already shows a number given in the same call. Nothing is stored here between calls;
 * the caller owns the map and must keep it when it changed.
 */
#include "link/ports/ComAssignment.h"

#include <cstdlib>
#include <optional>

#include "link/ports/ComPorts.h"
#include "link/ports/SystemPorts.h"

namespace {

bool Names(const PortInfo& port, const std::string& device) {
    // An empty device must match nothing, or it would name a port whose own name is empty.
    return !device.empty() && (device == port.device || device == port.stableName);
}

const PortInfo* PortAt(const std::vector<PortInfo>& present, const std::string& device) {
    for (const PortInfo& port : present)
        if (Names(port, device)) return &port;
    return nullptr;
}

// The console is behind no number: it is never offered, whatever names it.
const PortInfo* PortBehind(const std::vector<PortInfo>& present, const std::string& device) {
    const PortInfo* port = PortAt(present, device);
    return port != nullptr && !port->console ? port : nullptr;
}

}  // namespace

ComNumberMap ComOverridesFromEnvironment() {
    ComNumberMap overrides;
    for (const ComNumber number : ComNumber::Listed()) {
        const char* value = std::getenv(ComVariableName(number).c_str());
        // A variable set to nothing counts as unset, so the number falls back to its map entry or
        // system device.
        if (value != nullptr && value[0] != '\0') overrides[number] = value;
    }
    return overrides;
}

std::string ComDeviceFor(ComNumber number, const ComNumberMap& map, const ComNumberMap& overrides) {
    if (const auto it = overrides.find(number); it != overrides.end()) return it->second;
    if (const auto it = map.find(number); it != map.end()) return it->second;
    return SystemComDevice(number);
}

namespace {

ComAssignment Assign(const std::vector<PortInfo>& present, ComNumberMap& map, const ComNumberMap& overrides,
                     bool giveNumbers) {
    ComAssignment result;
    // Reads the map by reference, so numbers given earlier in this pass count for the ports that
    // follow.
    auto covered = [&](const PortInfo& port) {
        for (const ComNumber number : ComNumber::Listed())
            if (Names(port, ComDeviceFor(number, map, overrides))) return true;
        return false;
    };
    // A map entry blocks its number even while its adapter is unplugged, so the adapter finds it
    // again. With /dev/ttyS0 present, COM1 is taken on Linux and a new adapter starts looking at
    // COM2.
    auto isFree = [&](ComNumber number) {
        // The console's own number is not given away either: numbers stay as they were.
        return overrides.count(number) == 0 && map.count(number) == 0 &&
               PortAt(present, SystemComDevice(number)) == nullptr;
    };
    for (const PortInfo& port : present) {
        if (!port.console && covered(port)) continue;
        std::optional<ComNumber> number;
        if (giveNumbers && !port.console) {
            for (const ComNumber candidate : ComNumber::Listed())
                if (!number && isFree(candidate)) number = candidate;
        }
        if (!number) {
            result.unassigned.push_back(port);
            continue;
        }
        // Stored at once, so that the next new port finds this number taken and gets a higher one.
        map[*number] = port.stableName;
        result.mapChanged = true;
    }
    for (const ComNumber number : ComNumber::Listed()) {
        ComSlot slot;
        slot.number = number;
        slot.device = ComDeviceFor(number, map, overrides);
        slot.source = overrides.count(number) ? ComSource::Environment
                      : map.count(number)     ? ComSource::Assigned
                                              : ComSource::System;
        if (const PortInfo* port = PortBehind(present, slot.device)) {
            slot.present = true;
            slot.port = *port;
        }
        result.numbers.push_back(slot);
    }
    return result;
}

}  // namespace

ComAssignment AssignComPorts(const std::vector<PortInfo>& present, ComNumberMap& map, const ComNumberMap& overrides) {
    return Assign(present, map, overrides, true);
}

ComAssignment DescribeComPorts(const std::vector<PortInfo>& present, const ComNumberMap& map,
                               const ComNumberMap& overrides) {
    // Assign needs a map it may write to; the copy keeps the caller's untouched.
    ComNumberMap unchanged = map;
    return Assign(present, unchanged, overrides, false);
}

std::string PortText(const PortInfo& port) {
    std::string text = port.device + "  " + port.description;
    if (port.stableName != port.device) text += " (" + port.stableName + ")";
    if (port.console) text += " (not offered: the kernel console)";
    return text;
}

std::string ComSlotText(const ComSlot& slot) {
    if (slot.present) {
        std::string text = PortText(slot.port);
        if (slot.source == ComSource::Environment) text += " (" + ComVariableName(slot.number) + ")";
        return text;
    }
    switch (slot.source) {
        case ComSource::Assigned:
            return "not plugged in: " + slot.device;
        // The device is shown although no listed port matches it, since the variable still decides
        // what the number opens.
        case ComSource::Environment:
            return slot.device + " (" + ComVariableName(slot.number) + ")";
        case ComSource::System:
            break;
    }
    return "";
}
