/*
 * Joins one unit's link, sequencer, check, record and events into a session. Each Step moves on
 * whichever of the Debug sequencer, the table poller or the unit sequencer has the link. Finish
 * passes a unit step's outcome through the check, the events and the record in that order, and the
 * resulting events go to the session log and on to the history. A lost line can be split over two
 * calls: Step keeps the outcome, and Reconnect finishes it once the port has been tried again.
 */
#include "session/UnitSession.h"

#include <optional>
#include <utility>

#include "files/AbsolutePath.h"
#include "files/RecordInputs.h"
#include "files/SessionLog.h"
#include "session/HistoryFeed.h"
#include "model/record/AsFound.h"
#include "model/check/CheckEvent.h"

// Members are initialised in the order the class declares them, so m_options has to be declared
// before the members built from it. The parameter has been moved from by then; only m_options may
// be read.
UnitSession::UnitSession(PortOpener& opener, UnitSessionOptions options)
    : m_options(std::move(options)),
      m_link(opener),
      m_sequencer(m_link, m_unit, m_shown, m_working, m_zero, m_options.sequencer),
      m_record(m_options.clock) {
    m_events.SetHoldIdentified(m_options.holdIdentified);
    m_events.SetWorkstation(m_options.by);
    m_record.SetReadBack(m_options.readBack);
}

void UnitSession::SetLinkObserver(LinkObserver* observer) { m_link.Link().SetObserver(observer); }

void UnitSession::SetPort(const std::string& port) {
    // What was held for the unit on the old port goes out as it stands.
    LogHeld();
    m_events.SetPort(port);
    m_record.SetPort(port);
}

bool UnitSession::Connect(ComNumber number) {
    // A loss not yet finished is over: the port is opened anew.
    m_lostStep.reset();
    // No outcome is passed along, so a run cut by this connection is not named to the caller.
    return m_sequencer.Connect(number);
}

void UnitSession::Close() { m_link.Link().Close(); }

RecordStep UnitSession::DropLink() {
    const RecordStep step = m_record.OnLinkDropped();
    std::vector<SessionEvent> events;
    // The local list is thrown away: these events reach the log but not the caller.
    // LogCheckedWrite takes the held events first, so the LogHeld below finds some only if no
    // write was logged here.
    if (step.writeChecked && m_options.logWriteLeftUnread) LogCheckedWrite(events);
    // An identification no Read has named goes out as it stands.
    LogHeld();
    return step;
}

// Gives null while a request is waiting or either window's sequencer exists. The session owns the
// result, and the pointer is valid only until Release.
DebugSequencer* UnitSession::OpenDebug(Clock100ns clock) {
    if (!IsFree() || m_debug || m_table) return nullptr;
    m_debug = std::make_unique<DebugSequencer>(m_link, m_unit, std::move(clock));
    m_debug->Start();
    return m_debug.get();
}

// Excludes the Debug sequencer and vice versa, since Step serves just one of them. While it
// exists, the unit sequencer is not stepped.
TablePoller* UnitSession::OpenTable() {
    if (!IsFree() || m_debug || m_table) return nullptr;
    m_table = std::make_unique<TablePoller>(m_link, m_unit);
    m_table->Start();
    return m_table.get();
}

// Each is told to release the link before it is destroyed. Pointers given out by OpenDebug and
// OpenTable dangle afterwards; with neither open, nothing happens.
void UnitSession::Release() {
    if (m_debug) m_debug->Release();
    if (m_table) m_table->Release();
    m_debug.reset();
    m_table.reset();
}

