#pragma once
// "Debug": the service window for the unit's sensor and current loop. It logs
// the raw sensor values, trims the loop (DAC override while a trim field has the
// focus), forces a loop current, and reads and writes the zero offset, all over
// the main window's link, whose timer steps the session and hands the steps here.

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "session/DebugSequencer.h"
#include "ui/DialogIds.h"
#include "ui/StepView.h"

class UnitSession;
class LineTrace;
class NumEdit;
class Prompter;
class QLineEdit;
class QPlainTextEdit;

inline constexpr char TRIM_CAPTION[] = "Debug";

class DebugWindow : public QDialog, public StepView {
    Q_OBJECT
public:
    // The session is not owned; null: nothing is polled. The session's Debug
    // sequence takes the link over at the next frame boundary and starts a
    // debug cycle; the steps of the session from then on are shown by ShowStep.
    // `clock` gives the log's time base (tests).
    DebugWindow(UnitSession* session, Prompter& prompter, QWidget* parent = nullptr,
                Clock100ns clock = MonotonicTime100ns);
    ~DebugWindow() override;

    QWidget* Control(int id) const;
    NumEdit* NumEditFor(int id) const;
    // The window's sequence over the link (null without a link).
    const DebugSequencer* Sequencer() const { return m_sequencer; }
    // The log as kept (lines end in CR LF); the field shows it with plain line feeds.
    const std::string& LogText() const;
    // The trace the "Line monitor..." button shows; without one the button is disabled.
    void SetLineTrace(LineTrace* trace);
    // Told of each step that ended a write or lost the port (the session has logged it).
    void SetStepObserver(std::function<void(const DebugStepResult&)> observer) { m_observer = std::move(observer); }

    // Shows what a step of the window's sequence changed (UnitStep::debug); the
    // main window's timer hands each step here while the window is open.
    void ShowStep(const UnitStep& step) override;

public slots:
    void done(int result) override;

private:
    void CreateControls();
    void ShowLog();
    void OnTrimFocusIn(int point);
    void OnTrimFocusOut(int point);
    void OnOverrideFocusOut();
    void OnWriteZero();
    // A button's request refused while the line is quiet: "Vornel is not ready".
    void ShowRequest(bool requested);
    void OnLineMonitor();

    // Gives the link back to the main polling, once.
    void ReleaseLink();

    UnitSession* m_session;
    Prompter& m_prompter;
    DebugSequencer* m_sequencer = nullptr;  // the session's; none without a session
    std::string m_keptLog = LogHeader();    // the log once the link is given back
    bool m_closed = false;

    std::map<int, QWidget*> m_controls;
    QPlainTextEdit* m_log = nullptr;
    NumEdit* m_editTrim[TRIM_POINTS] = {};
    QLineEdit* m_trimText[TRIM_POINTS] = {};
    NumEdit* m_editOverride = nullptr;
    NumEdit* m_editZero = nullptr;
    QString m_shownLog;  // what the log field holds, lines ending in line feeds
    LineTrace* m_trace = nullptr;
    std::function<void(const DebugStepResult&)> m_observer;
};

// Runs the window modally on the link, as "Sensor Debug" does; while it runs,
// `*shownIn` (when given) names it, for the caller's timer to hand the steps to.
// Does nothing while a request is pending. When it
// closes, a trim or zero-offset request of its own still outstanding is dropped
// and the link goes back to the main polling at the next frame boundary
// (DebugSequencer::Release); a pending override stays for the main sequence.
// `runModal` replaces exec() (tests). `trace`, when given, is what its line
// monitor shows; `observer`, when given, is told of each step that ended a
// write or lost the port.
void RunDebugWindow(QWidget* parent, UnitSession& session, Prompter& prompter,
                    const std::function<int(QDialog&)>& runModal = {}, LineTrace* trace = nullptr,
                    std::function<void(const DebugStepResult&)> observer = {}, StepView** shownIn = nullptr);
