/*
 * Resolves a COM number without the saved map, reading the environment at each call, so a changed
 * variable counts from the next one.
 */
#include "link/ports/ComPorts.h"

#include <cstdlib>

#include "link/ports/SystemPorts.h"

std::string ComVariableName(ComNumber number) { return "VORNEL_" + number.Name(); }

std::string ComDevicePath(ComNumber number) {
    const char* mapped = std::getenv(ComVariableName(number).c_str());
    if (mapped != nullptr && mapped[0] != '\0') return mapped;
    return SystemComDevice(number);
}
