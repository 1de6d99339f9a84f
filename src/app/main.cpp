// vornel-cal: the calibration tool's main window.
//
//   vornel-cal                        run the tool
//   vornel-cal --screenshot FILE      show the window until the unit is online,
//                                     save a picture of it and end (documentation);
//                                     messages go to standard error, and a status
//                                     other than 0 says what went wrong
//   vornel-cal --screenshot-curve FILE, --screenshot-monitor FILE
//                                     the same, after reading the unit, of the
//                                     transfer curve or the line monitor
//   vornel-cal --help                 print the usage and end (no display needed)
//   vornel-cal --version              print the version and end (no display needed)
//   vornel-cal --menu ...             started from the desktop menu: work in the
//                                     user's documents folder "Vornel" (WorkFolder.h)
//
// COMn is the device in the variable VORNEL_COMn when set, else the adapter
// given that number (kept in the user's settings folder, ports.ini), else the
// system's own port (/dev/ttyS(n-1), \\.\COMn on Windows).

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CalApp.h"
#include "app/CalArgs.h"
#include "app/WorkFolder.h"
#include "link/ports/StandardStreams.h"
#include "ui/AppIcon.h"
#include "version/Version.h"

int main(int argc, char** argv) {
    // Before anything is opened: the port must not take a closed stream's number.
    if (!GuardStandardStreams().guarded) {
        std::fprintf(stderr,
                     "vornel-cal: a standard stream is closed and the null device cannot be opened in its place\n");
        return 1;
    }
    // Before Qt: these need no display (over ssh they are the first thing typed).
    const CalMode asked = ParseCalArgs(std::vector<std::string>(argv + 1, argv + argc)).mode;
    if (asked == CalMode::Version) {
        std::printf("vornel-cal %s\n", VORNEL_VERSION);
        return 0;
    }
    if (asked == CalMode::Help) {
        std::fputs(CalHelp().c_str(), stdout);
        return 0;
    }
    // The window wakes every 10 ms for the link; Qt's own event loop costs less
    // per wake-up than the GLib one. An explicit setting from the user wins.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    QApplication application(argc, argv);
    // Qt takes the locale from the environment; the core formats and reads numbers
    // with the C library and always means a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("vornel-cal"));
    QApplication::setApplicationVersion(QString::fromLatin1(VORNEL_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vornel.calibration"));
    QApplication::setWindowIcon(AppIcon());

    // Qt has taken its own options (-platform ...) out of the list by now.
    std::vector<std::string> words;
    for (const QString& word : QApplication::arguments().mid(1)) words.push_back(word.toStdString());
    const CalArgs args = ParseCalArgs(words);
    if (args.mode == CalMode::Usage) {
        std::fprintf(stderr, "vornel-cal: %s\n%s", args.error.c_str(), CalUsage().c_str());
        return 2;
    }
    // A picture named relative to where the program was started stays there.
    const QString file = QFileInfo(QString::fromStdString(args.screenshotFile)).absoluteFilePath();
    if (args.menuStart) {
        QString error;
        if (!EnterWorkFolder(MenuWorkFolder(), &error))
            std::fprintf(stderr, "vornel-cal: %s; working in %s\n", qPrintable(error), qPrintable(QDir::currentPath()));
    }
    if (args.mode == CalMode::Screenshot) {
        // No one is there to close a message box: messages go to standard error.
        CalApp app(Attendance::Nobody);
        const ScreenshotWindow which = args.shot;
        // The curve and the monitor read the unit first.
        const int result = app.Screenshot(file, which == ScreenshotWindow::Main ? 15000 : 30000, which);
        if (result == SCREENSHOT_NOT_ONLINE)
            std::fprintf(stderr, "vornel-cal: the unit did not come online; picture saved as it was\n");
        if (result == SCREENSHOT_NOT_SAVED) std::fprintf(stderr, "vornel-cal: cannot save %s\n", qPrintable(file));
        if (result == SCREENSHOT_NO_SETTINGS) std::fprintf(stderr, "vornel-cal: the COM port setting was not saved\n");
        return result;
    }
    CalApp app;
    return app.Run();
}