UnitStep UnitSession::Step() {
    // These steps bypass Finish, so the check and the record do not see them. A write made here is
    // marked by LogDebugStep instead.
    if (m_debug) {
        UnitStep step;
        step.debug = m_debug->Step();
        // What the session log keeps: writes the unit acknowledged, and a lost port.
        if (step.debug.trimWritten || step.debug.zeroOffsetWritten || step.debug.portError != nullptr)
            LogDebugStep(step.debug);
        return step;
    }
    if (m_table) {
        UnitStep step;
        step.table = m_table->Step();
        return step;
    }
    // A check that this step ends is named as the unit was known while it was
    // checked: a line lost forgets the unit, the window's reconnection even
    // before the step is finished.
    std::optional<SessionEvent> checkStopped;
    if (m_check.Active()) checkStopped = m_events.Event(SessionEventKind::CheckStopped);
    const StepOutcome outcome = m_sequencer.Step();
    if (outcome.lineLost && m_options.reconnectAfterLoss) {
        // Finished by Reconnect, once the loss is shown: the reconnection says
        // which run the loss cut.
        m_lostStep = LostStep{outcome, checkStopped};
        // Carries the bare outcome: check, events and record follow from Reconnect. Calling
        // Connect instead discards them.
        UnitStep step;
        step.outcome = outcome;
        return step;
    }
    return Finish(outcome, std::move(checkStopped));
}

// The result does not say whether the port opened; the caller has to ask PortOpen. With no loss
// pending this is a plain connection and the step is empty.
UnitStep UnitSession::Reconnect(ComNumber number) {
    if (!m_lostStep) {
        Connect(number);
        return UnitStep{};
    }
    LostStep lost = std::move(*m_lostStep);
    m_lostStep.reset();
    // Has to come before Finish: a successful reconnection writes the cut run into lost.outcome,
    // and the check, events and record should see it there. If the port does not open, the run is
    // kept and no name is added.
    m_sequencer.Connect(number, &lost.outcome);
    return Finish(lost.outcome, std::move(lost.checkStopped));
}

UnitStep UnitSession::Finish(const StepOutcome& outcome, std::optional<SessionEvent> checkStopped) {
    UnitStep step;
    step.outcome = outcome;
    const RunKind finished = step.outcome.runFinished;
    // Reads and read-backs change nothing in the unit and so do not count.
    if (finished == RunKind::Write || finished == RunKind::FactoryReset || finished == RunKind::Zero)
        m_unitWritten = true;
    step.check = m_check.Step(step.outcome, m_unit);
    if (step.check.kind == CheckStepKind::Ended && checkStopped) {
        // The event was made before the step, but its details can only be filled in now that the
        // check has ended and has an end reason.
        AddCheckStoppedDetails(*checkStopped);
    } else {
        // Dropped so that a check still running, or ended in another way, is not logged as stopped
        // below.
        checkStopped.reset();
    }
    // The events see the link as the step left it, before a read-back is requested.
    const std::vector<SessionEvent> stepEvents = m_events.FromStep(step.outcome, m_shown, m_zero, m_unit);
    // Asked before OnStep, which may take a new as-found record. With none held before, an earlier
    // write stays noted, because it may have gone to this same unit.
    const bool unitKnown = m_record.AsFound().has_value();
    step.record = m_record.OnStep(step.outcome, m_shown, m_working, m_link.Schedule(), m_unit);
    // A Read that finds another unit than the one read before starts that
    // unit's record: what was written to the first says nothing of this one.
    if (step.record.asFoundTaken && unitKnown) m_unitWritten = false;
    // The log order is fixed here: what the step did, then the check it stopped, then the checked
    // write.
    for (const SessionEvent& event : stepEvents) Append(event, step.events);
    if (checkStopped) Append(*checkStopped, step.events);
    const bool leftUnread = step.outcome.runAbandoned == RunKind::ReadBack;
    // A write whose read-back was abandoned is logged only if the option asks for it; a write
    // checked in any other way is logged regardless.
    if (step.record.writeChecked && (m_options.logWriteLeftUnread || !leftUnread)) LogCheckedWrite(step.events);
    return step;
}

// Lets a frame under way finish before the session ends. While this returns true, the caller goes
// on with StepStop until that returns false.
bool UnitSession::BeginStop() {
    m_link.Handover().Begin();
    return m_link.Handover().Active();
}

// The result of the handover step is ignored, so a port lost while stopping goes unreported; it
// matters only whether something is still in flight.
bool UnitSession::StepStop() {
    m_link.Handover().Step();
    return m_link.Handover().Active();
}

