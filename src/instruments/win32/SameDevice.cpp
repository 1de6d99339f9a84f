/*
 * Compares two port names as text, without asking the system, after dropping the device prefix and
 * one trailing colon and upper-casing the rest.
 */
#include <cctype>

#include "instruments/InstrumentPorts.h"

namespace {

// "\\.\COM4", "com4", "COM4:" name one port.
std::string PortName(const std::string& device) {
    std::string name = device.rfind("\\\\.\\", 0) == 0 ? device.substr(4) : device;
    if (!name.empty() && name.back() == ':') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

bool SameDevice(const std::string& a, const std::string& b) { return PortName(a) == PortName(b); }
