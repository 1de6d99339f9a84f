#include "link/ports/win32/PortDevices.h"

#include <windows.h>
// initguid.h before devguid.h: the Ports class GUID is then defined here, not
// looked for in a library.
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <cctype>

#include "model/win32/WideText.h"

namespace {

constexpr DWORD TEXT_LIMIT = 512;  // characters of a property or instance id we take

// A buffer of TEXT_LIMIT + 1 characters that Win32 filled, as UTF-8 (it may
// end without a terminating zero when the text was that long).
std::string BufferText(const wchar_t* text) { return Narrow(std::wstring(text, wcsnlen(text, TEXT_LIMIT))); }

std::string RegistryProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[TEXT_LIMIT + 1] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, reinterpret_cast<BYTE*>(text),
                                           sizeof(wchar_t) * TEXT_LIMIT, nullptr) ||
        type != REG_SZ)
        return {};
    return BufferText(text);
}

std::string PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
    const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) return {};
    wchar_t text[TEXT_LIMIT + 1] = {};
    DWORD bytes = sizeof(wchar_t) * TEXT_LIMIT;
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return {};
    return BufferText(text);
}

std::string InstanceId(HDEVINFO set, SP_DEVINFO_DATA& device) {
    wchar_t text[TEXT_LIMIT + 1] = {};
    if (!SetupDiGetDeviceInstanceIdW(set, &device, text, TEXT_LIMIT, nullptr)) return {};
    return BufferText(text);
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The four hex digits after `tag` ("VID_"), in lower case as Linux shows them.
std::string UsbId(const std::string& upperId, const std::string& tag) {
    const std::size_t at = upperId.find(tag);
    if (at == std::string::npos || upperId.size() < at + tag.size() + 4) return {};
    std::string digits = upperId.substr(at + tag.size(), 4);
    for (char& c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digits;
}

}  // namespace

std::vector<PortDevice> ListPortDevices() {
    std::vector<PortDevice> devices;
    const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return devices;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        PortDevice port;
        port.portName = PortName(set, device);
        if (port.portName.empty()) continue;  // a printer port or a device without a COM name
        port.friendlyName = RegistryProperty(set, device, SPDRP_FRIENDLYNAME);
        if (port.friendlyName.empty()) port.friendlyName = RegistryProperty(set, device, SPDRP_DEVICEDESC);
        port.instanceId = InstanceId(set, device);
        devices.push_back(port);
    }
    SetupDiDestroyDeviceInfoList(set);
    return devices;
}

std::string DescribePortDevice(const PortDevice& device) {
    std::string text = device.friendlyName;
    const std::string repeated = " (" + device.portName + ")";
    if (text.size() > repeated.size() && text.compare(text.size() - repeated.size(), repeated.size(), repeated) == 0)
        text.erase(text.size() - repeated.size());
    const std::string id = Upper(device.instanceId);
    const bool usb = id.rfind("USB\\", 0) == 0;
    if (text.empty()) text = usb ? "USB serial adapter" : "serial port";
    if (usb) {
        // USB\VID_xxxx&PID_xxxx\<instance>: the instance is the serial number when the adapter has one
        const std::string serial = device.instanceId.substr(device.instanceId.rfind('\\') + 1);
        const bool hasInstance = std::count(id.begin(), id.end(), '\\') >= 2;
        if (hasInstance && !serial.empty() && serial.find('&') == std::string::npos) text += ", serial " + serial;
    }
    const std::string vendor = UsbId(id, "VID_");
    const std::string product = UsbId(id, "PID_");
    if (!vendor.empty() && !product.empty()) text += " [" + vendor + ":" + product + "]";
    return text;
}