void UnitSession::LogCheckedWrite(std::vector<SessionEvent>& events) {
    const CheckedWrite& write = m_record.LastWrite();
    // An identification held for a Read comes before what was done to the unit.
    for (const SessionEvent& held : m_events.TakeHeld()) Append(held, events);
    // Only a plain write has a source file. A factory reset gets an empty name, not the one left
    // by an earlier write.
    Append(m_events.WriteEvent(write, write.kind == RunKind::Write ? m_writeFile : std::string()), events);
}

void UnitSession::Append(const SessionEvent& event, std::vector<SessionEvent>& events) {
    events.push_back(event);
    Log(event);
}

RequestResult UnitSession::RequestRead() { return ::RequestRead(m_link.Schedule(), m_unit); }

RequestResult UnitSession::RequestWrite(const CalParams& stamped, const std::string& file) {
    const RequestResult result = ::RequestWrite(m_link.Schedule(), m_unit, stamped);
    // Changed only for an accepted request, so a refused one does not replace the file name of a
    // write still to be logged. The absolute path keeps its meaning when the working directory
    // changes.
    if (result == RequestResult::Requested) m_writeFile = file.empty() ? std::string() : AbsolutePath(file);
    return result;
}

void UnitSession::StampWriteDate(CalParams& record) const { ::StampWriteDate(record, m_options.today()); }

RequestResult UnitSession::RequestFactoryReset() { return ::RequestFactoryReset(m_link.Schedule(), m_unit); }

RequestResult UnitSession::CheckZeroPossible() const { return ::CheckZeroPossible(m_unit); }

RequestResult UnitSession::RequestZero(uint16_t target) {
    const RequestResult possible = CheckZeroPossible();
    if (possible != RequestResult::Requested) return possible;
    // Angles are in tenths of a degree: 3599 is the last one accepted, and 3600, a full turn, is
    // refused.
    if (target > 3599) return RequestResult::NoZeroFs;
    ::RequestZero(m_link.Schedule(), m_shown, m_zero, target);
    return RequestResult::Requested;
}

void UnitSession::Log(const SessionEvent& event) {
    // Returns before the held file events are taken, so without a log they stay waiting.
    if (m_log == nullptr) return;
    // Held files go in ahead of the event that brings them out, which keeps the log in order. The
    // exchange empties the list, so each is written once.
    for (const SessionEvent& loaded : std::exchange(m_loadedFiles, {})) AppendToLog(loaded);
    AppendToLog(event);
}

void UnitSession::AppendToLog(const SessionEvent& event) {
    // The log first: it is the source of truth the history catches up from.
    if (m_log->Append(event) && m_history != nullptr) m_history->Follow(m_log->LastLine());
}

void UnitSession::LogFileLoaded(const std::string& path) {
    const SessionEvent event = m_events.Event(SessionEventKind::FileLoaded).Text("path", AbsolutePath(path));
    // A held file is written only when another event follows, so a session that merely loads files
    // leaves no line in the log.
    if (m_options.holdLoadedFiles) {
        m_loadedFiles.push_back(event);
    } else {
        Log(event);
    }
}

PlanCheck UnitSession::StartCheck(const CheckPlan& plan, CheckStageChoice choice) {
    // Only the Session choice looks at earlier writes and the history. An explicit stage starts
    // from a blank decision and overrides just its stage.
    m_startedStage = choice == CheckStageChoice::Session ? CheckStageNow() : CheckStageDecision{};
    if (choice == CheckStageChoice::AsFound) m_startedStage.stage = CheckStage::AsFound;
    if (choice == CheckStageChoice::AsLeft) m_startedStage.stage = CheckStage::AsLeft;
    return m_check.Start(plan, m_unit.params, m_startedStage.stage);
}

// Offers the as-found check's plan again, so that a later check covers the same points; without
// one it falls back to a default plan.
CheckPlan UnitSession::NextCheckPlan() const {
    const std::optional<CheckRecord>& found = m_record.Checks().asFound;
    return found ? found->plan : CheckPlan{};
}

std::optional<RecordIssue> UnitSession::PrepareRecordIssue(int year, std::string* error) {
    // Returns without touching the error text, so a caller cannot count on one being set whenever
    // nothing comes back.
    if (m_history == nullptr) return std::nullopt;
    RecordIssue issue;
    if (!::PrepareRecordIssue(*m_history, m_events.By().station, m_events.Unit(), year, &issue, error))
        return std::nullopt;
    return issue;
}

