#pragma once
// One unit on one port, as the window and vornel-cli both work with it: the
// link and its observer, the main sequencer and its state, the calibration
// record kept of the transfers and the session log's events. Each Step runs
// one sequencer step and says, in one record, what the step ended and what the
// session decided of it: a finished write or factory reset is read back (unless
// told not to) and compared, a Read becomes the as-found record, and the events
// are appended to the log in the order they happened. The callers only show
// what it answers and leave their requests through it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/SharedLink.h"
#include "session/CalibrationRecordKeeper.h"
#include "session/CheckRun.h"
#include "session/DebugSequencer.h"
#include "session/JobStage.h"
#include "session/LinkRequests.h"
#include "session/RecordIssue.h"
#include "session/UnitSequencer.h"
#include "session/UnitEvents.h"
#include "session/StepOutcome.h"
#include "session/TablePoller.h"
#include "session/Workstation.h"
#include "session/WriteDate.h"
#include "model/record/SessionEvent.h"

class LinkObserver;
class PortOpener;
class SessionLog;
class HistoryFeed;

// Where the window and vornel-cli differ in what the session decides.
struct UnitSessionOptions {
    // repeatFailedZeroWrite, maxRestarts.
    UnitSequencerOptions sequencer;
    // A finished write or factory reset has its pages read back and compared;
    // without (vornel-cli --no-verify) its check ends at once, "not read back".
    bool readBack = true;
    // The identification is logged once a Read names the unit (or as it stands
    // when another event comes first, the port changes or the link is given up);
    // off: logged at once.
    bool holdIdentified = false;
    // A loaded file is logged with the first event after it (vornel-cli: only a
    // command that reaches the unit logs the file it loaded); the window logs it at once.
    bool holdLoadedFiles = false;
    // A write whose read-back is given up or dropped with the link is logged as
    // not read back (the window). vornel-cli ends the command then and says so on
    // its error stream instead.
    bool logWriteLeftUnread = true;
    // The window shows a lost line and then connects again (Reconnect): the
    // step that lost it is finished then, naming the run the reconnection cut.
    // Off (vornel-cli): finished at once; the command ends.
    bool reconnectAfterLoss = false;
    // The date a write stamps into the record; tests pass their own.
    std::function<CalDate()> today = LocalToday;
    // Stamps the as-found and as-left records; tests pass their own.
    ClockSeconds clock = [] { return std::time(nullptr); };
    // The user and computer every event names; tests pass their own.
    Workstation by = ThisWorkstation();
};

// What one step ended and what the session decided of it.
struct UnitStep {
    StepOutcome outcome;
    RecordStep record;
    // The session-log events the step ended, in the order appended to the log
    // (a write's "written" or "factory-reset" event last).
    std::vector<SessionEvent> events;
    // What the measured check under way made of the step (Idle without one).
    CheckStep check;
    // While the Debug window or the table window drives the link: what its
    // sequence's step changed (the main sequencer is not stepped then).
    DebugStepResult debug;
    TablePollResult table;
};

class UnitSession {
public:
    UnitSession(PortOpener& opener, UnitSessionOptions options = {});
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    // Every frame and reply of the link goes to `observer` (none: nothing is traced).
    void SetLinkObserver(LinkObserver* observer);
    // Where the events go (not owned; none: nothing is logged).
    void SetLog(SessionLog* log) { m_log = log; }
    // Where each event goes once the log has it (not owned; none: no history).
    void SetHistory(HistoryFeed* history) { m_history = history; }

    // The port as the log and the record name it ("COM1", a device path), for what follows.
    void SetPort(const std::string& port);
    // Opens COMn and polls (UnitSequencer::Connect); false with LastError().
    bool Connect(ComNumber number);
    // Closes the port; the records are kept.
    void Close();
    // The link is given up (another port chosen, the window closes): a write
    // still to be read back ends unchecked, and is logged so when the option says;
    // an identification still held is logged as it stands.
    RecordStep DropLink();

    // The Debug window's sequence takes the link over at the next frame
    // boundary (a frame of the main polling on its way is finished and its
    // reply thrown away) and is stepped by Step until Release. Null while a
    // request is not served yet (IsFree) or another window has the link.
    // `clock` is the log's time base.
    DebugSequencer* OpenDebug(Clock100ns clock = MonotonicTime100ns);
    // The same for the linearisation-table window's status polling.
    TablePoller* OpenTable();
    // The window closes: the link goes back to the main polling at the next
    // frame boundary (DebugSequencer::Release, TablePoller::Release).
    void Release();
    // The window's sequence while one has the link, else null.
    const DebugSequencer* Debug() const { return m_debug.get(); }
    const TablePoller* Table() const { return m_table.get(); }

