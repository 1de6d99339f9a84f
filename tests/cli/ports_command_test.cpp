// vornel-cli ports and --port by name: the same numbers the window shows, new
// adapters given theirs and kept, and a name that is not there said plainly.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/CliExit.h"
#include "cli/PathPortOpener.h"
#include "cli/PortsCommand.h"
#include "files/ComMapFile.h"
#include "files/LineEnd.h"
#include "link/ports/SystemPorts.h"
#include "support/ComNumberPrinting.h"
#include "support/SamplePorts.h"
#include "support/ScratchFolder.h"

namespace {

// A port table is fed with made-up adapters and variables, and the tests compare what the ports
// command prints, what it saves to the map file and what a failed opening says. The table combines
// three sources: the ports present, the saved map set with SetMap, and the overrides, which are
// listed with their VORNEL_COM name. Running the command gives a number to an adapter that has
// none and writes the map when there is something new to keep. The later tests use the same table
// to open a port by path or by name.
const std::string ADAPTER = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";

class PortsCommand : public testing::Test {
protected:
    std::vector<PortInfo> present;
    ComNumberMap overrides;
    // The table calls these functions instead of holding copies, so a test can assign to present
    // or overrides halfway through and the next question to the table sees the change.
    ComPortTable table{[this] { return present; }, [this] { return overrides; }};
    std::ostringstream out, err;
    // Built on the two streams above, so it has to be declared after them.
    CliConsole console{out, err, false};
    ScratchFolder folder;
};

}  // namespace

TEST_F(PortsCommand, ListsTheNumbersGivesNewAdaptersTheirsAndKeepsThem) {
    present = {Port(SystemComDevice(ComNumber(1)), SystemComDevice(ComNumber(1)), "built-in serial port"),
               Port("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART, serial A1B2C3 [0403:6001]")};
    overrides = {{ComNumber(5), "/tmp/vornel0"}};
    // COM3 belongs to an adapter that is not plugged in. It keeps its number and is still listed;
    // the new adapter gets COM2, the lowest free one, as COM1 is the built-in port.
    table.SetMap({{ComNumber(3), "/dev/serial/by-id/usb-Prolific-if00-port0"}});
    const std::string mapPath = folder.File("vornel/ports.ini");

    EXPECT_EQ(RunPortsCommand(table, mapPath, console), EXIT_OK);
    EXPECT_EQ(out.str(), "COM1  " + SystemComDevice(ComNumber(1)) +
                             "  built-in serial port\n"
                             "COM2  /dev/ttyUSB0  FTDI FT232R USB UART, serial A1B2C3 [0403:6001] (" +
                             ADAPTER +
                             ")\n"
                             "COM3  not plugged in: /dev/serial/by-id/usb-Prolific-if00-port0\n"
                             "COM5  /tmp/vornel0 (VORNEL_COM5)\n");
    EXPECT_EQ(err.str(), "");
    ComNumberMap kept;
    std::string error;
    ASSERT_TRUE(LoadComMap(mapPath, &kept, &error)) << error;
    // Only adapters are kept in the map: neither the built-in COM1 nor COM5, which comes from a
    // variable, is written to the file.
    EXPECT_EQ(kept,
              (ComNumberMap{{ComNumber(2), ADAPTER}, {ComNumber(3), "/dev/serial/by-id/usb-Prolific-if00-port0"}}));
}

TEST_F(PortsCommand, NothingNewWritesNothingAndAMapThatCannotBeKeptIsANote) {
    EXPECT_EQ(RunPortsCommand(table, folder.File("ports.ini"), console), EXIT_OK);
    EXPECT_EQ(out.str(), "no serial port is present\n");
    // With no port present there is no number to give, so not even an empty map file may appear.
    EXPECT_FALSE(std::filesystem::exists(folder.File("ports.ini")));

    present = {Port("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART")};
    // A plain file in the place of the folder makes saving below it fail. The numbers are still
    // given and listed and the status stays OK; only the note tells that they will not last.
    folder.Write("blocked", "a file where the folder should be");
    // Both runs write to the same stream, so the first run's text is cleared before the second.
    out.str("");
    EXPECT_EQ(RunPortsCommand(table, folder.File("blocked/ports.ini"), console), EXIT_OK);
    EXPECT_EQ(out.str(), "COM1  /dev/ttyUSB0  FTDI FT232R USB UART (" + ADAPTER + ")\n");
    // Finding the text at position 0 means that the message starts with it; the reason after it is
    // left open.
    EXPECT_EQ(err.str().rfind("vornel-cli: note: the COM numbers given now are not kept: ", 0), 0u) << err.str();
}

