#include "link/ports/ComPorts.h"

#include <cstdlib>

#include "link/ports/SystemPorts.h"

std::string ComDevicePath(ComNumber number) {
    const std::string name = "VORNEL_" + number.Name();
    const char* mapped = std::getenv(name.c_str());
    if (mapped != nullptr && mapped[0] != '\0') return mapped;
    return SystemComDevice(number);
}