    // One 10 ms tick, of whichever sequence has the link. With reconnectAfterLoss, a step that lost the line
    // returns its outcome only (lineLost); Reconnect finishes it.
    UnitStep Step();
    // After such a step, once the loss is shown: opens COMn again (Connect) and
    // finishes that step, with the run the reconnection cut; false in
    // PortOpen() when the port could not be opened (LastError()).
    UnitStep Reconnect(ComNumber number);

    // The session is to end (a signal, the window closing): nothing new goes
    // out, and a frame already started is sent to its end and its reply
    // collected or timed out as usual, then thrown away (LinkHandover), so that
    // the unit never keeps half a frame. True while that needs StepStop ticks
    // (at most the frame's remaining characters and the reply's time-out).
    bool BeginStop();
    // One tick of it instead of Step; false once nothing is in flight and the
    // port may close.
    bool StepStop();

    // The requests of the unit commands (session/LinkRequests.h). A write names
    // the file it came from in its event, when there is one.
    RequestResult RequestRead();
    RequestResult RequestWrite(const CalParams& stamped, const std::string& file = std::string());
    // Gives `record` today's date (UnitSessionOptions::today), as the write about to be requested sends it.
    void StampWriteDate(CalParams& record) const;
    RequestResult RequestFactoryReset();
    RequestResult CheckZeroPossible() const;
    // Zero after its dialog: asked again, since the line may have gone quiet
    // while the dialog was open; requested only when still possible. A target
    // that is no angle (0 % FS of a table whose point 0 is unset) is refused.
    RequestResult RequestZero(uint16_t target);

    // The session log: `event` now (after any loaded file held back).
    void Log(const SessionEvent& event);
    // An event of `kind` on this port and unit, to add details to and Log.
    SessionEvent Event(SessionEventKind kind) const { return m_events.Event(kind); }
    // "file-loaded" with the file's absolute path, now or held (holdLoadedFiles).
    void LogFileLoaded(const std::string& path);
    // The events of a Debug window step: writes the unit acknowledged, a lost
    // port (Step logs those of the Debug sequence it steps).
    void LogDebugStep(const DebugStepResult& result);
    // Logs the identification still held back (the command ends before a Read named the unit).
    void LogHeld();
    // Whether a finished Read is the technician's: logged as "read" and taken as
    // the as-found record (the default). Off for a Read that only names the unit
    // or fetches its table; a write that follows then names no changed fields.
    void SetReadsForUser(bool forUser);
    // Whether a finished Read names the unit in the log (the default). Off for a
    // command that reads only for the gauge reading (vornel-cli status): its
    // events say the serial number is unknown.
    void SetReadsNameUnit(bool names) { m_events.SetReadsNameUnit(names); }

    // The measured check (session/CheckRun.h), fed by every Step. It starts
    // against the unit's current parameters, as found before the session's
    // first write to the unit and as left after one, unless `choice` says
    // otherwise. Refused (with why) for a plan the table cannot be checked with.
    PlanCheck StartCheck(const CheckPlan& plan, CheckStageChoice choice = CheckStageChoice::Session);
    // The stage a check started now would be given by the session: as left
    // after a write in this session or in the unit's open job (session/JobStage.h).
    CheckStage SessionCheckStage() const { return CheckStageNow().stage; }
    CheckStageDecision CheckStageNow() const;
    // How the last check started was given its stage.
    const CheckStageDecision& StartedStage() const { return m_startedStage; }

