/*
 * Drives the link one tick at a time, alternating between sending a frame and judging its reply.
 * With no request waiting, Step polls the status; a good reply may lead on to identification or to
 * ending an override, and a waiting request is taken up from the idle state as a run. Failed
 * replies meet in GoOffline, which drops, restarts or gives up that run, and a lost port goes
 * through PortLost to the host's Reconnect. The link's state number decides what is sent and how a
 * reply is read, so handlers that end an exchange must also set the next state.
 */
#include "session/MainSequencer.h"
#include "link/Replies.h"

#include <cstdio>

#include "session/LinkTexts.h"
#include "model/Angles.h"

namespace {

std::string Format1(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Guards a step against the timer re-entering it from a modal box.
class StepGuard {
public:
    // The old flag value is captured before the flag is set. A nested guard therefore does not own
    // it, and its destructor leaves the flag set for the outer step still running.
    explicit StepGuard(bool& flag) : m_flag(flag), m_owner(!flag) { m_flag = true; }
    ~StepGuard() {
        if (m_owner) m_flag = false;
    }
    bool Owner() const { return m_owner; }

private:
    bool& m_flag;
    bool m_owner;
};

}  // namespace

MainSequencer::MainSequencer(DevLink& link, LinkHandover& handover, UnitCopy& unit, MainLinkState& state,
                             SequencerHost& host, MainSequencerOptions options)
    : m_link(link),
      m_unit(unit),
      m_handover(handover),
      m_exchange(link),
      m_state(state),
      m_host(host),
      m_options(options) {}

MainStepOutcome MainSequencer::Step() {
    MainStepOutcome outcome;
    StepGuard guard(m_inStep);
    if (!guard.Owner()) return outcome;
    if (!m_link.IsOpen()) return outcome;
    // Comes before any work of this sequencer: the frame in flight belongs to a window, and
    // sending or decoding here would mix the two exchanges.
    if (m_handover.Active()) {
        StepHandover(outcome);
        return outcome;
    }
    if (IsSendState(m_link.State())) {
        TransmitStep(outcome);
    } else {
        ReceiveStep(outcome);
    }
    return outcome;
}

bool MainSequencer::Connect(ComNumber number) {
    m_host.BeginUpdate();
    m_link.Close();
    // A port opened anew has nothing in flight to hand over.
    m_handover.Cancel();
    const bool ok = m_link.Open(number);
    if (ok) {
        m_state.status = TEXT_OFFLINE;
        m_link.SetUnsynced(true);
        m_link.SetState(STATE_IDLE);
        m_link.SetPending(0);
        // PortLost looks at this after Reconnect: a run that has become None tells it that the
        // port was opened anew.
        m_run = RunKind::None;
        m_faults = RunFaults{};
        m_offline = true;
        m_unit.answering = false;
    } else {
        m_state.status = TEXT_COM_ERROR;
    }
    // These texts are cleared whether or not the port opened, because they describe the unit on
    // the previous connection.
    m_state.fwVersion.clear();
    m_state.pointerPos.clear();
    m_state.gauge.clear();
    m_state.output.clear();
    m_host.EndUpdate();
    return ok;
}

void MainSequencer::StepHandover(MainStepOutcome& outcome) {
    // Only a lost port needs action here. Once the window's frame is over, Active() turns false
    // and the next tick goes on with this sequencer's own work.
    switch (m_handover.Step()) {
        case HandoverStep::SendClosed:
            PortLost(MSG_SEND_PORT_ERROR, outcome);
            return;
        case HandoverStep::ReceiveClosed:
            PortLost(MSG_RECV_PORT_ERROR, outcome);
            return;
        default:
            return;
    }
}

// Derives the run from the state number in the request slot. A page read or write serves two kinds
// of run, so PendingRun settles which; any tag other than ReadBack or FactoryReset counts as a
// plain Read or Write.
RunKind MainSequencer::RunOfRequest(int pending) const {
    switch (pending) {
        case STATE_READ_FIRST:
            return m_link.PendingRun() == RunKind::ReadBack ? RunKind::ReadBack : RunKind::Read;
        case STATE_WRITE_FIRST:
            return m_link.PendingRun() == RunKind::FactoryReset ? RunKind::FactoryReset : RunKind::Write;
        case STATE_READ_ZERO:
        case STATE_WRITE_ZERO:
            return RunKind::Zero;
        default:
            return RunKind::None;  // the override write a service window left
    }
}

void MainSequencer::FinishRun(RunKind kind, MainStepOutcome& outcome) {
    outcome.runFinished = kind;
    m_run = RunKind::None;
    m_faults = RunFaults{};
}

void MainSequencer::AbandonRun(RunKind kind, MainStepOutcome& outcome) {
    outcome.runAbandoned = kind;
    m_run = RunKind::None;
    m_faults = RunFaults{};
}

// Good replies and other verdicts not listed leave the counts alone. Restarts are counted
// separately in GoOffline.
void MainSequencer::CountFault(ReplyVerdict verdict) {
    switch (verdict) {
        case ReplyVerdict::Garbled:
            ++m_faults.garbled;
            break;
        case ReplyVerdict::Bad:
            ++m_faults.badStatus;
            break;
        case ReplyVerdict::TimedOut:
            ++m_faults.timedOut;
            break;
        case ReplyVerdict::CutShort:
            ++m_faults.cutShort;
            break;
        default:
            break;
    }
}

void MainSequencer::PortLost(const char* text, MainStepOutcome& outcome) {
    // Copied first because Reconnect may run Connect, which clears m_run. If a Read was under way
    // and Connect succeeded, the copy still says Read and the run is reported as abandoned.
    const RunKind run = m_run;
    outcome.lineLost = true;
    outcome.portError = text;
    // The box is modal, so timer ticks can arrive while it is open; StepGuard makes them return
    // before they touch the link.
    m_host.ShowPortError(text);
    m_host.Reconnect();
    // A reconnect drops the request; a failed one keeps it for the next port.
    if (run != RunKind::None && m_run == RunKind::None) AbandonRun(run, outcome);
}

void MainSequencer::TransmitStep(MainStepOutcome& outcome) {
    // A new frame may be composed only when the exchange is idle. Until then the tick belongs to
    // the frame already being sent.
    switch (m_exchange.Step()) {
        case ExchangeStep::PortLost:
            PortLost(MSG_SEND_PORT_ERROR, outcome);
            return;
        case ExchangeStep::Idle:
            break;
        default:
            return;
    }

    const int state = m_link.State();
    if (state == STATE_IDLE) {
        if (m_link.Pending() != 0) {
            // Taking up a request sends nothing yet; the next tick builds the frame for the new
            // state. The slot stays filled, which lets GoOffline recognise the request and start
            // the run again after a fault.
            m_link.SetState(m_link.Pending());
            m_run = RunOfRequest(m_link.Pending());
            outcome.runStarted = m_run;
        } else {
            // Back to polling with a run that never finished (a service window took the link over).
            if (m_run != RunKind::None) AbandonRun(m_run, outcome);
            m_exchange.Send(EncodeStatus(m_link.BusAddress()));
        }
    } else if (state == STATE_IDENT) {
        m_exchange.Send(EncodeIdent(m_link.BusAddress()));
    } else if (state == STATE_OVERRIDE) {
        m_exchange.Send(EncodeWriteOverride(m_link.BusAddress(), m_unit.live.override_word));
    } else if (IsTransferTransmitState(state)) {
        TransferTransmit();
    } else {
        // An unknown send state falls back to polling, otherwise the sequencer would stay in it
        // without sending anything.
        m_link.SetState(STATE_IDLE);
    }
}

void MainSequencer::ReceiveStep(MainStepOutcome& outcome) {
    const ExchangeStep result = m_exchange.Step();
    if (result == ExchangeStep::Good || result == ExchangeStep::Holding || result == ExchangeStep::Bad ||
        result == ExchangeStep::Garbled || result == ExchangeStep::TimedOut) {
        // A reply state is one above its send state. This is worked out before the handlers below
        // run, because they move the link to another state.
        const int sent = m_link.State() - 1;
        if (sent >= STATE_READ_FIRST && sent < STATE_READ_LAST) {
            outcome.replyTo = StateOf(FrameType::ReadPage);
            // A page takes two states, one to send and one to receive. An offset of 4 from the
            // first read state is thus FIRST_PAGE + 2.
            outcome.replyPage = (sent - STATE_READ_FIRST) / 2 + FIRST_PAGE;
        } else if (sent >= STATE_WRITE_FIRST && sent < STATE_WRITE_LAST) {
            outcome.replyTo = StateOf(FrameType::WritePage);
            outcome.replyPage = (sent - STATE_WRITE_FIRST) / 2 + FIRST_PAGE;
        } else {
            outcome.replyTo = sent;  // single frames: the state is the command type
        }
    }
    switch (result) {
        case ExchangeStep::PortLost:
            PortLost(MSG_RECV_PORT_ERROR, outcome);
            return;
        case ExchangeStep::Holding:
            // A write's good reply, judged again while it holds the link.
            outcome.reply = ReplyVerdict::Good;
            return;
        case ExchangeStep::Good:
            outcome.reply = ReplyVerdict::Good;
            OnGoodReply(outcome);
            return;
        case ExchangeStep::Bad:
            // The verdict must be stored before GoOffline, which passes outcome.reply to
            // CountFault.
            outcome.reply = ReplyVerdict::Bad;
            GoOffline(outcome);
            return;
        case ExchangeStep::Garbled:
            outcome.reply = ReplyVerdict::Garbled;
            GoOffline(outcome);
            return;
        case ExchangeStep::TimedOut:
            outcome.reply = ReplyVerdict::TimedOut;
            GoOffline(outcome);
            return;
        default:
            return;
    }
}

// Common end of a bad, garbled or timed-out reply. It returns the link to idle and marks it
// unsynchronised, so that the next good status reply leads to identification unless the unit is in
// service. Then it settles the run: without one, a waiting request is dropped; with one, the run
// is abandoned, given up or left to start again from the slot.
void MainSequencer::GoOffline(MainStepOutcome& outcome) {
    m_host.BeginUpdate();
    m_state.status = TEXT_OFFLINE;
    m_state.fwVersion.clear();
    m_state.pointerPos.clear();
    m_state.gauge.clear();
    m_state.output.clear();
    m_link.SetState(STATE_IDLE);
    m_link.SetUnsynced(true);
    m_link.ClearReply();
    m_host.EndUpdate();
    outcome.wentOffline = true;
    m_offline = true;
    m_unit.answering = false;

    if (m_run == RunKind::None) {
        // A request the line went quiet under before it started is not kept for
        // whichever unit answers next: it was given for the one that answered then.
        const RunKind waiting = RunOfRequest(m_link.Pending());
        if (waiting != RunKind::None) {
            m_link.SetPending(0);
            m_link.SetPendingRun(RunKind::None);
            outcome.requestDropped = waiting;
        }
        return;
    }
    CountFault(outcome.reply);
    // The zero run cleared its request when it made the sum; only the option writes that sum again.
    if (m_run == RunKind::Zero && m_link.Pending() == 0 && m_options.repeatFailedZeroWrite) {
        m_link.SetPending(STATE_WRITE_ZERO);
        m_link.SetPendingRun(RunKind::Zero);
    }
    // The slot still holding this run's request starts it again; anything else ends it.
    const bool again = m_link.Pending() != 0 && RunOfRequest(m_link.Pending()) == m_run;
    if (!again) {
        AbandonRun(m_run, outcome);
        return;
    }
    // With maxRestarts at 3, the first three faults restart the run and the fourth gives it up.
    if (m_faults.restarts >= m_options.maxRestarts) {
        // A line that spoils a reply in every transfer would restart it for ever.
        m_link.SetPending(0);
        m_link.SetPendingRun(RunKind::None);
        m_host.BeginUpdate();
        m_state.progress = 0;
        m_host.EndUpdate();
        outcome.runGivenUp = m_run;
        // Copied before AbandonRun, which zeroes the counts. A run given up is therefore reported
        // as abandoned too.
        outcome.faults = m_faults;
        AbandonRun(m_run, outcome);
        return;
    }
    ++m_faults.restarts;
    outcome.runRestarting = m_run;
    // Only the run is cleared. The request stays in the slot for the next idle step, and m_faults
    // is kept so that the restart limit holds across attempts.
    m_run = RunKind::None;
}

// The link's state, not the reply's content, selects the decoder. Each branch here either sets the
// next state itself or leaves that to TransferReceive.
void MainSequencer::OnGoodReply(MainStepOutcome& outcome) {
    const int state = m_link.State();
    if (state == ReplyStateOf(StateOf(FrameType::Status))) {
        m_host.BeginUpdate();
        DecodeStatus(m_link.TakeReply(), m_unit.live);
        m_state.live = m_unit.live;
        ShowLiveData();
        const bool service = m_unit.live.status == STATUS_SERVICE;
        // The override frame sends this word, so it is zeroed before the state moves to
        // STATE_OVERRIDE. Service takes precedence over identification, which waits for a later
        // status reply.
        if (service) m_unit.live.override_word = 0;
        m_link.SetState(service ? STATE_OVERRIDE : (m_link.Unsynced() == 1 ? STATE_IDENT : STATE_IDLE));
        m_host.EndUpdate();
        outcome.statusPolled = true;
        // Read before m_offline is cleared, so only the first good status after an offline spell
        // reports cameOnline.
        outcome.cameOnline = m_offline;
        m_offline = false;
        m_unit.answering = true;
    } else if (state == ReplyStateOf(STATE_IDENT)) {
        m_host.BeginUpdate();
        DecodeIdent(m_link.TakeReply(), m_unit.live);
        m_state.live = m_unit.live;
        if (m_unit.live.device_type == DEVICE_TYPE_VORNEL) {
            char text[64];
            std::snprintf(text, sizeof text, "Vornel %u.%u.%u", static_cast<unsigned>(m_unit.live.fw_version[0]),
                          static_cast<unsigned>(m_unit.live.fw_version[1]),
                          static_cast<unsigned>(m_unit.live.fw_version[2]));
            m_state.fwVersion = text;
        } else {
            m_state.fwVersion = TEXT_WRONG_DEVICE;
        }
        m_link.SetState(STATE_IDLE);
        m_host.EndUpdate();
        // Set for a wrong device as well: it says that the identification was answered, not that
        // the unit is the expected one.
        outcome.identified = true;
    } else if (state == ReplyStateOf(STATE_OVERRIDE)) {
        m_link.ClearReply();
        m_link.SetPending(0);
        m_link.SetState(STATE_IDLE);
    } else if (IsTransferReceiveState(state)) {
        TransferReceive(outcome);
    } else {
        m_link.SetState(STATE_IDLE);
    }
}

void MainSequencer::ShowLiveData() {
    const LiveData& live = m_state.live;
    // pos_L decides whether there is a position at all, while the number shown and the gauge
    // reading both come from pos_F.
    if (live.pos_L < 0) {
        m_state.pointerPos = TEXT_ERROR;
        m_state.gauge.clear();
    } else {
        // Positions are in tenths, so 1234 is shown as 123.4.
        m_state.pointerPos = Format1(live.pos_F * 0.1);
        // The reading comes from the record last read from or written to the unit.
        int16_t reading = PosToReading(m_unit.params, static_cast<uint16_t>(live.pos_F));
        if (reading == NO_READING) {
            m_state.gauge.clear();
        } else {
            m_state.gauge = Format1(reading * 0.1);
        }
    }
    // 0xFFFF is a marker, not a current; scaled like the others it would read 511.99.
    if (live.out_C == 0xFFFF) {
        m_state.output = TEXT_ERR_CAL;
    } else {
        char text[32];
        // One count is 1/128 mA, so 1536 is shown as 12.00.
        std::snprintf(text, sizeof text, "%.2f", live.out_C * 0.0078125);
        m_state.output = text;
    }
    switch (live.status) {
        case STATUS_ONLINE:
            m_state.status = TEXT_ONLINE;
            break;
        case STATUS_BUSY:
            m_state.status = TEXT_BUSY;
            break;
        case STATUS_SERVICE:
            m_state.status = TEXT_SERVICE;
            break;
        // An unlisted status still came in a good reply, so this Error does not mean that the link
        // is offline.
        default:
            m_state.status = TEXT_ERROR;
            break;
    }
}
