// vornel-cal: the calibration tool's main window.
//
//   vornel-cal                        run the tool
//   vornel-cal --screenshot FILE      show the window until the unit is online,
//                                     save a picture of it and end (documentation)
//
// COMn is the device in the variable VORNEL_COMn when set, else /dev/ttyS(n-1).

#include <QApplication>
#include <QString>
#include <clocale>
#include <cstdio>

#include "app/CalApp.h"
#include "ui/AppIcon.h"

int main(int argc, char** argv) {
    // The window wakes every 10 ms for the link; Qt's own event loop costs less
    // per wake-up than the GLib one. An explicit setting from the user wins.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    QApplication application(argc, argv);
    // Qt takes the locale from the environment; the core formats and reads numbers
    // with the C library and always means a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("vornel-cal"));
    QApplication::setApplicationVersion(QStringLiteral("0.2.0"));
    QApplication::setWindowIcon(AppIcon());

    const QStringList args = QApplication::arguments();
    CCalApp app;
    if (args.size() >= 2 && args[1] == QLatin1String("--screenshot")) {
        if (args.size() < 3) {
            std::fprintf(stderr, "usage: vornel-cal --screenshot FILE\n");
            return 2;
        }
        const int result = app.Screenshot(args[2], 15000);
        if (result == 1) std::fprintf(stderr, "vornel-cal: the unit did not come online; picture saved as it was\n");
        if (result == 2) std::fprintf(stderr, "vornel-cal: cannot save %s\n", qPrintable(args[2]));
        return result;
    }
    if (args.size() >= 2) {
        std::fprintf(stderr, "usage: vornel-cal [--screenshot FILE]\n");
        return 2;
    }
    return app.Run();
}
