// COM numbers for the ports present: the system's own keep theirs, a new
// adapter gets the lowest free number once and keeps it by its stable name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ports/ComAssignment.h"
#include "link/ports/ComPortTable.h"
#include "link/ports/SystemPorts.h"
#include "support/ComNumberPrinting.h"
#include "support/SamplePorts.h"

namespace {

const std::string ADAPTER_A = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
const std::string ADAPTER_B = "/dev/serial/by-id/usb-Prolific_USB-Serial_Controller_B77-if00-port0";

// The system's own port for COM(number) (ttyS on Linux, \\.\COMn on Windows).
PortInfo SystemPort(int number, bool console = false) {
    PortInfo p;
    p.device = SystemComDevice(ComNumber(number));
    p.stableName = p.device;
    p.description = "built-in serial port";
    p.console = console;
    return p;
}

}  // namespace

TEST(ComAssignment, ANewAdapterGetsTheLowestFreeNumberAndTheSystemPortsKeepTheirs) {
    ComNumberMap map;
    const std::vector<PortInfo> present = {SystemPort(1), SystemPort(3),
                                           Adapter("/dev/ttyUSB0", ADAPTER_A, "FTDI FT232R USB UART")};
    const ComAssignment a = AssignComPorts(present, map, {});
    EXPECT_TRUE(a.mapChanged);
    EXPECT_EQ(map, (ComNumberMap{{ComNumber(2), ADAPTER_A}}));
    ASSERT_EQ(a.numbers.size(), 16u);
    EXPECT_EQ(a.numbers[0].device, SystemComDevice(ComNumber(1)));
    EXPECT_EQ(a.numbers[0].source, ComSource::System);
    EXPECT_TRUE(a.numbers[0].present);
    EXPECT_EQ(a.numbers[1].number, ComNumber(2));
    EXPECT_EQ(a.numbers[1].device, ADAPTER_A);
    EXPECT_EQ(a.numbers[1].source, ComSource::Assigned);
    EXPECT_TRUE(a.numbers[1].present);
    EXPECT_EQ(a.numbers[1].port.device, "/dev/ttyUSB0");
    EXPECT_TRUE(a.numbers[2].present);
    EXPECT_FALSE(a.numbers[3].present);
    EXPECT_TRUE(a.unassigned.empty());

    // Nothing new: the same picture, and nothing to keep.
    const ComAssignment again = AssignComPorts(present, map, {});
    EXPECT_FALSE(again.mapChanged);
    EXPECT_EQ(map, (ComNumberMap{{ComNumber(2), ADAPTER_A}}));
}

TEST(ComAssignment, ANumberFollowsItsAdapterToAnotherSocketAndWaitsWhileItIsOut) {
    ComNumberMap map{{ComNumber(2), ADAPTER_A}};
    // Re-plugged elsewhere: A is ttyUSB1 now and another adapter took ttyUSB0.
    const std::vector<PortInfo> replugged = {Adapter("/dev/ttyUSB0", ADAPTER_B, "Prolific USB-Serial Controller"),
                                             Adapter("/dev/ttyUSB1", ADAPTER_A, "FTDI FT232R USB UART")};
    const ComAssignment a = AssignComPorts(replugged, map, {});
    EXPECT_EQ(a.numbers[1].device, ADAPTER_A);
    EXPECT_EQ(a.numbers[1].port.device, "/dev/ttyUSB1");
    EXPECT_EQ(map, (ComNumberMap{{ComNumber(1), ADAPTER_B}, {ComNumber(2), ADAPTER_A}}));  // B: the lowest number free

    // A pulled out: COM2 stays A's and is shown as not plugged in.
    const ComAssignment out = AssignComPorts({replugged[0]}, map, {});
    EXPECT_FALSE(out.mapChanged);
    EXPECT_FALSE(out.numbers[1].present);
    EXPECT_EQ(ComSlotText(out.numbers[1]), "not plugged in: " + ADAPTER_A);
}

