#pragma once
// The main window, "Vornel Calibration": the unit's parameters as an editable
// form, its live values, and the commands. Commands only prepare records and
// leave requests for the link sequencer, which a 10 ms timer drives; nothing
// here talks to the port directly.

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "session/CalibrationRecordKeeper.h"
#include "session/CheckLaunch.h"
#include "session/DebugSequencer.h"
#include "link/LineTrace.h"
#include "session/UnitSequencer.h"
#include "session/UnitEvents.h"
#include "session/StepOutcome.h"
#include "session/TimerPeriod.h"
#include "session/UnitSession.h"
#include "session/UnwrittenChanges.h"
#include "session/WriteDate.h"
#include "files/CalRecord.h"
#include "model/record/AsFound.h"
#include "model/form/FormBinding.h"
#include "model/unit/ComNumber.h"
#include "model/form/InputRules.h"
#include "ui/CheckDialog.h"
#include "ui/CurveWindow.h"
#include "ui/HistoryWindow.h"
#include "ui/LineMonitorWindow.h"
#include "ui/PortNumberKeeper.h"
#include "ui/Prompter.h"
#include "ui/StepView.h"
#include "ui/WindowSettings.h"

class ComPortCombo;
class NumEdit;
class ComPortTable;
class DocumentOpener;
class PortOpener;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QMenu;
class QPushButton;
class SessionLog;
class HistoryFeed;
class PlantPusher;

inline constexpr char MAIN_CAPTION[] = "Vornel Calibration";
inline constexpr char ABOUT_MENU_TEXT[] = "&About Vornel...";
inline constexpr char CURVE_MENU_TEXT[] = "Transfer &curve...";
inline constexpr char MONITOR_MENU_TEXT[] = "&Line monitor...";
inline constexpr char CAL_FILE_FILTER[] = "Calibration files (*.cal)|*.cal|All files (*.*)|*.*||";
// The status area (the bar at the bottom) after a write and its read-back.
inline constexpr char TEXT_WRITTEN_VERIFIED[] = "Written and verified";
inline constexpr char TEXT_READ_BACK_DIFFERS[] = "Written, but the unit does not hold it";
inline constexpr char TEXT_NOT_READ_BACK[] = "Written, not read back";
inline constexpr char MSG_READ_BACK_DIFFERS[] =
    "The unit does not hold what was written.\nThese differ when read back:";
inline constexpr char CHECK_MENU_TEXT[] = "&Check...";
inline constexpr char RECORD_MENU_TEXT[] = "Calibration &record (PDF)...";
inline constexpr char RECORD_FILE_FILTER[] = "PDF documents (*.pdf)|*.pdf|All files (*.*)|*.*||";
inline constexpr char MSG_RECORD_NEEDS_READ[] =
    "A Read is needed first:\nthe record's as-found set is what the unit held when it was read.";
inline constexpr char MSG_SESSION_LOG_FAILED[] = "The session log could not be written; the work goes on without it.";
inline constexpr char MSG_HISTORY_FAILED[] =
    "The calibration history could not be written; the session log keeps every event and the work goes on.";
inline constexpr char MSG_NO_HISTORY[] = "No calibration history is kept in this session (no session log).";
inline constexpr char REPORT_FILE_FILTER[] = "Calibration report files (*.txt)|*.txt|All files (*.*)|*.*||";

constexpr int MAIN_TIMER_MS = 10;
constexpr int SHUTDOWN_PAUSE_MS = 100;
constexpr int DIALOG_FONT_POINTS = 8;

// What the window needs from its surroundings besides the port and the prompts;
// the defaults are those of the running program.
struct MainDialogOptions {
    std::string settingsPath = SETTINGS_FILE;  // relative to the working folder
    bool startTimer = true;                    // tests step the sequencer themselves
    std::function<CalDate()> today;            // default: the local date now
    std::function<void(int ms)> pause;         // default: blocking sleep of the GUI thread
    // Runs a modal dialog (zero offset, About, table and debug windows); default exec().
    std::function<int(QDialog&)> runDialog;
    // The ports behind COM1..COM16, shown in the COM Port list, and the file that
    // keeps the numbers given to adapters. Without a table the list shows the numbers only.
    ComPortTable* portTable = nullptr;
    std::string portMapPath;
    // Where what is done to units is logged (not owned; it outlives the window). None: nothing is logged.
    SessionLog* sessionLog = nullptr;
    // Where the logged events go on to, the calibration history (not owned). None: no history.
    HistoryFeed* history = nullptr;
    // The system's timer resolution, raised while the window lives (not owned). None: the system's own.
    TimerPeriod* timerPeriod = nullptr;
    // The background push to the plant's history server (not owned). None: no server set.
    PlantPusher* plantPusher = nullptr;
};

