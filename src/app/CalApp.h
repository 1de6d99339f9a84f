#pragma once
// The application object: builds the main window with the program's port layer,
// message boxes and document opener, runs it modally, and ends when it closes.

#include <QString>
#include <functional>
#include <memory>

#include "ui/MainDlg.h"

class DocumentOpener;
class PortOpener;
class Prompter;

class CCalApp {
public:
    // The program's own services: the system's COM ports, Qt message boxes, the desktop opener.
    CCalApp();
    // Services handed in (tests, the screenshot mode).
    CCalApp(PortOpener& ports, Prompter& prompter, DocumentOpener& documents, MainDlgOptions options = {});
    ~CCalApp();
    CCalApp(const CCalApp&) = delete;
    CCalApp& operator=(const CCalApp&) = delete;

    // Runs the main window until Exit or its close box; the process exit code.
    // `started` runs once the window exists, before it is shown (tests close it from there).
    int Run(const std::function<void(CMainDlg&)>& started = {});

    // Shows the main window, waits until it shows the unit Online with its firmware
    // (at most `timeoutMs`), saves a picture of it to `file` and closes it.
    // 0 when the picture shows the unit online, 1 when it timed out, 2 when it could not be saved.
    int Screenshot(const QString& file, int timeoutMs);

private:
    struct OwnServices;
    std::unique_ptr<OwnServices> m_own;  // declared first: the references below may point into it
    PortOpener& m_ports;
    Prompter& m_prompter;
    DocumentOpener& m_documents;
    MainDlgOptions m_options;
};
