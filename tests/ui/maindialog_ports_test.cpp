// The COM Port list with the ports present: the numbers stay COM1..COM16, the
// open list says what each stands for, a new adapter gets a number that
// survives a restart and a re-plug, and the settings file stays as it was.

#include <QAbstractItemView>
#include <QDir>

#include "files/ComMapFile.h"
#include "link/ports/ComPortTable.h"
#include "link/ports/SystemPorts.h"
#include "support/ComNumberPrinting.h"
#include "support/MainDialogFixture.h"
#include "support/SamplePorts.h"
#include "ui/ComPortCombo.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const std::string ADAPTER = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
const std::string OTHER = "/dev/serial/by-id/usb-Prolific_USB-Serial_Controller_B77-if00-port0";

// The computer's own first port, which keeps COM1.
PortInfo BuiltIn() {
    return Adapter(SystemComDevice(ComNumber(1)), SystemComDevice(ComNumber(1)), "built-in serial port");
}

class MainDialogPorts : public MainDialogFixture {
protected:
    std::vector<PortInfo> present;
    std::unique_ptr<ComPortTable> table;

    MainDialogPorts() { UseNewTable(); }

    // A table as a fresh start of the program makes it (the window loads its numbers).
    void UseNewTable() {
        table = std::make_unique<ComPortTable>([this] { return present; }, [] { return ComNumberMap{}; });
        options.portTable = table.get();
        options.portMapPath = Path("config/ports.ini").toStdString();
    }

    ComPortCombo* Combo() const { return qobject_cast<ComPortCombo*>(window->Control(ID_COM_PORT)); }
};

}  // namespace

TEST_F(MainDialogPorts, TheListKeepsItsNumbersAndSaysWhichDeviceEachStandsFor) {
    present = {BuiltIn(), Adapter("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART, serial A1B2C3 [0403:6001]")};
    Open();
    ComPortCombo* combo = Combo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(combo->itemText(i), QStringLiteral("COM%1").arg(i + 1));
    EXPECT_EQ(combo->PortText(0), QString::fromStdString(SystemComDevice(ComNumber(1)) + "  built-in serial port"));
    EXPECT_EQ(combo->PortText(2), "");
    const QString adapterText = QString::fromStdString(
        "/dev/ttyUSB0  FTDI FT232R USB UART, serial A1B2C3 [0403:6001] (" + ADAPTER + ")");
    EXPECT_EQ(combo->PortText(1), adapterText);
    EXPECT_EQ(combo->ListText(1), "COM2   " + adapterText);
    EXPECT_EQ(combo->itemData(1, Qt::ToolTipRole).toString(), adapterText);
    EXPECT_EQ(combo->currentText(), "COM1");  // the closed box shows just the number

    // The number given is kept at once, in a file of its own.
    ComNumberMap kept;
    std::string error;
    ASSERT_TRUE(LoadComMap(options.portMapPath, &kept, &error)) << error;
    EXPECT_EQ(kept, (ComNumberMap{{ComNumber(2), ADAPTER}}));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainDialogPorts, AChosenAdapterIsFoundAgainAfterARestartAndARePlug) {
    present = {BuiltIn(), Adapter("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART")};
    OpenOnline();
    ComPortCombo* combo = Combo();
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(ports.LastNumber(), ComNumber(2));
    EXPECT_EQ(table->DeviceOf(ComNumber(2)), ADAPTER);
    EXPECT_EQ(combo->toolTip(), QString::fromStdString("/dev/ttyUSB0  FTDI FT232R USB UART (" + ADAPTER + ")"));
    window->reject();
    window.reset();
    // The settings file holds the number as before, and only it.
    EXPECT_EQ(ReadFile(Path("vornel.ini")), QByteArray("[COM SETTINGS]\r\nCOM PORT=2\r\n"));

    // Next day: another adapter went in first, and ours sits in another socket.
    present = {BuiltIn(), Adapter("/dev/ttyUSB0", OTHER, "Prolific USB-Serial Controller"),
               Adapter("/dev/ttyUSB1", ADAPTER, "FTDI FT232R USB UART")};
    UseNewTable();
    Open();
    EXPECT_EQ(window->ComPort(), ComNumber(2));
    EXPECT_EQ(ports.LastNumber(), ComNumber(2));
    EXPECT_EQ(table->DeviceOf(ComNumber(2)), ADAPTER);
    EXPECT_EQ(Combo()->PortText(1), QString::fromStdString("/dev/ttyUSB1  FTDI FT232R USB UART (" + ADAPTER + ")"));
    EXPECT_EQ(Combo()->PortText(2),
              QString::fromStdString("/dev/ttyUSB0  Prolific USB-Serial Controller (" + OTHER + ")"));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainDialogPorts, OpeningTheListLooksForPortsPluggedInMeanwhile) {
    Open();
    EXPECT_EQ(Combo()->PortText(1), "");
    present = {Adapter("/dev/ttyACM0", "/dev/serial/by-id/usb-Pico-if00", "Raspberry Pi Pico")};
    Combo()->showPopup();
    EXPECT_EQ(Combo()->PortText(0), "/dev/ttyACM0  Raspberry Pi Pico (/dev/serial/by-id/usb-Pico-if00)");
    // The open list is wide enough for its longest line.
    EXPECT_GE(Combo()->view()->minimumWidth(), Combo()->view()->fontMetrics().horizontalAdvance(Combo()->ListText(0)));
    Combo()->hidePopup();

    present.clear();
    Combo()->showPopup();
    Combo()->hidePopup();
    EXPECT_EQ(Combo()->PortText(0), "not plugged in: /dev/serial/by-id/usb-Pico-if00");
}

TEST_F(MainDialogPorts, AMapThatCannotBeReadIsSaidOnceAndNotWrittenOver) {
    ASSERT_TRUE(QDir().mkpath(Path("config/ports.ini")));  // a folder where the file should be
    present = {Adapter("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART")};
    Open();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith("The COM port numbers of the adapters could not be read from\n" +
                                                     Path("config/ports.ini") + "\n"))
        << prompter.messages[0].text.toStdString();
    // The adapter still gets a number for this run.
    EXPECT_EQ(Combo()->PortText(0).left(12), "/dev/ttyUSB0");
    Combo()->showPopup();
    Combo()->hidePopup();
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(QFileInfo(Path("config/ports.ini")).isDir());
}

TEST_F(MainDialogPorts, AMapThatCannotBeKeptIsSaidOnce) {
    ASSERT_TRUE(WriteFile(Path("config"), "a file where the folder should be"));
    present = {Adapter("/dev/ttyUSB0", ADAPTER, "FTDI FT232R USB UART")};
    Open();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith("The COM port numbers of the adapters could not be saved to\n" +
                                                     Path("config/ports.ini") + "\n"))
        << prompter.messages[0].text.toStdString();
    present.push_back(Adapter("/dev/ttyUSB1", OTHER, "Prolific USB-Serial Controller"));
    Combo()->showPopup();
    Combo()->hidePopup();
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(ReadFile(Path("config")), QByteArray("a file where the folder should be"));
}