    // The record to issue now for the unit at the port (session/RecordIssue.h):
    // none without a history, or with `error` when it cannot be read.
    std::optional<RecordIssue> PrepareRecordIssue(int year, std::string* error);
    // The record was issued: its "record-issued" event closes the unit's job
    // and keeps what `record` was made from, to make it again later.
    void LogRecordIssued(const RecordIssue& issue, const CalRecordInfo& record);
    // The plan a new check opens with: the session's as-found check's (an
    // as-left check is taken as the as-found one was), else the defaults.
    CheckPlan NextCheckPlan() const;
    // The record of the check once every point is taken: stamped, logged and
    // kept with the session's records. None while a point is still open.
    std::optional<CheckRecord> FinishCheck();
    // Ends a check under way without a record, for `reason`, and logs it
    // "check-stopped" with the points taken so far; nothing without one. A check
    // the steps end (the line lost, the unit silent or written) is logged so by Step.
    void CancelCheck(CheckEnd reason = CheckEnd::Cancelled);
    CheckRun& Check() { return m_check; }
    const CheckRun& Check() const { return m_check; }
    // The reference standards the checks from now on are taken with, as the
    // register stood when they were chosen; each finished check names them.
    void SetCheckReferences(std::vector<ReferenceUse> references) { m_checkReferences = std::move(references); }
    const std::vector<ReferenceUse>& CheckReferences() const { return m_checkReferences; }

    DevLink& Link() { return m_link.Link(); }
    const DevLink& Link() const { return m_link.Link(); }
    // The link as a window taking it over (and giving it back) drives it.
    SharedLink& Shared() { return m_link; }
    const SharedLink& Shared() const { return m_link; }
    LinkSchedule& Schedule() { return m_link.Schedule(); }
    const LinkSchedule& Schedule() const { return m_link.Schedule(); }
    LinkHandover& Handover() { return m_link.Handover(); }
    const LinkHandover& Handover() const { return m_link.Handover(); }
    // The session's copy of the unit, shared with the windows that take the link over.
    UnitCopy& Unit() { return m_unit; }
    const UnitCopy& Unit() const { return m_unit; }
    // What the callers show of the link, the working record (a Read ends in
    // it; the window's form shows it) and the zero-offset shift Zero asked for.
    ShownTexts& Shown() { return m_shown; }
    const ShownTexts& Shown() const { return m_shown; }
    CalParams& Working() { return m_working; }
    const CalParams& Working() const { return m_working; }
    const ZeroRun& Zero() const { return m_zero; }
    const UnitSequencer& Sequencer() const { return m_sequencer; }
    const CalibrationRecordKeeper& Record() const { return m_record; }
    const UnitEventSource& Events() const { return m_events; }
    const UnitSessionOptions& Options() const { return m_options; }

    // Free for a request: none waits in the request slot or is still being
    // served (a run keeps its request until it ends). The windows' commands, the
    // service windows and the check open only then.
    bool IsFree() const;
    // Free, and polling with nothing of a frame sent: where a run requested now
    // starts on the next tick (vornel-cli's pace).
    bool Idle() const;
    // Status 82 (online) or 150 (service).
    bool UnitReady() const;
    bool PortOpen() const;
    // The unit's status code from the last status reply.
    uint8_t LiveStatus() const;
    // The zero offset the last zero run wrote.
    uint16_t ZeroOffset() const;
    // Why the last Connect failed.
    const std::string& LastError() const;

private:
    // A step that lost the line, held until Reconnect finishes it.
    struct LostStep {
        StepOutcome outcome;
        std::optional<SessionEvent> checkStopped;
    };
    // What the session decides of a step's outcome: check, events, record.
    UnitStep Finish(const StepOutcome& outcome, std::optional<SessionEvent> checkStopped);
    void AppendToLog(const SessionEvent& event);
    // The write's event when its check ended (and is to be logged).
    void LogCheckedWrite(std::vector<SessionEvent>& events);
    void Append(const SessionEvent& event, std::vector<SessionEvent>& events);
    // The details of "check-stopped" for the check just ended.
    void AddCheckStoppedDetails(SessionEvent& event) const;

    UnitSessionOptions m_options;
    SharedLink m_link;
    UnitCopy m_unit;
    ShownTexts m_shown;
    CalParams m_working{};
    ZeroRun m_zero;
    UnitSequencer m_sequencer;
    CalibrationRecordKeeper m_record;
    UnitEventSource m_events;
    SessionLog* m_log = nullptr;
    HistoryFeed* m_history = nullptr;
    std::vector<SessionEvent> m_loadedFiles;  // held until the next event
    std::string m_writeFile;                  // the absolute path of the file being written, if any
    CheckRun m_check;
    std::vector<ReferenceUse> m_checkReferences;
    bool m_unitWritten = false;  // a write, factory reset or zero shift reached the unit
    std::optional<LostStep> m_lostStep;
    // The window's sequence that has the link, if any; new for each window.
    std::unique_ptr<DebugSequencer> m_debug;
    std::unique_ptr<TablePoller> m_table;
    CheckStageDecision m_startedStage;
};
