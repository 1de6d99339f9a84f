// The ports of a Linux system as sysfs and udev describe them, on trees made
// to look like the adapters technicians plug in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ports/ComAssignment.h"
#include "link/ports/posix/PortListing.h"
#include "FakeSystemTree.h"

namespace {

// Only the by-id link name is set here. The manufacturer, product, serial and ids keep the
// defaults of `Usb`, which the tests below expect to read as "FTDI FT232R USB UART, serial A1B2C3
// [0403:6001]".
FakeSystemTree::Usb Ftdi() {
    FakeSystemTree::Usb usb;
    usb.byId = "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    return usb;
}

// Keeps the order of the listing, so one comparison checks both which ports were found and how
// they are sorted.
std::vector<std::string> Devices(const std::vector<PortInfo>& ports) {
    std::vector<std::string> devices;
    for (const PortInfo& p : ports) devices.push_back(p.device);
    return devices;
}

}  // namespace

TEST(PortListing, AdaptersUartsAndWhatIsNotAPort) {
    FakeSystemTree tree;
    ASSERT_TRUE(tree.Ok());
    tree.AddUart("ttyS0", "4", true);   // a 16550A carrying the console
    // Type "0" marks the line as having no UART, so ttyS1 must be absent from the list although
    // its tty entry exists.
    tree.AddUart("ttyS1", "0", false);  // a line without a UART
    tree.AddUart("ttyS2", "4", false);
    // Virtual terminals have a tty entry but no device link, and must be left out. The last test
    // adds such a link to a virtual tty, and that one is listed.
    tree.AddVirtual("tty0");
    tree.AddVirtual("ptmx");
    tree.AddUsb("ttyUSB0", Ftdi());
    FakeSystemTree::Usb pico;
    pico.bus = "1-3";
    pico.vendorId = "2e8a";
    pico.productId = "000a";
    pico.manufacturer = "Raspberry Pi";
    pico.product = "Pico";
    pico.serial = "E66038B7";
    pico.acm = true;
    pico.byId = "usb-Raspberry_Pi_Pico_E66038B7-if00";
    tree.AddUsb("ttyACM0", pico);

    const std::vector<PortInfo> ports = ListPortsUnder(tree.Root());
    // The ports were added in another order, so this also checks the sorting. It is an ASSERT
    // because the checks below index into the list and would read past its end if a port were
    // missing.
    ASSERT_EQ(Devices(ports), (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS2", "/dev/ttyUSB0"}));

    EXPECT_EQ(ports[0].stableName, "/dev/serial/by-id/usb-Raspberry_Pi_Pico_E66038B7-if00");
    EXPECT_EQ(ports[0].description, "Raspberry Pi Pico, serial E66038B7 [2e8a:000a]");
    EXPECT_FALSE(ports[0].console);

    EXPECT_EQ(ports[1].stableName, "/dev/ttyS0");  // no by-id link: the device is its own name
    EXPECT_EQ(ports[1].description, "built-in serial port");  // the flag says console; PortText says it
    EXPECT_TRUE(ports[1].console);
    EXPECT_EQ(PortText(ports[1]), "/dev/ttyS0  built-in serial port (not offered: the kernel console)");
    EXPECT_EQ(ports[2].description, "built-in serial port");
    EXPECT_FALSE(ports[2].console);

    EXPECT_EQ(ports[3].stableName, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    EXPECT_EQ(ports[3].description, "FTDI FT232R USB UART, serial A1B2C3 [0403:6001]");
    // The listing leaves the COM name blank for each port; it reports devices and assigns no
    // numbers.
    for (const PortInfo& p : ports) EXPECT_EQ(p.comName, "") << p.device;
}

TEST(PortListing, UartsOnTheSerialBaseBusOfNewerKernelsAreBuiltIn) {
    FakeSystemTree tree;
    ASSERT_TRUE(tree.Ok());
    // The same three kinds of line as in the test above, placed in the tree the other way. The
    // results must not differ: the line without a UART is dropped and the console flag is still
    // found.
    tree.AddUartOnSerialBase("ttyS0", "4", true);
    tree.AddUartOnSerialBase("ttyS1", "0", false);  // no UART fitted
    tree.AddUartOnSerialBase("ttyS2", "4", false);

    const std::vector<PortInfo> ports = ListPortsUnder(tree.Root());
    ASSERT_EQ(Devices(ports), (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS2"}));
    EXPECT_EQ(ports[0].description, "built-in serial port");
    EXPECT_TRUE(ports[0].console);
    EXPECT_EQ(ports[1].description, "built-in serial port");
}

TEST(PortListing, NumbersSortAsNumbersAndByIdLinksFollowTheTty) {
    FakeSystemTree tree;
    ASSERT_TRUE(tree.Ok());
    // Re-plugged: the same adapter (same by-id name) is now ttyUSB10.
    FakeSystemTree::Usb a = Ftdi();
    a.bus = "1-4";
    // ttyUSB10 goes in first, and it would also come first in a plain text sort, since '1' is less
    // than '2'. Only comparing 2 with 10 as numbers gives the order expected below.
    tree.AddUsb("ttyUSB10", a);
    FakeSystemTree::Usb b;
    b.bus = "1-5";
    b.serial = "ZZ9";
    b.byId = "usb-FTDI_FT232R_USB_UART_ZZ9-if00-port0";
    tree.AddUsb("ttyUSB2", b);

    const std::vector<PortInfo> ports = ListPortsUnder(tree.Root());
    ASSERT_EQ(Devices(ports), (std::vector<std::string>{"/dev/ttyUSB2", "/dev/ttyUSB10"}));
    // Each stable name must come from the link that points at that very tty. Both adapters are the
    // same model, so a mix-up would show only in the serial part of the name.
    EXPECT_EQ(ports[0].stableName, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_ZZ9-if00-port0");
    EXPECT_EQ(ports[1].stableName, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
}

TEST(PortListing, OddTreesGiveWhatCanBeTold) {
    struct Case {
        const char* what;
        std::string manufacturer, product, serial;
        std::string description;
    };
    // Each row covers one rule of the description. Empty strings drop out together with their
    // separators, and the ids always follow. A control byte turns into one '?', so "\x1b[2J"
    // becomes "?[2J". The 5000 letters are cut to 200 before the ids are added, while the two
    // bytes of the UTF-8 letter pass unchanged. "FT\x01" and "DI" are separate literals because
    // the hex escape would otherwise swallow the D.
    const Case cases[] = {
        {"no strings at all", "", "", "", "USB serial adapter [0403:6001]"},
        {"product only", "", "USB-RS485 Cable", "", "USB-RS485 Cable [0403:6001]"},
        {"control characters", "FT\x01" "DI", "Cable\x1b[2J", "", "FT?DI Cable?[2J [0403:6001]"},
        {"a very long name", std::string(5000, 'M'), "", "", std::string(200, 'M') + " [0403:6001]"},
        {"UTF-8 kept", "Pr\xc3\xa4zision", "Wandler", "7", "Pr\xc3\xa4zision Wandler, serial 7 [0403:6001]"},
    };
    for (const Case& c : cases) {
        // A fresh tree for each row, so that ttyUSB0 is the only port in it.
        FakeSystemTree tree;
        ASSERT_TRUE(tree.Ok());
        FakeSystemTree::Usb usb;
        usb.manufacturer = c.manufacturer;
        usb.product = c.product;
        usb.serial = c.serial;
        tree.AddUsb("ttyUSB0", usb);
        const std::vector<PortInfo> ports = ListPortsUnder(tree.Root());
        ASSERT_EQ(ports.size(), 1u) << c.what;
        EXPECT_EQ(ports[0].description, c.description) << c.what;
        // No by-id name was given, so the stable name falls back to the device path.
        EXPECT_EQ(ports[0].stableName, "/dev/ttyUSB0") << c.what;
    }

    // No sysfs at all (a container, another system): nothing, and no failure.
    FakeSystemTree empty;
    EXPECT_TRUE(ListPortsUnder(empty.Root()).empty());
    // Here even the root folder is missing; the listing must still come back empty instead of
    // throwing.
    EXPECT_TRUE(ListPortsUnder(empty.Root() + "/does-not-exist").empty());

    // A device link that leads nowhere still names a port, without a USB identity.
    FakeSystemTree dangling;
    dangling.AddVirtual("ttyXR0");
    // This link is what makes the virtual tty count as a port. Its target does not exist, so
    // nothing can be read through it and the description falls back to the plain "serial port".
    std::filesystem::create_symlink("../../../gone", dangling.Root() + "/sys/devices/virtual/tty/ttyXR0/device");
    const std::vector<PortInfo> ports = ListPortsUnder(dangling.Root());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].device, "/dev/ttyXR0");
    EXPECT_EQ(ports[0].description, "serial port");
}
