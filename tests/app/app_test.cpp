// Start and shutdown: the settings file read at start and rewritten at exit, the
// order of the shutdown, and the application running its window to the end.

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <climits>
#include <sstream>

#include "app/CalApp.h"
#include "link/WireTap.h"
#include "support/MainDialogFixture.h"
#include "support/NonRegularFiles.h"

namespace {

// Adds the closing step to the fixture: what the settings file holds can be judged only after the
// window has shut down.
class Startup : public MainDialogFixture {
protected:
    // reject() completes the shutdown, the save included, before it returns, so the file can be
    // read at once. Fits only tests that keep the settings under this name.
    QByteArray SettingsAfterExit() {
        window->reject();
        return ReadFile(Path("vornel.ini"));
    }
};

// The check right after Open() tells a default that is used from one that is stored. The final
// bytes hold a single section, since no standards were chosen.
TEST_F(Startup, WithoutASettingsFileOpensCom1AndWritesTheFileAtExit) {
    ASSERT_FALSE(QFileInfo::exists(Path("vornel.ini")));
    Open();
    EXPECT_EQ(ports.LastNumber(), ComNumber(1));
    EXPECT_EQ(qobject_cast<QComboBox*>(window->Control(ID_COM_PORT))->currentText(), "COM1");
    EXPECT_FALSE(QFileInfo::exists(Path("vornel.ini"))) << "nothing is written at start";
    EXPECT_EQ(SettingsAfterExit(), QByteArray("[COM SETTINGS]\r\nCOM PORT=1\r\n"));
}

// The stored file mixes CR LF, LF and lone CR line ends and has the section name in lower case,
// and port 4 must still be found. After exit the sections OTHER and MORE are gone.
TEST_F(Startup, OpensTheStoredPortAndRemembersTheChosenOneAlone) {
    ASSERT_TRUE(WriteFile(Path("vornel.ini"), "[OTHER]\r\nA=1\r\n[com settings]\nCOM PORT=4\n[MORE]\rB=2\r"));
    Open();
    EXPECT_EQ(ports.LastNumber(), ComNumber(4));
    auto* combo = qobject_cast<QComboBox*>(window->Control(ID_COM_PORT));
    EXPECT_EQ(combo->currentText(), "COM4");
    EXPECT_EQ(ports.OpenCount(), 1) << "showing the stored port does not connect again";
    combo->setCurrentIndex(6);
    // Qt emits activated() only for a choice by the user, not for setCurrentIndex(), so the test
    // emits it itself. Index 6 is COM7, the list starting at COM1.
    emit combo->activated(6);
    EXPECT_EQ(ports.LastNumber(), ComNumber(7));
    EXPECT_EQ(SettingsAfterExit(), QByteArray("[COM SETTINGS]\r\nCOM PORT=7\r\n"));
}

// A value that is no number and a missing key both become 1 and are written back as 1. Port 20 has
// no entry in the list, so the box shows nothing, yet the number is used and written back as 20.
TEST_F(Startup, UnusableValuesFallBackToCom1AndOutOfRangeNumbersAreKept) {
    struct Case {
        const char* file;
        int number;
        const char* shown;
        const char* written;
    };
    const Case cases[] = {
        {"[COM SETTINGS]\r\nCOM PORT=abc\r\n", 1, "COM1", "1"},
        {"[COM SETTINGS]\r\nPORT=3\r\n", 1, "COM1", "1"},
        {"[COM SETTINGS]\r\nCOM PORT=20\r\n", 20, "", "20"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(Path("vornel.ini"), c.file));
        Open();
        EXPECT_EQ(window->ComPort(), ComNumber(c.number)) << c.file;
        EXPECT_EQ(qobject_cast<QComboBox*>(window->Control(ID_COM_PORT))->currentText(), c.shown) << c.file;
        EXPECT_EQ(SettingsAfterExit(), QByteArray("[COM SETTINGS]\r\nCOM PORT=") + c.written + "\r\n") << c.file;
        window.reset();
    }
}

TEST_F(Startup, ShutdownStopsTheTimerWaitsClosesThePortThenSavesTheSetting) {
    options.startTimer = true;
    // The hook runs in the middle of the shutdown and so catches the state there: timer stopped,
    // port still open, file not yet written. The checks after reject() cover the rest.
    options.pause = [this](int ms) {
        shutdownLog.push_back("pause " + std::to_string(ms));
        shutdownLog.push_back(window->Timer().isActive() ? "timer running" : "timer stopped");
        shutdownLog.push_back(window->Session().PortOpen() ? "port open" : "port closed");
        shutdownLog.push_back(QFileInfo::exists(Path("vornel.ini")) ? "saved" : "not saved");
    };
    OpenOnline();
    EXPECT_TRUE(window->Timer().isActive());
    EXPECT_EQ(window->Timer().interval(), 10);
    EXPECT_EQ(window->Timer().timerType(), Qt::PreciseTimer);
    // Nothing on the wire: no frame to finish first.
    ASSERT_TRUE(
        TickUntil([this] { return MainAt(SequencerState::Poll, false) && window->Session().Link().Tx()[0] == '\0'; }));
    window->reject();
    // The log is compared whole, so a second pause would fail the test as well.
    EXPECT_EQ(shutdownLog, std::vector<std::string>({"pause 100", "timer stopped", "port open", "not saved"}));
    EXPECT_FALSE(window->Session().PortOpen());
    EXPECT_TRUE(QFileInfo::exists(Path("vornel.ini")));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(Startup, ExitDuringATransferStillSavesTheSetting) {
    unit.LoadFactoryDefaults();
    OpenOnline();
    window->OnRead();
    Tick(100);
    // Confirms that the Read is still under way; otherwise this would only test an exit from
    // polling.
    ASSERT_FALSE(MainAt(SequencerState::Poll, false));
    window->reject();
    // Counted after the shutdown, which may itself let a frame finish, so that only frames sent by
    // the late ticks would show.
    const size_t frames = unit.FrameLog().size();
    Tick(50);  // a late tick does nothing once the window is closed
    EXPECT_EQ(unit.FrameLog().size(), frames);
    EXPECT_EQ(ReadFile(Path("vornel.ini")), QByteArray("[COM SETTINGS]\r\nCOM PORT=1\r\n"));
}

// Exit and the close box at any tick of polling, a Read and a Write: the frame
// on the wire goes out whole and its reply comes in before the port closes;
// nothing new is sent.
TEST_F(Startup, ExitAtAnyTickLetsTheFrameOnTheWireFinishFirst) {
    // The tap stands between the window and the ports and keeps the bytes written, to be held
    // against the frames the unit took.
    WireTapOpener tap(ports);
    // The shutdown's pauses let the unit's time pass, as the real sleep does.
    options.pause = [this](int ms) { unit.Advance(ms); };
    unit.LoadFactoryDefaults();
    struct Case {
        const char* name;
        void (MainDialog::*command)();  // started once the unit is online (none: polling)
        bool closeBox;                  // the close box instead of Exit
    };
    const Case cases[] = {
        {"polling, Exit", nullptr, false},
        {"Read, close box", &MainDialog::OnRead, true},
        {"Write, Exit", &MainDialog::OnWrite, false},
    };
    for (const Case& c : cases) {
        // Moves the exit on by one tick per round, from 0 to 29, so that it meets different
        // moments of a frame: 90 runs over the three cases.
        for (int ticks = 0; ticks < 30; ++ticks) {
            SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(ticks) + " ticks");
            // Both logs run on through all rounds, so each round notes where they stand and judges
            // its own part alone: with 40 frames logged before, the comparison starts at index 40.
            const size_t framesBefore = unit.FrameLog().size();
            const size_t wireBefore = tap.Written().size();
            window = std::make_unique<MainDialog>(tap, prompter, documents, options);
            ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online" && Text(ID_FW_VERSION) != ""; }));
            if (c.command != nullptr) {
                (window.get()->*c.command)();
                // Shows that the command was taken as a request; without one the round would
                // repeat the polling case.
                ASSERT_NE(window->Session().Schedule().request, LinkRequest::None);
            }
            Tick(ticks);
            if (c.closeBox) {
                window->show();  // a hidden dialog takes its close box as nothing to do
                window->close();
            } else {
                qobject_cast<QPushButton*>(window->Control(ID_EXIT))->click();
            }
            EXPECT_TRUE(window->ShutDown());
            EXPECT_FALSE(window->Session().PortOpen());
            const std::vector<std::string> taken(unit.FrameLog().begin() + static_cast<long>(framesBefore),
                                                 unit.FrameLog().end());
            // A frame cut short by the closing port would leave bytes on the wire that no frame in
            // the unit's log accounts for.
            EXPECT_TRUE(OnlyWholeFrames(tap.Written().substr(wireBefore), taken)) << tap.Written().substr(wireBefore);
            // The last frame's reply was judged: the line after its "sent" line.
            std::vector<std::string> lines;
            window->Trace().LinesSince(1, lines);
            // Starts past the end, so a trace without a sent line fails the assertion below: with
            // 12 lines, 12 + 1 < 12 is false.
            size_t lastSent = lines.size();
            for (size_t i = 0; i < lines.size(); ++i) {
                // Lines marked "init" do not count as sent frames here, so the last frame before
                // them stays the one judged.
                if (lines[i].find("  sent  ") != std::string::npos && lines[i].find("  init  ") == std::string::npos)
                    lastSent = i;
            }
            // Fails too when the sent line ends the trace: with 12 lines and lastSent 11, 12 < 12
            // is false, so no verdict followed the frame.
            ASSERT_LT(lastSent + 1, lines.size());
            EXPECT_NE(lines[lastSent + 1].find("  good  "), std::string::npos) << lines[lastSent + 1];
            // Without this, the next make_unique would build a second window while the old one
            // still exists, since assignment frees the old one afterwards.
            window.reset();
        }
    }
}

// Load finds something that is not missing yet cannot be read, and marks it to be kept. Save then
// returns false without a message, which is why the count stays at one.
TEST_F(Startup, ASettingsFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
    // A folder where the file should be: it can be neither read, replaced nor written.
    options.settingsPath = Path("locked").toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    Open();
    EXPECT_EQ(prompter.messages.size(), 1u) << "told at start";
    window->reject();
    ASSERT_EQ(prompter.messages.size(), 1u) << "and not again at exit";
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_TRUE(prompter.messages[0].text.contains(Path("locked"))) << prompter.messages[0].text.toStdString();
    EXPECT_TRUE(QFileInfo(Path("locked")).isDir());
    // A setting that is not saved must not hold the window open.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Startup, TheApplicationRunsItsWindowUntilItCloses) {
    // Nothing calls Tick() in this test, so the window's own timer has to bring the unit online.
    options.startTimer = true;
    CalApp app(ports, prompter, documents, options);
    std::string statusAtClose;
    const int code = app.Run([&](MainDialog& main) {
        // Closes the window once the unit is online: the real timer drives the link.
        auto* watch = new QTimer(&main);
        QObject::connect(watch, &QTimer::timeout, &main, [&main, &statusAtClose] {
            // The version stays empty until the unit has sent it, so the window is not closed
            // before then.
            if (main.Shown().fwVersion.empty()) return;
            // Taken before reject(), so that it is the status at the moment of closing and not one
            // left by the shutdown.
            statusAtClose = main.Shown().status;
            main.reject();
        });
        watch->start(5);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(statusAtClose, "Online");
    EXPECT_EQ(ReadFile(Path("vornel.ini")), QByteArray("[COM SETTINGS]\r\nCOM PORT=1\r\n"));
}

// The picture is checked only for being readable and larger than 400 by 300, so the fonts and
// style of the machine do not matter.
TEST_F(Startup, ScreenshotShowsTheWindowOnline) {
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(1000);
    CalApp app(ports, prompter, documents, options);
    const QString picture = Path("main-window.png");
    EXPECT_EQ(app.Screenshot(picture, 20000), 0);
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 400);
    EXPECT_GT(image.height(), 300);
}

// One set of checks serves all three cases: a single message at start, COM1 in use, silence at
// exit, and the node's kind and size as before. The big file begins with a valid COM PORT=4, so
// getting COM1 shows that it was not read in part.
TEST_F(Startup, ASettingsNameThatIsNotAFileIsReportedAtStartAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;
        const char* because;
        const char* node;
    };
    const Case cases[] = {
        {"fifo.ini", [](const std::string& p) { return MakeFifo(p); }, "it is a FIFO (named pipe), not a file", "fifo"},
        {"zero.ini", [](const std::string& p) { return MakeLink("/dev/zero", p); }, "it is a device, not a file",
         "link"},
        {"big.ini",
         [this](const std::string& p) {
             return WriteFile(QString::fromStdString(p),
                              "[COM SETTINGS]\r\nCOM PORT=4\r\n" + QByteArray(2 * 1024 * 1024, ';'));
         },
         "it is larger than 1 MB", "file"},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.name).toStdString();
        ASSERT_TRUE(c.make(path)) << c.name;
        // Noted before the start, so that a file emptied or rewritten at exit would show.
        const qint64 size = QFileInfo(QString::fromStdString(path)).size();
        options.settingsPath = path;
        Open();  // returns: nothing waits on the FIFO or reads the device without end
        EXPECT_EQ(window->ComPort(), ComNumber(1)) << c.name;
        EXPECT_EQ(ports.LastNumber(), ComNumber(1)) << c.name;
        ASSERT_EQ(prompter.messages.size(), 1u) << c.name;
        const QString text = prompter.messages[0].text;
        EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
        EXPECT_TRUE(text.startsWith("The COM port setting could not be read from\n" + QString::fromStdString(path)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.because))) << text.toStdString();
        EXPECT_TRUE(text.endsWith("COM1 is used, and the setting is not saved there.")) << text.toStdString();
        window->reject();
        EXPECT_EQ(prompter.messages.size(), 1u) << c.name << ": nothing more at exit";
        EXPECT_FALSE(window->SettingsSaved());
        EXPECT_EQ(NodeAt(path), c.node) << c.name;
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), size) << c.name;
        window.reset();
        // Messages add up in the prompter; left there, they would break the next round's count of
        // one.
        prompter.Clear();
    }
    // The loop looked at the link alone; this looks at the device behind it, which a save through
    // the link could have replaced.
    EXPECT_EQ(NodeAt("/dev/zero"), "char device");
}