class MainDialog : public QDialog {
    Q_OBJECT
public:
    MainDialog(PortOpener& ports, Prompter& prompter, DocumentOpener& documents, MainDialogOptions options = {},
               QWidget* parent = nullptr);
    ~MainDialog() override;

    // What "Lin.table" and "Sensor Debug" open (the real windows by default;
    // tests may put their own). The main window refuses while a request is
    // pending; its timer keeps stepping the session while the window is open.
    void SetLinTableHook(std::function<void(MainDialog&)> hook) { m_linTableHook = std::move(hook); }
    void SetSensorDebugHook(std::function<void(MainDialog&)> hook) { m_sensorDebugHook = std::move(hook); }

    // The measured check's dialog while it is open, else null.
    CheckDialog* CheckDialogIfOpen() const { return m_checkDlg; }
    const CheckLaunch& Launch() const { return m_checkLaunch; }

    // The control of a dialog id (its objectName), or nullptr.
    QWidget* Control(int id) const;
    NumEdit* NumEditFor(int id) const;

    // The unit session the window drives (tests and the screenshot look into it).
    UnitSession& Session() { return m_session; }
    UnitCopy& Unit() { return m_session.Unit(); }
    // The session's measured check (run from the check dialog).
    CheckRun& Check() { return m_session.Check(); }
    Prompter& GetPrompter() { return m_prompter; }
    const ShownTexts& Shown() const { return m_shown; }
    CalParams& Params() { return m_params; }
    FormModel& Form() { return m_form; }
    ComNumber ComPort() const { return m_comNumber; }
    // The one timer: it steps the session in whatever mode it is in.
    QTimer& Timer() { return m_timer; }
    // The open Debug or table window the steps are handed to, else null.
    StepView* OpenStepView() const { return m_stepView; }
    bool ShutDown() const { return m_shutDown; }
    // The COM port setting was written at shutdown (false before, and after a failure).
    bool SettingsSaved() const { return m_settings.Saved(); }
    // Every frame and reply of the link, for the line monitor.
    LineTrace& Trace() { return m_trace; }
    CurveWindow* CurveWindowIfOpen() const { return m_curveWnd; }
    LineMonitorWindow* MonitorWindow() const { return m_monitorWnd; }
    HistoryWindow* HistoryWindowIfOpen() const { return m_historyWnd; }
    // The connected unit's due date as the status area shows it, "" until a Read.
    const std::string& DueText() const { return m_dueText; }
    // What waits for the history server, after the due date in the status area ("" when nothing).
    const std::string& PushText() const { return m_pushText; }
    // One tick of the background push (its timer's, once a second).
    void OnPushTimer();
    // What the curve window shows: the record Write would send from the form as
    // it stands, and the live position as the window shows it.
    CurveInput CurveNow();
    // What the unit held when the last Read took it; none before a Read.
    const std::optional<AsFoundRecord>& AsFound() const { return m_session.Record().AsFound(); }
    // Marks the fields whose value differs from the as-found record (none before a Read).
    void RefreshMarks();
    // The controls' values into `form` (what ControlsIntoForm does to the window's form).
    void ReadControls(FormModel& form) const;
    // What the last Write or Factory reset left in the unit since the last Read;
    // none when nothing was written since.
    const std::optional<CalParams>& AsLeft() const { return m_session.Record().AsLeft(); }
    // The calibration record as the Record command would write it now; none before a Read.
    std::optional<CalRecordInfo> RecordInfo(const std::optional<RecordIssue>& issue = std::nullopt);
    // Whether the form holds changes that were not written, and what it was last filled from.
    const UnwrittenChanges& Unwritten() const { return m_unwritten; }
    // What the status area says about the last write; empty before one.
    const QString& ResultText() const { return m_resultText; }
    // The "COM<n>" the window is on, as the record and the session log name it.
    std::string PortText() const;
    // What a step of the debug window ended that the session log keeps.
    void OnDebugStep(const DebugStepResult& result);

