#pragma once
// Ports as the system lists them, for the suites that number and show them.

#include <string>

#include "link/ports/PortInfo.h"

// A port present: what opens it, the name it keeps across a re-plug, what it is,
// and whether it carries the kernel's console.
inline PortInfo Port(const std::string& device, const std::string& stableName, const std::string& description,
                     bool console = false) {
    PortInfo p;
    p.device = device;
    p.stableName = stableName;
    p.description = description;
    p.console = console;
    return p;
}

// A USB adapter (never the console).
inline PortInfo Adapter(const std::string& device, const std::string& stableName, const std::string& description) {
    return Port(device, stableName, description);
}