// Here the device itself bears the settings name, with no link between. Making such a node takes
// special rights, so the test is skipped where they are lacking.
TEST_F(Startup, ASettingsDeviceNodeIsNeitherReadNorReplaced) {
    const std::string node = Path("vornel.ini").toStdString();
    if (!MakeDevice(node, false, 1, 5)) GTEST_SKIP() << "device nodes cannot be made here (not root?)";
    Open();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.contains("it is a device, not a file"));
    window->reject();
    EXPECT_EQ(NodeAt(node), "char device");
}

// The link's target does not exist, which counts as a missing file rather than an unreadable one,
// so there is no message. The save goes through the link: the link remains, and the file appears
// at its target.
TEST_F(Startup, ASettingsLinkToNothingIsAFirstRunAndGetsItsFile) {
    // The relative target is resolved from the folder the link is in, so it means the "kept"
    // folder made on the next line.
    ASSERT_TRUE(MakeLink("kept/vornel.ini", Path("vornel.ini").toStdString()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("kept"));
    Open();
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(SettingsAfterExit(), QByteArray("[COM SETTINGS]\r\nCOM PORT=1\r\n"));
    EXPECT_EQ(NodeAt(Path("vornel.ini").toStdString()), "link");
    EXPECT_EQ(NodeAt(Path("kept/vornel.ini").toStdString()), "file");
}

// The number goes from text to int32_t and back without loss. INT_MIN is the hard case: its digits
// without the sign, 2147483648, do not fit an int32_t, so reading or writing it by way of a
// positive number would overflow.
TEST_F(Startup, ComPortNumbersAtTheEndsOfIntAreKeptWithoutOverflow) {
    struct Case {
        const char* value;
        int32_t number;
    };
    const Case cases[] = {{"-2147483648", INT_MIN}, {"2147483647", INT_MAX}, {"0", 0}, {"-1", -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(Path("vornel.ini"), QByteArray("[COM SETTINGS]\r\nCOM PORT=") + c.value + "\r\n"));
        Open();
        EXPECT_EQ(window->ComPort(), ComNumber(c.number)) << c.value;
        EXPECT_EQ(ports.LastNumber(), ComNumber(c.number)) << c.value;
        EXPECT_EQ(window->PortText(), std::string("COM") + c.value) << c.value;
        // None of these ports is in the list, so the box stays blank while PortText() still names
        // the port.
        EXPECT_EQ(qobject_cast<QComboBox*>(window->Control(ID_COM_PORT))->currentText(), "") << c.value;
        EXPECT_EQ(SettingsAfterExit(), QByteArray("[COM SETTINGS]\r\nCOM PORT=") + c.value + "\r\n") << c.value;
        window.reset();
    }
}

TEST_F(Startup, ScreenshotEndsWithItsOwnStatusWhenTheSettingCannotBeSaved) {
    // The settings folder goes away while the window runs: the save at exit fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir("settings"));
    options.settingsPath = Path("settings/vornel.ini").toStdString();
    // The shutdown pauses before it saves, so removing the folder here leaves the start
    // undisturbed and makes only the save fail.
    options.pause = [this](int) { QDir(Path("settings")).removeRecursively(); };
    unit.LoadFactoryDefaults();
    CalApp app(ports, prompter, documents, options);
    EXPECT_EQ(app.Screenshot(Path("main-window.png"), 20000), SCREENSHOT_NO_SETTINGS);
    EXPECT_FALSE(QImage(Path("main-window.png")).isNull()) << "the picture is saved all the same";
    // The start adds no message: the folder was there and the file merely missing, which is a
    // first run.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith("The COM port setting could not be saved to"));
}

TEST_F(Startup, ScreenshotsOfTheCurveAndTheMonitorShowTheUnitsRecord) {
    CalParams record{};
    SetFactoryDefaults(record);
    // One reading departs from the factory table, so the unit's record is not simply the defaults.
    record.point_reading[1] = 1600;
    unit.LoadParams(record);
    unit.SetToolPosition(1000);
    CalApp app(ports, prompter, documents, options);
    const QString curve = Path("curve.png");
    EXPECT_EQ(app.Screenshot(curve, 30000, ScreenshotWindow::Curve), SCREENSHOT_OK);
    const QImage curveImage(curve);
    ASSERT_FALSE(curveImage.isNull());
    EXPECT_GE(curveImage.width(), 600);
    // The curve shows the unit's own table: all its pages were read first.
    int pageReads = 0;
    // rfind with position 0 looks at the start of the frame alone: it gives 0 for a frame that
    // begins with S20CF, and text further in does not count.
    for (const std::string& frame : unit.FrameLog()) pageReads += frame.rfind("S20CF", 0) == 0 ? 1 : 0;
    EXPECT_GE(pageReads, 14);
    const QString monitor = Path("monitor.png");
    EXPECT_EQ(app.Screenshot(monitor, 30000, ScreenshotWindow::Monitor), SCREENSHOT_OK);
    const QImage monitorImage(monitor);
    ASSERT_FALSE(monitorImage.isNull());
    EXPECT_GE(monitorImage.width(), 600);
    // Shows that the two requests did not give a picture of the same window.
    EXPECT_NE(curveImage, monitorImage);
}

}  // namespace