void UnitSession::LogRecordIssued(const RecordIssue& issue, const CalRecordInfo& record) {
    SessionEvent event = m_events.Event(SessionEventKind::RecordIssued);
    AddRecordIssueDetails(issue, event);
    event.details.push_back(RecordInputsDetail(record));
    Log(event);
}

CheckStageDecision UnitSession::CheckStageNow() const {
    // Stays empty if this session has written, if there is no history or if the unit is not
    // identified; the decision then rests on m_unitWritten alone.
    std::optional<CalibrationJob> job;
    // Another process's write to the unit is in its open job on this station.
    if (!m_unitWritten && m_history != nullptr && m_events.UnitKnown())
        m_history->OpenJob(m_events.By().station, m_events.Unit(), job);
    return DecideCheckStage(m_unitWritten, job);
}

std::optional<CheckRecord> UnitSession::FinishCheck() {
    // Empty if the check has no record to give, in which case nothing is logged or kept.
    std::optional<CheckRecord> record = m_check.Finish(LocalTimeText(m_options.clock()));
    if (!record) return record;
    // The check names the unit and the set it was judged against, wherever it is kept.
    record->unit = CheckedUnit{m_shown.fwVersion, m_check.Table()};
    // Filled in before the event is built and the record kept, so that the log, the session and
    // the caller get the same content.
    record->references = m_checkReferences;
    SessionEvent event = m_events.Event(CheckEventKind(record->stage));
    AddCheckDetails(*record, event);
    Log(event);
    m_record.KeepCheck(*record);
    return record;
}

void UnitSession::CancelCheck(CheckEnd reason) {
    if (!m_check.Active()) return;
    // Cancelled before the event is filled in, because the details include the end reason. With no
    // active check the early return avoids logging a stop that never took place.
    m_check.Cancel(reason);
    SessionEvent event = m_events.Event(SessionEventKind::CheckStopped);
    AddCheckStoppedDetails(event);
    Log(event);
}

// Reads the stage, plan and results from m_check after it has ended, so it must run before another
// check is started.
void UnitSession::AddCheckStoppedDetails(SessionEvent& event) const {
    AddStoppedCheckDetails(m_check.Stage(), m_check.Plan(), m_check.Results(), CheckEndName(m_check.EndReason()),
                           event);
}

void UnitSession::LogDebugStep(const DebugStepResult& result) {
    // A step that only lost the port is logged as well but leaves the mark alone, as nothing was
    // written.
    if (result.trimWritten || result.zeroOffsetWritten) m_unitWritten = true;
    for (const SessionEvent& event : m_events.FromDebugStep(result)) Log(event);
}

void UnitSession::LogHeld() {
    for (const SessionEvent& event : m_events.TakeHeld()) Log(event);
}

// Both are switched together, so a read that is not made for the user is neither logged as one nor
// taken as the as-found state.
void UnitSession::SetReadsForUser(bool forUser) {
    m_events.SetReadsLogged(forUser);
    m_record.SetReadsAsFound(forUser);
}

// Looks at the request slot alone; a status poll may still be in flight. Idle is the stricter
// test.
bool UnitSession::IsFree() const { return m_link.Schedule().request == LinkRequest::None; }

bool UnitSession::Idle() const {
    // Also requires that no reply is awaited and that the transmit buffer is empty, so a frame
    // built but not yet sent counts as busy.
    return IsFree() && m_sequencer.State() == SequencerState::Poll && !m_link.Exchange().AwaitingReply() &&
           m_link.Link().Tx()[0] == '\0';
}

bool UnitSession::UnitReady() const { return ::UnitReady(m_unit); }

bool UnitSession::PortOpen() const { return m_link.Link().IsOpen(); }

uint8_t UnitSession::LiveStatus() const { return m_unit.live.status; }

uint16_t UnitSession::ZeroOffset() const { return m_unit.zeroOffset; }

const std::string& UnitSession::LastError() const { return m_link.Link().LastError(); }
