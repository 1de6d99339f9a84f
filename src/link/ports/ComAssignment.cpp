#include "link/ports/ComAssignment.h"

#include <cstdlib>

#include "link/ports/SystemPorts.h"

namespace {

bool Names(const PortInfo& port, const std::string& device) {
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

ComOverrides ComOverridesFromEnvironment() {
    ComOverrides overrides;
    for (int n = 1; n <= ComNumber::COUNT; ++n) {
        const std::string name = "VORNEL_" + ComNumber(n).Name();
        const char* value = std::getenv(name.c_str());
        if (value != nullptr && value[0] != '\0') overrides[n] = value;
    }
    return overrides;
}

std::string ComDeviceFor(ComNumber number, const ComMap& map, const ComOverrides& overrides) {
    if (const auto it = overrides.find(number.Value()); it != overrides.end()) return it->second;
    if (const auto it = map.find(number.Value()); it != map.end()) return it->second;
    return SystemComDevice(number);
}

namespace {

ComAssignment Assign(const std::vector<PortInfo>& present, ComMap& map, const ComOverrides& overrides,
                     bool giveNumbers) {
    ComAssignment result;
    auto covered = [&](const PortInfo& port) {
        for (int n = 1; n <= ComNumber::COUNT; ++n)
            if (Names(port, ComDeviceFor(ComNumber(n), map, overrides))) return true;
        return false;
    };
    auto isFree = [&](int n) {
        // The console's own number is not given away either: numbers stay as they were.
        return overrides.count(n) == 0 && map.count(n) == 0 &&
               PortAt(present, SystemComDevice(ComNumber(n))) == nullptr;
    };
    for (const PortInfo& port : present) {
        if (!port.console && covered(port)) continue;
        int number = 0;
        if (giveNumbers && !port.console) {
            for (int n = 1; n <= ComNumber::COUNT && number == 0; ++n)
                if (isFree(n)) number = n;
        }
        if (number == 0) {
            result.unassigned.push_back(port);
            continue;
        }
        map[number] = port.stableName;
        result.mapChanged = true;
    }
    for (int n = 1; n <= ComNumber::COUNT; ++n) {
        ComSlot slot;
        slot.number = ComNumber(n);
        slot.device = ComDeviceFor(slot.number, map, overrides);
        slot.source = overrides.count(n) ? ComSource::Environment
                      : map.count(n)     ? ComSource::Assigned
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

ComAssignment AssignComPorts(const std::vector<PortInfo>& present, ComMap& map, const ComOverrides& overrides) {
    return Assign(present, map, overrides, true);
}

ComAssignment DescribeComPorts(const std::vector<PortInfo>& present, const ComMap& map, const ComOverrides& overrides) {
    ComMap unchanged = map;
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
        if (slot.source == ComSource::Environment) text += " (VORNEL_" + slot.number.Name() + ")";
        return text;
    }
    switch (slot.source) {
        case ComSource::Assigned:
            return "not plugged in: " + slot.device;
        case ComSource::Environment:
            return slot.device + " (VORNEL_" + slot.number.Name() + ")";
        case ComSource::System:
            break;
    }
    return "";
}
