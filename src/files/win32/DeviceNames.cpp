/*
 * Tells from the text of a path alone, without asking the system, whether Windows would take it
 * for a device. The device namespace prefix is tested first, then the last part of the path
 * against the reserved names.
 */
#include "files/win32/DeviceNames.h"

#include <cctype>

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The last part of the path, without its extension and trailing dots and spaces.
std::string BaseName(const std::string& path) {
    const std::string::size_type slash = path.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cut at the first dot, not the last: "C:\logs\nul.tar.gz" comes down to "NUL".
    const std::string::size_type dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    return Upper(name);
}

bool IsReservedName(const std::string& name) {
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
        return true;
    // Exactly one digit: "COM1" is reserved, "COM10" with its five characters is not.
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) &&
           std::isdigit(static_cast<unsigned char>(name[3])) != 0;
}

// \\.\X: or \\?\X:\... name a drive's files; anything else there is a device.
bool IsDeviceNamespace(const std::string& path) {
    if (path.size() < 4) return false;
    const bool prefixed = (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/') &&
                          (path[2] == '.' || path[2] == '?') && (path[3] == '\\' || path[3] == '/');
    if (!prefixed) return false;
    const std::string rest = path.substr(4);
    // The slash after the colon is required: "\\.\C:" leaves only "C:", which is the volume itself
    // and so a device.
    const bool drive = rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) != 0 && rest[1] == ':' &&
                       (rest[2] == '\\' || rest[2] == '/');
    const bool share = Upper(rest.substr(0, 4)) == "UNC\\";
    return !(drive || share);
}

}  // namespace

bool IsWindowsDeviceName(const std::string& path) {
    if (IsDeviceNamespace(path)) return true;
    // Drive paths with a prefix get here too, so "\\?\C:\nul" still counts as a device.
    return IsReservedName(BaseName(path));
}
