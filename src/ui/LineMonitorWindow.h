#pragma once
// "Line monitor": what goes over the line, for service use. A window that does
// not block the others; it reads the link's trace a few times a second (never
// on the 10 ms tick) and can pause, clear, copy and save what it shows.

#include <QDialog>
#include <QTimer>

#include "link/LineTrace.h"

class Prompter;
class QPlainTextEdit;
class QPushButton;

inline constexpr char LINE_MONITOR_CAPTION[] = "Line monitor";
inline constexpr char LINE_MONITOR_FILTER[] = "Text files (*.txt)|*.txt|All files (*.*)|*.*||";
inline constexpr char LINE_MONITOR_FILE[] = "line-monitor.txt";
constexpr int LINE_MONITOR_REDRAW_MS = 250;

// Control ids (the objectName of each control).
constexpr int ID_MONITOR_TEXT = 1;
constexpr int ID_MONITOR_PAUSE = 2;
constexpr int ID_MONITOR_CLEAR = 3;
constexpr int ID_MONITOR_COPY = 4;
constexpr int ID_MONITOR_SAVE = 5;
constexpr int ID_MONITOR_CLOSE = 6;

class LineMonitorWindow : public QDialog {
    Q_OBJECT
public:
    // The trace is not owned and must outlive the window.
    LineMonitorWindow(LineTrace& trace, Prompter& prompter, QWidget* parent = nullptr);

    QWidget* Control(int id) const;
    QTimer& Timer() { return m_timer; }
    const TraceView& View() const { return m_view; }

public slots:
    // Takes the new lines from the trace and shows them: what each redraw does.
    void Refresh();
    void OnPause(bool paused);
    void OnClear();
    // The selected lines, or all shown lines, to the clipboard.
    void OnCopy();
    void OnSave();

private:
    LineTrace& m_trace;
    Prompter& m_prompter;
    TraceView m_view;
    QTimer m_timer;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_pause = nullptr;
};
