#pragma once
// The application object: builds the main window with the program's port layer,
// message boxes and document opener, runs it modally, and ends when it closes.

#include <QString>
#include <functional>
#include <memory>

#include "app/CalArgs.h"
#include "ui/MainDialog.h"

class DocumentOpener;
class PortOpener;
class Prompter;

// Whether someone is at the screen to answer message boxes.
enum class Attendance {
    User,    // Qt message boxes
    Nobody,  // messages go to standard error (the screenshot mode)
};

// Results of Screenshot; the first that applies.
constexpr int SCREENSHOT_OK = 0;
constexpr int SCREENSHOT_NOT_ONLINE = 1;   // timed out; the picture shows the window as it was
constexpr int SCREENSHOT_NOT_SAVED = 2;    // the picture could not be saved
constexpr int SCREENSHOT_NO_SETTINGS = 3;  // the COM port setting could not be saved at exit

class CalApp {
public:
    // The program's own services: the system's COM ports, message boxes as
    // `attendance` says, the desktop opener.
    explicit CalApp(Attendance attendance = Attendance::User);
    // Services handed in (tests, the screenshot mode).
    CalApp(PortOpener& ports, Prompter& prompter, DocumentOpener& documents, MainDialogOptions options = {});
    ~CalApp();
    CalApp(const CalApp&) = delete;
    CalApp& operator=(const CalApp&) = delete;

    // Runs the main window until Exit or its close box; the process exit code.
    // `started` runs once the window exists, before it is shown (tests close it from there).
    int Run(const std::function<void(MainDialog&)>& started = {});

    // Shows the main window, waits until it shows the unit Online with its firmware
    // (at most `timeoutMs`), saves a picture of it to `file` and closes it.
    // For the curve and the line monitor the unit's record is read first, then
    // that window is opened beside the main window and pictured.
    // A SCREENSHOT_ result.
    int Screenshot(const QString& file, int timeoutMs, ScreenshotWindow which = ScreenshotWindow::Main);

private:
    struct OwnServices;
    std::unique_ptr<OwnServices> m_own;  // declared first: the references below may point into it
    PortOpener& m_ports;
    Prompter& m_prompter;
    DocumentOpener& m_documents;
    MainDialogOptions m_options;
};
