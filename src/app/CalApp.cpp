#include "app/CalApp.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <iostream>

#include "files/ComMapFile.h"
#include "link/ports/ComPortTable.h"
#include "link/ports/SystemPorts.h"
#include "model/LiveData.h"
#include "ui/DocumentOpener.h"
#include "ui/QtPrompter.h"
#include "ui/UnattendedPrompter.h"

struct CCalApp::OwnServices {
    ComPortTable portTable;  // filled by the window from the file that keeps the numbers
    std::unique_ptr<PortOpener> ports = MakeSystemPortOpener(&portTable);
    QtPrompter prompter;
    UnattendedPrompter unattended{std::cerr, "vornel-cal"};
    DesktopOpener documents;
};

CCalApp::CCalApp(Attendance attendance)
    : m_own(std::make_unique<OwnServices>()),
      m_ports(*m_own->ports),
      m_prompter(attendance == Attendance::Nobody ? static_cast<Prompter&>(m_own->unattended)
                                                  : static_cast<Prompter&>(m_own->prompter)),
      m_documents(m_own->documents) {
    m_options.portTable = &m_own->portTable;
    m_options.portMapPath = DefaultComMapPath();
}

CCalApp::CCalApp(PortOpener& ports, Prompter& prompter, DocumentOpener& documents, MainDlgOptions options)
    : m_ports(ports), m_prompter(prompter), m_documents(documents), m_options(std::move(options)) {}

CCalApp::~CCalApp() = default;

int CCalApp::Run(const std::function<void(CMainDlg&)>& started) {
    CMainDlg window(m_ports, m_prompter, m_documents, m_options);
    if (started) started(window);
    window.exec();
    return 0;
}

int CCalApp::Screenshot(const QString& file, int timeoutMs) {
    MainDlgOptions options = m_options;
    options.startTimer = true;  // the picture shows the unit as the running program sees it
    CMainDlg window(m_ports, m_prompter, m_documents, options);
    bool online = false;
    bool pictureSaved = false;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    int settleTicks = 0;
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        const MainLinkState& state = window.LinkState();
        online = window.Link().m_live.status == STATUS_ONLINE && !state.fwVersion.empty() &&
                 !state.pointerPos.empty();
        // A few more polls once online, so that every live field has been shown.
        if (online) ++settleTicks;
        if (settleTicks < 5 && clock.elapsed() < timeoutMs) return;
        watch.stop();
        pictureSaved = window.grab().save(file);
        window.reject();
    });
    watch.start(50);
    window.exec();
    if (!pictureSaved) return SCREENSHOT_NOT_SAVED;
    if (!online) return SCREENSHOT_NOT_ONLINE;
    if (!window.SettingsSaved()) return SCREENSHOT_NO_SETTINGS;
    return SCREENSHOT_OK;
}