#ifdef VORNEL_CAL_PATH
#include "support/CheckedChild.h"

// The real program in its screenshot mode: nobody is there to close a message box.
TEST(CalProgram, ScreenshotWritesErrorsToStandardErrorAndEndsWithAStatus) {
    // Runs the built program as a child process against a simulated unit, each in its own process,
    // so the exit status and the error stream are the real ones.
    QTemporaryDir work;
    ASSERT_TRUE(QDir(work.path()).mkdir("vornel.ini"));  // a settings name that is a folder
    Sim sim({"--factory"});
    // The relative picture name lands in the work folder, which is the child's working directory
    // and also where it looks for its settings. The offscreen platform lets Qt run without a
    // display, and the variable ties COM1 to the simulator's device.
    Child cal(VORNEL_CAL_PATH, {"--screenshot", "picture.png"},
              {"QT_QPA_PLATFORM=offscreen", "VORNEL_COM1=" + sim.Device()}, work.path().toStdString());
    // The status is not zero although the picture was made, because the setting could not be kept.
    EXPECT_EQ(cal.Wait(COMMAND_MS), 3) << cal.err;
    // This message comes through the unattended prompter, hence program, caption and text in turn;
    // the one about saving has no caption between.
    EXPECT_NE(cal.err.find("vornel-cal: Vornel Calibration: The COM port setting could not be read from"),
              std::string::npos)
        << cal.err;
    EXPECT_NE(cal.err.find("vornel-cal: the COM port setting was not saved"), std::string::npos) << cal.err;
    EXPECT_TRUE(QFileInfo(work.filePath("picture.png")).isFile());
    EXPECT_TRUE(QFileInfo(work.filePath("vornel.ini")).isDir());
}
#endif