// A new adapter's number is added to the user's own file, which keeps every
// line the program does not own.
TEST_F(PortsCommand, ANewNumberKeepsTheUsersOwnLines) {
    const std::string eol = SystemLineEnd();
    folder.Write("ports.ini",
                 "; bench 3\n[COM PORTS]\nCOM3=/dev/serial/by-id/usb-Prolific-if00-port0\n\n[NOTES]\n"
                 "the grey cable is COM3\n");
    // Repeats the file's entry in the table, because the numbers are given from the table's map.
    // With COM3 taken, the adapter gets COM1.
    table.SetMap({{ComNumber(3), "/dev/serial/by-id/usb-Prolific-if00-port0"}});
    present = {Port("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART")};
    EXPECT_EQ(RunPortsCommand(table, folder.File("ports.ini"), console), EXIT_OK);
    EXPECT_EQ(err.str(), "");
    // The new line goes in number order, ahead of COM3, while the comment and the other section
    // stay as they were. The input was written with bare line feeds; the saved file has the
    // system's line end throughout.
    EXPECT_EQ(folder.Read("ports.ini"), "; bench 3" + eol + "[COM PORTS]" + eol + "COM1=" + ADAPTER + eol +
                                            "COM3=/dev/serial/by-id/usb-Prolific-if00-port0" + eol + eol + "[NOTES]" +
                                            eol + "the grey cable is COM3" + eol);
}