    // The controls into the form model.
    void ControlsIntoForm();
    // The form model into the controls (only what changed is written, so a
    // field being typed into keeps its text).
    void FormIntoControls();

public slots:
    // One step of the session: what each tick of the timer does. While the
    // Debug or table window has the link, the step is handed to it.
    void OnTimer();
    void Connect();
    // A row of the COM Port list was chosen.
    void OnSelChangeComPort(int row);
    void OnRead();
    void OnWrite();
    void OnFactoryReset();
    void OnZero();
    // The measured check: against what the unit holds, with Write offered first
    // when the form holds changes the unit does not.
    void OnCheck();
    void OnSet(int buttonId);
    void OnLinCorrection();
    void OnUnitsChanged();
    void OnLoad();
    void OnSave();
    void OnReport();
    // Writes the calibration record (as found, as left) as a PDF.
    void OnRecord();
    void OnLinTable();
    void OnSensorDebug();
    void OnAbout();
    // The transfer curve and the line monitor: windows beside this one; a second
    // request brings the open one to the front.
    void OnCurve();
    void OnLineMonitor();
    // The calibration history beside this window, a second request bringing it to the front.
    void OnHistory();
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The curve, the line monitor, the check, the record and About: the same
    // entries behind the "More" button and the right click.
    void FillMenu(QMenu& menu);
    // Shows the texts, progress and live values the session keeps, and with
    // `loadForm` its working record in the form.
    void ShowSessionState(bool loadForm);
    // After a connection: the texts it changed, and why it failed.
    void ShowConnected(bool connected);

    void CreateControls();
    void InitDialog();
    void InitForm();
    void ReadSettings();
    void SaveSettings();
    // Lists the ports present into the COM Port list; new adapters get their numbers.
    void RefreshPortList();
    // Stop the timer, finish the frame in flight, let the unit finish, close the
    // port, remember the port.
    void OnDestroy();
    void ShowLiveTexts();
    // Shows what a step of the unit session ended and decided.
    void OnStepOutcome(const UnitStep& step);
    // Shows what the unit session decided of the record in a step.
    void ShowRecordStep(const RecordStep& step);
    // The sequencer gave a transfer up: says what it met and what to check.
    void ShowGivenUp(const StepOutcome& outcome);
    void ShowResult(const QString& text);
    // Looks the unit just read up in the history and shows its due date.
    void ShowDueDate();
    // The session log's first failure, said once; the work goes on.
    void ShowLogFailure();
    void OnFocusLost(int id);
    // Shows a refused rule's message, then hands the focus to the field it names.
    void ShowRefusal(const std::string& message, int focusId);
    void RunHook(const std::function<void(MainDialog&)>& hook, bool passRecord);
    bool MayOverwrite(const std::string& file, PromptIcon icon);
    int RunDialog(QDialog& dialog);
    void RunCheckDialog();
    // Write's work; true when the write was requested.
    bool WriteForm();
    // Before a command that replaces or drops the form: true when it holds no
    // unwritten changes, or the technician lets them go.
    bool MayDiscardForm();

    void Error(const QString& text);
    void Error(const char* text) { Error(QString::fromLatin1(text)); }

    Prompter& m_prompter;
    DocumentOpener& m_documents;
    MainDialogOptions m_options;
    // The system's timer resolution is raised while the window lives, so that its
    // 10 ms timer keeps 10 ms on Windows.
    FineTimerHold m_fineTimer;

    LineTrace m_trace;  // before the session's link, which reports to it until its end
    // The link, the sequencer, the calibration record (as found, as left, the
    // check of each write) and the session log's events.
    UnitSession m_session;
    ShownTexts& m_shown;  // the session's: what the window shows of the link
    CalParams& m_params;  // the session's working record, which the form shows
    FormModel m_form;
    UnwrittenChanges m_unwritten;
    ComNumber m_comNumber;         // the port the window is on; kept as read when outside the list
    std::string m_logFailure;      // the session log's failure, until it is said
    std::string m_historyFailure;  // the calibration history's, until it is said
    std::string m_dueText;         // the unit's due date, after the result in the status area
    std::string m_pushText;        // events waiting for the history server, after the due date
    QTimer m_pushTimer;
    std::vector<int> m_markedIds;  // controls painted as changed
    QString m_resultText;
    QTimer m_timer;
    StepView* m_stepView = nullptr;  // the open Debug or table window
    std::function<void(MainDialog&)> m_linTableHook;
    std::function<void(MainDialog&)> m_sensorDebugHook;
    bool m_shutDown = false;
    WindowSettings m_settings;
    // A refusal is on screen: focus losses it causes start no further checks.
    RefusalGuard m_refusal;

    std::map<int, QWidget*> m_controls;
    std::map<int, NumEdit*> m_numEdits;
    std::map<int, QLineEdit*> m_textEdits;
    QButtonGroup* m_re1Group = nullptr;
    QButtonGroup* m_re2Group = nullptr;
    QCheckBox* m_linCorrection = nullptr;
    ComPortCombo* m_comPort = nullptr;
    PortNumberKeeper m_portNumbers;
    QProgressBar* m_progress = nullptr;
    QPointer<CurveWindow> m_curveWnd;
    QPointer<LineMonitorWindow> m_monitorWnd;
    QPointer<HistoryWindow> m_historyWnd;
    CheckLaunch m_checkLaunch;
    QPointer<CheckDialog> m_checkDlg;
};
