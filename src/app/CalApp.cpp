#include "app/CalApp.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <iostream>

#include "files/ComMapFile.h"
#include "files/SessionLog.h"
#include "files/PlantSettings.h"
#include "session/HistoryFeed.h"
#include "session/PlantPusher.h"
#include "session/LinkRequests.h"
#include "link/ports/ComPortTable.h"
#include "link/ports/SystemPorts.h"
#include "model/unit/LiveData.h"
#include "ui/DocumentOpener.h"
#include "ui/LineMonitorWindow.h"
#include "ui/QtPrompter.h"
#include "ui/UnattendedPrompter.h"

namespace {

// The background push when a history server is set; a setting that is refused is said on stderr.
std::unique_ptr<PlantPusher> PusherFor(const std::string& logFolder) {
    HistoryServerSetting setting;
    std::string error;
    if (ReadHistoryServerSetting(logFolder, setting, &error) == SettingOutcome::Refused)
        std::cerr << "vornel-cal: " << error << "; nothing is pushed\n";
    if (!setting.set) return nullptr;
    PlantPusherOptions options;
    options.logFolder = logFolder;
    options.conninfo = setting.conninfo;
    options.localStation = HistoryOptionsHere().localStation;
    return std::make_unique<PlantPusher>(options);
}

}  // namespace

struct CalApp::OwnServices {
    ComPortTable portTable;  // filled by the window from the file that keeps the numbers
    std::unique_ptr<PortOpener> ports = MakeSystemPortOpener(&portTable);
    QtPrompter prompter;
    UnattendedPrompter unattended{std::cerr, "vornel-cal"};
    DesktopOpener documents;
    SessionLog sessionLog{DefaultSessionLogFolder()};  // what the window does to units, kept across runs
    HistoryFeed history{sessionLog.Folder()};          // the calibration history beside it
    std::unique_ptr<PlantPusher> pusher = PusherFor(sessionLog.Folder());  // to the plant's history server
};

CalApp::CalApp(Attendance attendance)
    : m_own(std::make_unique<OwnServices>()),
      m_ports(*m_own->ports),
      m_prompter(attendance == Attendance::Nobody ? static_cast<Prompter&>(m_own->unattended)
                                                  : static_cast<Prompter&>(m_own->prompter)),
      m_documents(m_own->documents) {
    m_options.portTable = &m_own->portTable;
    m_options.portMapPath = DefaultComMapPath();
    m_options.sessionLog = &m_own->sessionLog;
    m_options.history = &m_own->history;
    m_options.plantPusher = m_own->pusher.get();
}

CalApp::CalApp(PortOpener& ports, Prompter& prompter, DocumentOpener& documents, MainDialogOptions options)
    : m_ports(ports), m_prompter(prompter), m_documents(documents), m_options(std::move(options)) {}

CalApp::~CalApp() = default;

int CalApp::Run(const std::function<void(MainDialog&)>& started) {
    MainDialog window(m_ports, m_prompter, m_documents, m_options);
    if (started) started(window);
    window.exec();
    return 0;
}

int CalApp::Screenshot(const QString& file, int timeoutMs, ScreenshotWindow which) {
    MainDialogOptions options = m_options;
    options.startTimer = true;  // the picture shows the unit as the running program sees it
    // A picture for the documentation is no work on a unit: nothing is logged.
    options.sessionLog = nullptr;
    options.history = nullptr;
    options.plantPusher = nullptr;
    MainDialog window(m_ports, m_prompter, m_documents, options);
    bool online = false;
    bool pictureSaved = false;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    int settleTicks = 0;
    enum class Phase { Online, Reading, Shown } phase = Phase::Online;
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        const ShownTexts& state = window.Shown();
        UnitSession& session = window.Session();
        online = window.Unit().live.status == STATUS_ONLINE && !state.fwVersion.empty() && !state.pointerPos.empty();
        const bool late = clock.elapsed() >= timeoutMs;
        // A few more polls once online, so that every live field has been shown.
        if (online) ++settleTicks;
        if (settleTicks < 5 && !late) return;
        if (which != ScreenshotWindow::Main && phase == Phase::Online && online && !late) {
            // The window beside shows the unit's own record: read it first.
            session.RequestRead();
            phase = Phase::Reading;
            return;
        }
        if (phase == Phase::Reading && !late) {
            if (!session.IsFree()) return;
            if (which == ScreenshotWindow::Curve)
                window.OnCurve();
            else
                window.OnLineMonitor();
            phase = Phase::Shown;
            settleTicks = 0;
            return;
        }
        watch.stop();
        QWidget* pictured = &window;
        if (which == ScreenshotWindow::Curve && window.CurveWindowIfOpen() != nullptr) {
            window.CurveWindowIfOpen()->Refresh();
            pictured = window.CurveWindowIfOpen();
        } else if (which == ScreenshotWindow::Monitor && window.MonitorWindow() != nullptr) {
            window.MonitorWindow()->Refresh();
            pictured = window.MonitorWindow();
        } else if (which != ScreenshotWindow::Main) {
            online = false;  // the unit was not read in time: the main window shows why
        }
        pictureSaved = pictured->grab().save(file);
        window.reject();
    });
    watch.start(50);
    window.exec();
    if (!pictureSaved) return SCREENSHOT_NOT_SAVED;
    if (!online) return SCREENSHOT_NOT_ONLINE;
    if (!window.SettingsSaved()) return SCREENSHOT_NO_SETTINGS;
    return SCREENSHOT_OK;
}
