#pragma once
// A Linux system's sysfs and /dev/serial/by-id in a temporary folder, laid out
// as the kernel and udev lay them out (relative links included), so that the
// port listing can be tried on adapters this machine does not have.

#include <filesystem>
#include <string>

#include "support/ScratchFolder.h"

class FakeSystemTree {
public:
    const std::string& Root() const { return m_folder.Path(); }
    bool Ok() const { return m_folder.Ok(); }

    struct Usb {
        std::string bus = "1-2";  // the USB device's folder name
        std::string vendorId = "0403", productId = "6001";
        std::string manufacturer = "FTDI", product = "FT232R USB UART", serial = "A1B2C3";
        std::string byId;         // the udev link's name; "" = none
        bool acm = false;         // ttyACM (CDC): the tty sits on the interface itself
    };

    // A USB serial adapter behind `tty`.
    void AddUsb(const std::string& tty, const Usb& usb) {
        const std::string usbDevice = "devices/pci0000:00/0000:00:14.0/usb1/" + usb.bus;
        Attribute(usbDevice + "/idVendor", usb.vendorId);
        Attribute(usbDevice + "/idProduct", usb.productId);
        if (!usb.manufacturer.empty()) Attribute(usbDevice + "/manufacturer", usb.manufacturer);
        if (!usb.product.empty()) Attribute(usbDevice + "/product", usb.product);
        if (!usb.serial.empty()) Attribute(usbDevice + "/serial", usb.serial);
        const std::string interface = usbDevice + "/" + usb.bus + ":1.0";
        if (usb.acm) {
            const std::string classDevice = interface + "/tty/" + tty;
            Folder(classDevice);
            Link("sys/" + classDevice + "/device", "../../../" + usb.bus + ":1.0");
            Link("sys/" + interface + "/driver", "../../../../../../bus/usb/drivers/cdc_acm");
            Link("sys/class/tty/" + tty, "../../" + classDevice);
        } else {
            const std::string port = interface + "/" + tty;
            const std::string classDevice = port + "/tty/" + tty;
            Folder(classDevice);
            Link("sys/" + classDevice + "/device", "../../../" + tty);
            Link("sys/" + port + "/driver", "../../../../../../../bus/usb-serial/drivers/ftdi_sio");
            Link("sys/class/tty/" + tty, "../../" + classDevice);
        }
        if (!usb.byId.empty()) Link("dev/serial/by-id/" + usb.byId, "../../" + tty);
    }

    // An 8250 line: `type` 0 is a line without a UART fitted.
    void AddUart(const std::string& tty, const std::string& type, bool console) {
        const std::string classDevice = "devices/pnp0/00:0" + tty.substr(tty.size() - 1) + "/tty/" + tty;
        Attribute(classDevice + "/type", type);
        Attribute(classDevice + "/console", console ? "Y" : "N");
        Link("sys/" + classDevice + "/device", "../..");
        Folder("devices/platform/serial8250");
        Link("sys/devices/pnp0/00:0" + tty.substr(tty.size() - 1) + "/driver", "../../platform/serial8250");
        Link("sys/class/tty/" + tty, "../../" + classDevice);
    }

    // An 8250 line as kernels from 6.5 lay it out: the tty's device is a port of
    // the serial-base bus (driver "port") under its controller (driver "ctrl"),
    // and the UART's own driver is the PnP one above them.
    void AddUartOnSerialBase(const std::string& tty, const std::string& type, bool console) {
        const std::string pnp = "devices/pnp0/00:0" + tty.substr(tty.size() - 1);
        const std::string ctrl = pnp + "/" + pnp.substr(pnp.rfind('/') + 1) + ":0";
        const std::string port = ctrl + "/" + ctrl.substr(ctrl.rfind('/') + 1) + ".0";
        const std::string classDevice = port + "/tty/" + tty;
        Attribute(classDevice + "/type", type);
        Attribute(classDevice + "/console", console ? "Y" : "N");
        Link("sys/" + classDevice + "/device", "../../../" + port.substr(port.rfind('/') + 1));
        Folder("bus/serial-base/drivers/port");
        Folder("bus/serial-base/drivers/ctrl");
        Folder("bus/pnp/drivers/serial");
        Link("sys/" + port + "/driver", "../../../../../bus/serial-base/drivers/port");
        Link("sys/" + ctrl + "/driver", "../../../../bus/serial-base/drivers/ctrl");
        Link("sys/" + pnp + "/driver", "../../../bus/pnp/drivers/serial");
        Link("sys/class/tty/" + tty, "../../" + classDevice);
    }

    // A virtual console or other tty without a device behind it.
    void AddVirtual(const std::string& tty) {
        Folder("devices/virtual/tty/" + tty);
        Link("sys/class/tty/" + tty, "../../devices/virtual/tty/" + tty);
    }

    // Replaces an attribute file (relative to sys/).
    void Attribute(const std::string& relative, const std::string& text) { m_folder.Write("sys/" + relative, text + "\n"); }

    // Takes a USB tty away, as when it is pulled out (its by-id link goes with it).
    void Remove(const std::string& tty, const std::string& byId = "") {
        std::error_code ec;
        std::filesystem::remove(m_folder.File("sys/class/tty/" + tty), ec);
        if (!byId.empty()) std::filesystem::remove(m_folder.File("dev/serial/by-id/" + byId), ec);
    }

private:
    void Folder(const std::string& relative) {
        std::error_code ec;
        std::filesystem::create_directories(m_folder.File("sys/" + relative), ec);
    }
    void Link(const std::string& relative, const std::string& target) {
        const std::filesystem::path link = m_folder.File(relative);
        std::error_code ec;
        std::filesystem::create_directories(link.parent_path(), ec);
        std::filesystem::remove(link, ec);
        std::filesystem::create_symlink(target, link, ec);
    }

    ScratchFolder m_folder;
};
