// Start and shutdown: the settings file read at start and rewritten at exit, the
// order of the shutdown, and the application running its window to the end.

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QTimer>

#include "app/CalApp.h"
#include "support/MainWindowFixture.h"

namespace {

class Startup : public MainWindowFixture {
protected:
    QByteArray SettingsAfterExit() {
        window->reject();
        return ReadFile(Path("vornel.ini"));
    }
};

TEST_F(Startup, WithoutASettingsFileOpensCom1AndWritesTheFileAtExit) {
    ASSERT_FALSE(QFileInfo::exists(Path("vornel.ini")));
    Open();
    EXPECT_EQ(ports.LastIndex(), 0);
    EXPECT_EQ(qobject_cast<QComboBox*>(window->Control(ID_COM_PORT))->currentText(), "COM1");
    EXPECT_FALSE(QFileInfo::exists(Path("vornel.ini"))) << "nothing is written at start";
    EXPECT_EQ(SettingsAfterExit(), QByteArray("[COM SETTINGS]\r\nCOM PORT=1\r\n"));
}

TEST_F(Startup, OpensTheStoredPortAndRemembersTheChosenOneAlone) {
    ASSERT_TRUE(WriteFile(Path("vornel.ini"), "[OTHER]\r\nA=1\r\n[com settings]\nCOM PORT=4\n[MORE]\rB=2\r"));
    Open();
    EXPECT_EQ(ports.LastIndex(), 3);
    auto* combo = qobject_cast<QComboBox*>(window->Control(ID_COM_PORT));
    EXPECT_EQ(combo->currentText(), "COM4");
    EXPECT_EQ(ports.OpenCount(), 1) << "showing the stored port does not connect again";
    combo->setCurrentIndex(6);
    emit combo->activated(6);
    EXPECT_EQ(ports.LastIndex(), 6);
    EXPECT_EQ(SettingsAfterExit(), QByteArray("[COM SETTINGS]\r\nCOM PORT=7\r\n"));
}

TEST_F(Startup, UnusableValuesFallBackToCom1AndOutOfRangeNumbersAreKept) {
    struct Case {
        const char* file;
        int index;
        const char* shown;
        const char* written;
    };
    const Case cases[] = {
        {"[COM SETTINGS]\r\nCOM PORT=abc\r\n", 0, "COM1", "1"},
        {"[COM SETTINGS]\r\nPORT=3\r\n", 0, "COM1", "1"},
        {"[COM SETTINGS]\r\nCOM PORT=20\r\n", 19, "", "20"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(Path("vornel.ini"), c.file));
        Open();
        EXPECT_EQ(window->ComPort(), c.index) << c.file;
        EXPECT_EQ(qobject_cast<QComboBox*>(window->Control(ID_COM_PORT))->currentText(), c.shown) << c.file;
        EXPECT_EQ(SettingsAfterExit(), QByteArray("[COM SETTINGS]\r\nCOM PORT=") + c.written + "\r\n") << c.file;
        window.reset();
    }
}

TEST_F(Startup, ShutdownStopsTheTimerWaitsClosesThePortThenSavesTheSetting) {
    options.startTimer = true;
    options.pause = [this](int ms) {
        shutdownLog.push_back("pause " + std::to_string(ms));
        shutdownLog.push_back(window->Timer().isActive() ? "timer running" : "timer stopped");
        shutdownLog.push_back(window->Link().m_bOpen ? "port open" : "port closed");
        shutdownLog.push_back(QFileInfo::exists(Path("vornel.ini")) ? "saved" : "not saved");
    };
    OpenOnline();
    EXPECT_TRUE(window->Timer().isActive());
    EXPECT_EQ(window->Timer().interval(), 10);
    EXPECT_EQ(window->Timer().timerType(), Qt::PreciseTimer);
    window->reject();
    EXPECT_EQ(shutdownLog,
              std::vector<std::string>({"pause 100", "timer stopped", "port open", "not saved"}));
    EXPECT_FALSE(window->Link().m_bOpen);
    EXPECT_TRUE(QFileInfo::exists(Path("vornel.ini")));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(Startup, ExitDuringATransferStillSavesTheSetting) {
    unit.LoadFactoryDefaults();
    OpenOnline();
    window->OnRead();
    Tick(100);
    ASSERT_NE(window->Link().m_nState, 0);
    const size_t frames = unit.FrameLog().size();
    window->reject();
    Tick(50);  // a late tick does nothing once the window is closed
    EXPECT_EQ(unit.FrameLog().size(), frames);
    EXPECT_EQ(ReadFile(Path("vornel.ini")), QByteArray("[COM SETTINGS]\r\nCOM PORT=1\r\n"));
}

TEST_F(Startup, ASettingsFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
    // A folder where the file should be: it can be neither replaced nor written.
    options.settingsPath = Path("locked").toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    Open();
    window->reject();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_TRUE(prompter.messages[0].text.contains(Path("locked"))) << prompter.messages[0].text.toStdString();
    EXPECT_TRUE(QFileInfo(Path("locked")).isDir());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Startup, TheApplicationRunsItsWindowUntilItCloses) {
    options.startTimer = true;
    CCalApp app(ports, prompter, documents, options);
    std::string statusAtClose;
    const int code = app.Run([&](CMainDlg& main) {
        // Closes the window once the unit is online: the real timer drives the link.
        auto* watch = new QTimer(&main);
        QObject::connect(watch, &QTimer::timeout, &main, [&main, &statusAtClose] {
            if (main.LinkState().fwVersion.empty()) return;
            statusAtClose = main.LinkState().status;
            main.reject();
        });
        watch->start(5);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(statusAtClose, "Online");
    EXPECT_EQ(ReadFile(Path("vornel.ini")), QByteArray("[COM SETTINGS]\r\nCOM PORT=1\r\n"));
}

TEST_F(Startup, ScreenshotShowsTheWindowOnline) {
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(1000);
    CCalApp app(ports, prompter, documents, options);
    const QString picture = Path("main-window.png");
    EXPECT_EQ(app.Screenshot(picture, 20000), 0);
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 400);
    EXPECT_GT(image.height(), 300);
}

}  // namespace