TEST_F(PortsCommand, PortsWithoutANumberAreListedWithTheReason) {
    ComNumberMap full;
    // Takes all 16 numbers, so that no adapter can be given one.
    for (int n = 1; n <= 16; ++n) full[ComNumber(n)] = "/dev/serial/by-id/other-" + std::to_string(n);
    std::vector<ComSlot> none = AssignComPorts({}, full, {}).numbers;
    // The last argument of Port marks the kernel console, which is listed with a different reason
    // from a port that merely found no free number.
    const std::vector<PortInfo> unassigned = {Port("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART"),
                                              Port("/dev/ttyAMA0", "/dev/ttyAMA0", "serial port (uart-pl011)", true)};
    const std::string text = FormatPortList(none, unassigned);
    EXPECT_NE(text.find("COM16 not plugged in: /dev/serial/by-id/other-16\n"), std::string::npos) << text;
    // The number column is six characters wide, with a dash in place of a missing number.
    EXPECT_NE(text.find("-     /dev/ttyUSB0  FTDI FT232R USB UART (" + ADAPTER + ") (no COM number free)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("-     /dev/ttyAMA0  serial port (uart-pl011) (not offered: the kernel console)\n"),
              std::string::npos)
        << text;
}

// The console looks the same in every list, whether or not a variable takes
// its number, and is never named as a port to try.
TEST_F(PortsCommand, TheKernelConsoleIsListedOneWayAndNeverOffered) {
    // COM1's own device is the console here. Its number is not passed on, so the adapter still
    // gets COM2.
    present = {Port(SystemComDevice(ComNumber(1)), SystemComDevice(ComNumber(1)), "built-in serial port", true),
               Port("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART")};
    const std::string consoleLine = "-     " + SystemComDevice(ComNumber(1)) +
                                    "  built-in serial port (not offered: the kernel console)\n";
    const std::string adapterLine = "COM2  /dev/ttyUSB0  FTDI FT232R USB UART (" + ADAPTER + ")\n";
    EXPECT_EQ(RunPortsCommand(table, "", console), EXIT_OK);
    EXPECT_EQ(out.str(), adapterLine + consoleLine);
    EXPECT_EQ(ComSlotText(table.Slots()[0]), "");  // the window's COM1 offers nothing
    EXPECT_EQ(table.PresentPortsText(), "COM2 = /dev/ttyUSB0 FTDI FT232R USB UART");

    overrides = {{ComNumber(1), "/dev/pts/7"}};
    out.str("");
    EXPECT_EQ(RunPortsCommand(table, "", console), EXIT_OK);
    // The variable takes COM1 for another device, and the console keeps its own line at the end.
    // The list of present ports stays the same, as it does not name ports that come from
    // variables.
    EXPECT_EQ(out.str(), "COM1  /dev/pts/7 (VORNEL_COM1)\n" + adapterLine + consoleLine);
    EXPECT_EQ(table.PresentPortsText(), "COM2 = /dev/ttyUSB0 FTDI FT232R USB UART");

    // A variable naming the console itself does not make it present either.
    overrides = {{ComNumber(3), SystemComDevice(ComNumber(1))}};
    out.str("");
    EXPECT_EQ(RunPortsCommand(table, "", console), EXIT_OK);
    EXPECT_EQ(out.str(), adapterLine + "COM3  " + SystemComDevice(ComNumber(1)) + " (VORNEL_COM3)\n" + consoleLine);
    EXPECT_EQ(table.PresentPortsText(), "COM2 = /dev/ttyUSB0 FTDI FT232R USB UART");

    // The console alone is named as ports names it, not taken for no port at all.
    present.pop_back();
    // Cuts the six-character number column from the front and the line feed from the end: 6 + 1 =
    // 7 characters less.
    const std::string consoleText = consoleLine.substr(6, consoleLine.size() - 7);
    EXPECT_EQ(table.PresentPortsText(), "only " + consoleText);
    CliOptions options;
    options.portPath = folder.File("ttyUSB97");
    std::string error;
    const std::unique_ptr<PortOpener> opener = MakePortOpener(options, table, &error);
    // A path that does not exist is no error yet: the opener is made, and the failure comes from
    // Open, together with the ports that are present.
    ASSERT_NE(opener, nullptr) << error;
    EXPECT_EQ(opener->Open(ComNumber(1), &error), nullptr);
    EXPECT_EQ(error, options.portPath + ": no such device; present: only " + consoleText);
    present.clear();
    EXPECT_EQ(table.PresentPortsText(), "no serial port is present");
}

TEST_F(PortsCommand, APortNamedByItsByIdNameIsOpenedOnlyWhenPresent) {
    present = {Port("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART")};
    CliOptions options;
    options.portName = "usb-Prolific_USB-Serial_Controller_B77-if00-port0";
    std::string error;
    // A by-id name is looked up among the present ports at once, so here no opener is made at all,
    // unlike with a path.
    EXPECT_EQ(MakePortOpener(options, table, &error), nullptr);
    EXPECT_EQ(error,
              "no port named usb-Prolific_USB-Serial_Controller_B77-if00-port0 is present; present: "
              "/dev/ttyUSB0 FTDI FT232R USB UART");

    // Present: its stable name is what opens (and here, nothing is behind it).
    options.portName = "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    // Moves the stable name into the scratch folder with the same last part, which is enough for
    // the name to match. No file is there, so Open fails without touching a real device.
    present[0].stableName = folder.File("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    const std::unique_ptr<PortOpener> opener = MakePortOpener(options, table, &error);
    ASSERT_NE(opener, nullptr) << error;
    EXPECT_EQ(opener->Open(ComNumber(1), &error), nullptr);
    // The message starts with the stable name and not /dev/ttyUSB0, which shows which of the two
    // was opened.
    EXPECT_EQ(error.rfind(present[0].stableName + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("; present: /dev/ttyUSB0 FTDI FT232R USB UART"), std::string::npos) << error;
}