TEST(ComAssignment, VariablesWinTheConsoleIsNeverOfferedAndNumbersCanRunOut) {
    ComNumberMap map;
    const ComNumberMap overrides{{ComNumber(1), "/dev/ttyACM0"}};
    PortInfo acm = Adapter("/dev/ttyACM0", "/dev/serial/by-id/usb-Pico-if00", "Raspberry Pi Pico");
    const std::vector<PortInfo> present = {SystemPort(2, true), acm,
                                           Adapter("/dev/ttyUSB0", ADAPTER_A, "FTDI FT232R USB UART")};
    const ComAssignment a = AssignComPorts(present, map, overrides);
    EXPECT_EQ(a.numbers[0].source, ComSource::Environment);
    EXPECT_TRUE(a.numbers[0].present);  // the variable names the device itself
    EXPECT_EQ(a.numbers[0].port.description, "Raspberry Pi Pico");
    EXPECT_EQ(a.numbers[1].device, SystemComDevice(ComNumber(2)));  // the console keeps its system number
    EXPECT_EQ(map, (ComNumberMap{{ComNumber(3), ADAPTER_A}}));

    // Every number taken: a further adapter is listed without one; the map is
    // not touched; the console is never given a number of its own.
    ComNumberMap full;
    for (int n = 1; n <= 16; ++n) full[ComNumber(n)] = "/dev/serial/by-id/other-" + std::to_string(n);
    PortInfo lonelyConsole = Adapter("/dev/ttyAMA0", "/dev/ttyAMA0", "serial port");
    lonelyConsole.console = true;
    const ComNumberMap before = full;
    const ComAssignment none = AssignComPorts({present[2], lonelyConsole}, full, {});
    EXPECT_FALSE(none.mapChanged);
    EXPECT_EQ(full, before);
    ASSERT_EQ(none.unassigned.size(), 2u);
    EXPECT_EQ(none.unassigned[0].device, "/dev/ttyUSB0");
    EXPECT_EQ(none.unassigned[1].device, "/dev/ttyAMA0");

    ComNumberMap roomy;
    const ComAssignment consoleOnly = AssignComPorts({lonelyConsole}, roomy, {});
    EXPECT_TRUE(roomy.empty());
    ASSERT_EQ(consoleOnly.unassigned.size(), 1u);
}

TEST(ComAssignment, DescribingGivesNoNumbersAndTextsSayWhatIsBehind) {
    const ComNumberMap map{{ComNumber(4), ADAPTER_B}};
    const std::vector<PortInfo> present = {Adapter("/dev/ttyUSB0", ADAPTER_A, "FTDI FT232R USB UART")};
    const ComAssignment d = DescribeComPorts(present, map, {{ComNumber(5), "/tmp/vornel0"}});
    EXPECT_FALSE(d.mapChanged);
    ASSERT_EQ(d.unassigned.size(), 1u);
    EXPECT_EQ(ComSlotText(d.numbers[3]), "not plugged in: " + ADAPTER_B);
    EXPECT_EQ(ComSlotText(d.numbers[4]), "/tmp/vornel0 (VORNEL_COM5)");
    EXPECT_EQ(ComSlotText(d.numbers[6]), "");

    ComNumberMap given = map;
    const ComAssignment a = AssignComPorts(present, given, {});
    EXPECT_EQ(ComSlotText(a.numbers[0]), "/dev/ttyUSB0  FTDI FT232R USB UART (" + ADAPTER_A + ")");
}

TEST(ComPortTable, FindsPortsByTheNamesPeopleKnowAndSaysWhatIsPresent) {
    std::vector<PortInfo> present = {Adapter("/dev/ttyUSB0", ADAPTER_A, "FTDI FT232R USB UART")};
    ComPortTable table([&present] { return present; }, [] { return ComNumberMap{{ComNumber(7), "/tmp/vornel7"}}; });
    table.SetMap({{ComNumber(3), ADAPTER_B}});

    EXPECT_EQ(table.FindDevice("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"), ADAPTER_A);
    EXPECT_EQ(table.FindDevice(ADAPTER_A), ADAPTER_A);
    EXPECT_EQ(table.FindDevice("ttyUSB0"), ADAPTER_A);
    EXPECT_EQ(table.FindDevice("usb-Prolific_USB-Serial_Controller_B77-if00-port0"), "");  // not plugged in
    EXPECT_EQ(table.FindDevice(""), "");

    EXPECT_EQ(table.DeviceOf(ComNumber(3)), ADAPTER_B);
    EXPECT_EQ(table.DeviceOf(ComNumber(7)), "/tmp/vornel7");
    EXPECT_EQ(table.DeviceOf(ComNumber(8)), SystemComDevice(ComNumber(8)));

    // A listing for a message gives no number away.
    EXPECT_EQ(table.PresentPortsText(), "/dev/ttyUSB0 FTDI FT232R USB UART");
    EXPECT_EQ(table.Map(), (ComNumberMap{{ComNumber(3), ADAPTER_B}}));
    EXPECT_TRUE(table.Refresh());
    EXPECT_EQ(table.Map(), (ComNumberMap{{ComNumber(1), ADAPTER_A}, {ComNumber(3), ADAPTER_B}}));
    EXPECT_EQ(table.PresentPortsText(), "COM1 = /dev/ttyUSB0 FTDI FT232R USB UART");
    EXPECT_FALSE(table.Refresh());

    present.clear();
    EXPECT_EQ(table.PresentPortsText(), "no serial port is present");
}
