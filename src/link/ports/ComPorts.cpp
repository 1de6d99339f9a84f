#include "link/ports/ComPorts.h"

#include <cstdlib>

#include "link/ComNumber.h"
#include "link/ports/SystemPorts.h"

std::string ComPortName(int index) { return "COM" + std::to_string(ComNumberOfIndex(index)); }

std::string ComDevicePath(int index) {
    const std::string name = "VORNEL_" + ComPortName(index);
    const char* mapped = std::getenv(name.c_str());
    if (mapped != nullptr && mapped[0] != '\0') return mapped;
    return SystemComDevice(index);
}
