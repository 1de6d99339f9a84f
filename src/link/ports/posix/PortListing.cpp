#include "link/ports/posix/PortListing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ATTRIBUTE_LIMIT = 200;  // sysfs attributes are short; a strange tree is cut off
constexpr int USB_SEARCH_DEPTH = 8;           // tty -> port -> interface -> device, with room to spare
constexpr int SERIAL_BASE_LAYERS = 2;         // the serial-base bus's port and controller

// First line of a small attribute file, control characters replaced; "" when absent.
std::string ReadAttribute(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return "";
    std::ifstream in(file, std::ios::binary);
    std::string text(ATTRIBUTE_LIMIT, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    std::string clean;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        clean += (byte < 0x20 || byte == 0x7f) ? '?' : c;  // UTF-8 names stay as they are
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    return clean;
}

// "ttyS2" before "ttyS10": names compare by their text, then by their trailing number.
bool NaturalLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
        const std::string digits = s.substr(i);
        return std::make_pair(s.substr(0, i), digits.empty() || digits.size() > 9 ? -1L : std::stol(digits));
    };
    const auto sa = split(a);
    const auto sb = split(b);
    if (sa.first != sb.first) return sa.first < sb.first;
    if (sa.second != sb.second) return sa.second < sb.second;
    return a < b;
}

struct UsbIdentity {
    bool found = false;
    std::string vendorId, productId, manufacturer, product, serial;
};

// The USB device above a tty's device in sysfs: the first folder upwards that
// holds idVendor, never above <root>/sys.
UsbIdentity FindUsbDevice(const fs::path& deviceLink, const fs::path& sysRoot) {
    UsbIdentity usb;
    std::error_code ec;
    fs::path dir = fs::canonical(deviceLink, ec);
    if (ec) return usb;
    const fs::path top = fs::canonical(sysRoot, ec);
    if (ec) return usb;
    for (int depth = 0; depth < USB_SEARCH_DEPTH && !dir.empty() && dir != top && dir != dir.parent_path();
         ++depth, dir = dir.parent_path()) {
        if (!fs::exists(dir / "idVendor", ec)) continue;
        usb.found = true;
        usb.vendorId = ReadAttribute(dir / "idVendor");
        usb.productId = ReadAttribute(dir / "idProduct");
        usb.manufacturer = ReadAttribute(dir / "manufacturer");
        usb.product = ReadAttribute(dir / "product");
        usb.serial = ReadAttribute(dir / "serial");
        break;
    }
    return usb;
}

std::string UsbDescription(const UsbIdentity& usb) {
    std::string text = usb.manufacturer;
    if (!usb.product.empty()) text += (text.empty() ? "" : " ") + usb.product;
    if (text.empty()) text = "USB serial adapter";
    if (!usb.serial.empty()) text += ", serial " + usb.serial;
    if (!usb.vendorId.empty() || !usb.productId.empty()) text += " [" + usb.vendorId + ":" + usb.productId + "]";
    return text;
}

// The driver of a tty's device. Kernels from 6.5 put a port and a controller of
// their own "serial-base" bus between the tty and the UART; the driver a person
// knows is the one above them.
std::string DeviceDriver(fs::path device) {
    for (int layer = 0; layer <= SERIAL_BASE_LAYERS; ++layer) {
        std::error_code ec;
        const fs::path driver = fs::read_symlink(device / "driver", ec);
        if (ec) return "";
        if (driver.parent_path().parent_path().filename() != "serial-base") return driver.filename().string();
        device /= "..";  // resolved by the system through the link, to the device above
    }
    return "";
}

// serial8250 is the 8250 platform driver; "serial" its PnP and PCI drivers.
std::string OtherDescription(const std::string& name, const std::string& driver) {
    if (driver == "serial8250" || driver == "serial" || (driver.empty() && name.rfind("ttyS", 0) == 0))
        return "built-in serial port";
    if (driver.empty()) return "serial port";
    return "serial port (" + driver + ")";
}

// The by-id link names udev made, keyed by the tty they point to.
std::vector<std::pair<std::string, std::string>> ByIdLinks(const fs::path& byIdFolder) {
    std::vector<std::pair<std::string, std::string>> links;  // tty name, link name
    std::error_code ec;
    fs::directory_iterator it(byIdFolder, ec);
    if (ec) return links;
    for (const fs::directory_entry& entry : it) {
        std::error_code linkEc;
        if (!entry.is_symlink(linkEc)) continue;
        const fs::path target = fs::read_symlink(entry.path(), linkEc);
        if (linkEc) continue;
        links.emplace_back(target.filename().string(), entry.path().filename().string());
    }
    std::sort(links.begin(), links.end());
    return links;
}

}  // namespace

std::vector<PortInfo> ListPortsUnder(const std::string& root) {
    const fs::path sysRoot = fs::path(root.empty() ? "/" : root) / "sys";
    const fs::path ttyFolder = sysRoot / "class" / "tty";
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(ttyFolder, ec);
    if (ec) return {};
    for (const fs::directory_entry& entry : it) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end(), NaturalLess);

    const auto byId = ByIdLinks(fs::path(root.empty() ? "/" : root) / "dev" / "serial" / "by-id");
    std::vector<PortInfo> ports;
    for (const std::string& name : names) {
        const fs::path tty = ttyFolder / name;
        const fs::path deviceLink = tty / "device";
        // Virtual consoles and pseudo-terminals have no device behind them.
        if (!fs::exists(fs::symlink_status(deviceLink, ec))) continue;
        // The 8250 driver keeps lines for UARTs that are not fitted; they report type 0.
        if (name.rfind("ttyS", 0) == 0 && ReadAttribute(tty / "type") == "0") continue;

        PortInfo port;
        port.device = "/dev/" + name;
        port.stableName = port.device;
        for (const auto& [ttyName, linkName] : byId) {
            if (ttyName == name) {
                port.stableName = "/dev/serial/by-id/" + linkName;
                break;
            }
        }
        const UsbIdentity usb = FindUsbDevice(deviceLink, sysRoot);
        port.description = usb.found ? UsbDescription(usb) : OtherDescription(name, DeviceDriver(deviceLink));
        port.console = ReadAttribute(tty / "console") == "Y";
        ports.push_back(port);
    }
    return ports;
}

std::vector<PortInfo> ListPorts() { return ListPortsUnder(""); }
