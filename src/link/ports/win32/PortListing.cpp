/*
 * Builds the list of COM ports from the values of a registry key, matched with what the device
 * manager reports. ListPorts opens the system's key, gathers the devices and closes the key again;
 * ListPortsFromKey does the reading and leaves the key open for its caller. Values that are not a
 * text of the form COM1 to COM999 are dropped.
 */
#include "link/ports/win32/PortListing.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "model/win32/WideText.h"

namespace {

constexpr DWORD NAME_LIMIT = 256;  // characters of a value name or COM name we take

// Returns 0 for a name that does not count, COM0 included. Only the length and the characters from
// the fourth on are checked, so the caller must test the prefix itself. "COM12" gives 1, then 1 *
// 10 + 2 = 12.
int NumberOfComName(const std::string& name) {
    if (name.size() < 4 || name.size() > 6) return 0;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

bool SameComName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::vector<PortInfo> ListPortsFromKey(void* key, const std::vector<PortDevice>& devices) {
    std::vector<PortInfo> ports;
    const HKEY serialComm = static_cast<HKEY>(key);
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[NAME_LIMIT];
        // RegEnumValueW overwrites both lengths with what it stored, so they are set anew for each
        // value.
        DWORD nameLength = NAME_LIMIT;
        wchar_t data[NAME_LIMIT + 1] = {};
        DWORD dataBytes = sizeof(wchar_t) * NAME_LIMIT;  // room for a terminating zero stays
        DWORD type = 0;
        const LONG result = RegEnumValueW(serialComm, index, valueName, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ) continue;  // too long or not a text: not a port of ours
        const std::string comName = Narrow(std::wstring(data, wcsnlen(data, NAME_LIMIT)));
        if (NumberOfComName(comName) == 0 || comName.compare(0, 3, "COM") != 0) continue;
        PortInfo port;
        port.comName = comName;
        port.device = "\\\\.\\" + comName;
        port.stableName = port.device;  // Windows keeps a device's COM number itself
        // nameLength now counts the characters stored, without the terminating zero. This driver
        // name stays as the description when no device matches.
        port.description = Narrow(std::wstring(valueName, nameLength));
        const auto device = std::find_if(devices.begin(), devices.end(),
                                         [&](const PortDevice& d) { return SameComName(d.portName, comName); });
        if (device != devices.end()) port.description = DescribePortDevice(*device);
        ports.push_back(port);
    }
    // By number, not text, so that COM3 comes before COM10.
    std::sort(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) {
        return NumberOfComName(a.comName) < NumberOfComName(b.comName);
    });
    return ports;
}

std::vector<PortInfo> ListPorts() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};  // no serial port has ever been there
    std::vector<PortInfo> ports = ListPortsFromKey(key, ListPortDevices());
    RegCloseKey(key);
    return ports;
}
