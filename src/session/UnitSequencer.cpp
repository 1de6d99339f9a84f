/*
 * Drives one unit over a shared link as a state machine that moves on by one tick at a time. A
 * tick finishes a frame for a window that is giving the link back, collects a reply, or sends the
 * next frame. In Poll, a request waiting in the schedule's slot is taken up as a run; with an
 * empty slot a status poll goes out. A good reply updates the unit copy and the shown texts and
 * chooses the next state. A spoiled or missing reply leads back to Poll, where a run starts again
 * as long as the slot still holds its request.
 */
#include "session/UnitSequencer.h"
#include "link/Replies.h"

#include <cstdio>

#include "session/LinkTexts.h"
#include "model/unit/Angles.h"

namespace {

std::string Format1(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

// The link parts, unit copy, texts, working record and zero run are kept by reference and must
// outlive the sequencer. Starting from the handover's current turn keeps handovers from before
// construction from counting as new.
UnitSequencer::UnitSequencer(SharedLink& link, UnitCopy& unit, ShownTexts& shown, CalParams& working, ZeroRun& zero,
                             UnitSequencerOptions options)
    : m_link(link.Link()),
      m_exchange(link.Exchange()),
      m_schedule(link.Schedule()),
      m_handover(link.Handover()),
      m_unit(unit),
      m_shown(shown),
      m_working(working),
      m_zero(zero),
      m_options(options),
      m_turn(m_handover.Turns()) {}

StepOutcome UnitSequencer::Step() {
    StepOutcome outcome;
    // A closed port leaves state, run and turn untouched, so a changed turn is still noticed on
    // the first tick with an open port.
    if (!m_link.IsOpen()) return outcome;
    if (m_turn != m_handover.Turns()) {
        // A window had the link: polling starts again once it is handed back.
        m_turn = m_handover.Turns();
        // Only the state goes back; m_run stays. The next transmit step then reports the
        // interrupted run as abandoned, or starts it again if its request is still in the slot.
        m_state = SequencerState::Poll;
    }
    if (m_handover.Active()) {
        // The handover uses up the whole tick, so no frame of this sequencer is sent while the
        // window's last one is unfinished.
        StepHandover(outcome);
        return outcome;
    }
    if (m_exchange.AwaitingReply()) {
        ReceiveStep(outcome);
    } else {
        TransmitStep(outcome);
    }
    return outcome;
}

bool UnitSequencer::Connect(ComNumber number, StepOutcome* lost) {
    // Success clears m_run below, so the old value is kept here. Comparing the two at the end
    // tells a run that was cut from one that survived a failed opening.
    const RunKind run = m_run;
    m_link.Close();
    // A port opened anew has nothing in flight to hand over.
    m_handover.Cancel();
    const bool ok = m_link.Open(number);
    if (ok) {
        m_shown.status = TEXT_OFFLINE;
        // Makes the first good status reply outside service lead to an identification, since
        // another unit may be on this port.
        m_schedule.unsynced = true;
        m_exchange.Reset();
        m_state = SequencerState::Poll;
        m_schedule.request = LinkRequest::None;
        m_run = RunKind::None;
        m_faults = RunFaults{};
        m_offline = true;
        m_unit.answering = false;
    } else {
        m_shown.status = TEXT_COM_ERROR;
    }
    // The unit's texts go on failure as well, because the old port was closed before the new one
    // was tried.
    m_shown.fwVersion.clear();
    m_shown.pointerPos.clear();
    m_shown.gauge.clear();
    m_shown.output.clear();
    // A reconnection drops the request; a failed one keeps it for the next port.
    if (lost != nullptr && run != RunKind::None && m_run == RunKind::None) AbandonRun(run, *lost);
    return ok;
}

// Only a port failure reaches the outcome. Any other result belongs to the window's frame and must
// not count as a reply to this sequencer.
void UnitSequencer::StepHandover(StepOutcome& outcome) {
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

// The request names the transfer and m_schedule.run its purpose: ReadPages with ReadBack noted is
// a read-back, with anything else a plain read. Both zero requests give Zero, so the run keeps its
// identity when it passes from reading the offset to writing it.
RunKind UnitSequencer::RunOfRequest(LinkRequest request) const {
    switch (request) {
        case LinkRequest::ReadPages:
            return m_schedule.run == RunKind::ReadBack ? RunKind::ReadBack : RunKind::Read;
        case LinkRequest::WritePages:
            return m_schedule.run == RunKind::FactoryReset ? RunKind::FactoryReset : RunKind::Write;
        case LinkRequest::ReadZero:
        case LinkRequest::WriteZero:
            return RunKind::Zero;
        default:
            return RunKind::None;  // the override write a service window left
    }
}

// The request stays in the slot, since GoOffline looks for it there to decide whether a failed run
// may start again. Resetting the page makes a restarted transfer begin at its first page, not at
// the one that failed.
void UnitSequencer::TakeRequest(LinkRequest request) {
    m_page = 0;
    switch (request) {
        case LinkRequest::ReadPages:
            m_state = SequencerState::ReadPages;
            break;
        case LinkRequest::WritePages:
            m_state = SequencerState::WritePages;
            break;
        case LinkRequest::ReadZero:
            m_state = SequencerState::ReadZero;
            break;
        case LinkRequest::WriteZero:
            m_state = SequencerState::WriteZero;
            break;
        case LinkRequest::Override:
            m_state = SequencerState::Override;
            break;
        default:
            // The Debug window's trims are not this sequencer's: polling goes on.
            m_state = SequencerState::Poll;
            break;
    }
}

// Derived from m_state, so it has to be asked before a reply is handled: afterwards the state
// already stands for the next frame.
int UnitSequencer::CommandSent() const {
    switch (m_state) {
        case SequencerState::Poll:
            return CommandNumber(FrameType::Status);
        case SequencerState::Ident:
            return CommandNumber(FrameType::Ident);
        case SequencerState::Override:
            return CommandNumber(FrameType::WriteOverride);
        case SequencerState::ReadZero:
            return CommandNumber(FrameType::ReadZero);
        case SequencerState::WriteZero:
            return CommandNumber(FrameType::WriteZero);
        case SequencerState::WritePages:
            return CommandNumber(FrameType::WritePage);
        case SequencerState::ReadPages:
            return CommandNumber(FrameType::ReadPage);
    }
    return CommandNumber(FrameType::Status);
}

// Clearing the counts gives the next run its full number of restarts. A restart in GoOffline
// clears m_run directly instead, so that its counts carry on.
void UnitSequencer::FinishRun(RunKind kind, StepOutcome& outcome) {
    outcome.runFinished = kind;
    m_run = RunKind::None;
    m_faults = RunFaults{};
}

void UnitSequencer::AbandonRun(RunKind kind, StepOutcome& outcome) {
    outcome.runAbandoned = kind;
    m_run = RunKind::None;
    m_faults = RunFaults{};
}

// Restarts are counted apart, in GoOffline; these tallies only say what kind of faults led to
// them.
void UnitSequencer::CountFault(ReplyVerdict verdict) {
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

// Neither the state nor m_run is touched, so a later Connect can still tell which run was cut.
void UnitSequencer::PortLost(const char* text, StepOutcome& outcome) {
    outcome.lineLost = true;
    outcome.portError = text;
    // Whoever steps the session shows the loss and may connect again
    // (Connect with this outcome, which then names the run the reconnection cut).
}

void UnitSequencer::TransmitStep(StepOutcome& outcome) {
    // The exchange is stepped first, and only Idle lets a new frame be built; in other cases the
    // tick ends here.
    switch (m_exchange.Step()) {
        case ExchangeStep::PortLost:
            PortLost(MSG_SEND_PORT_ERROR, outcome);
            return;
        case ExchangeStep::Idle:
            break;
        default:
            return;
    }

    switch (m_state) {
        case SequencerState::Poll:
            // A request is taken up only in Poll, so it waits until an identification or another
            // transfer is over. The tick that takes it sends nothing; the first frame goes out on
            // a later one.
            if (m_schedule.request != LinkRequest::None) {
                TakeRequest(m_schedule.request);
                m_run = RunOfRequest(m_schedule.request);
                outcome.runStarted = m_run;
            } else {
                // Back to polling with a run that never finished (a service window took the link over).
                if (m_run != RunKind::None) AbandonRun(m_run, outcome);
                m_exchange.Send(EncodeStatus(m_link.BusAddress()));
            }
            break;
        case SequencerState::Ident:
            m_exchange.Send(EncodeIdent(m_link.BusAddress()));
            break;
        case SequencerState::Override:
            // After a service status, OnGoodReply has already set this word to 0. A request from
            // the slot sends whatever word the unit copy holds.
            m_exchange.Send(EncodeWriteOverride(m_link.BusAddress(), m_unit.live.override_word));
            break;
        default:
            TransferTransmit(outcome);
            break;
    }
}

void UnitSequencer::ReceiveStep(StepOutcome& outcome) {
    const ExchangeStep result = m_exchange.Step();
    // The command and page are noted before the result is handled, because GoOffline and
    // OnGoodReply change m_state. A failed page write would otherwise be reported as a failed
    // status poll.
    if (result == ExchangeStep::Good || result == ExchangeStep::Holding || result == ExchangeStep::Bad ||
        result == ExchangeStep::Garbled || result == ExchangeStep::TimedOut) {
        outcome.replyTo = CommandSent();
        // m_page counts from 0 and the reported page from FIRST_PAGE, so the first page of a
        // transfer is reported as FIRST_PAGE itself.
        if (m_state == SequencerState::ReadPages || m_state == SequencerState::WritePages)
            outcome.replyPage = m_page + FIRST_PAGE;
    }
    switch (result) {
        case ExchangeStep::PortLost:
            PortLost(MSG_RECV_PORT_ERROR, outcome);
            return;
        case ExchangeStep::Holding:
            // A write's good reply, judged again while it holds the link.
            outcome.reply = ReplyVerdict::Good;
            // The state does not move on yet; OnGoodReply runs once the exchange reports Good.
            return;
        case ExchangeStep::Good:
            outcome.reply = ReplyVerdict::Good;
            OnGoodReply(outcome);
            return;
        case ExchangeStep::Bad:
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

// Needs outcome.reply set beforehand, as CountFault reads it. After the link is put back to
// polling, the run ends in one of three ways: abandoned, given up after too many restarts, or left
// to start again.
void UnitSequencer::GoOffline(StepOutcome& outcome) {
    m_shown.status = TEXT_OFFLINE;
    m_shown.fwVersion.clear();
    m_shown.pointerPos.clear();
    m_shown.gauge.clear();
    m_shown.output.clear();
    m_state = SequencerState::Poll;
    // Whichever unit answers next has to be identified again.
    m_schedule.unsynced = true;
    m_link.ClearReply();
    outcome.shown = true;
    outcome.wentOffline = true;
    m_offline = true;
    m_unit.answering = false;

    if (m_run == RunKind::None) {
        // A request the line went quiet under before it started is not kept for
        // whichever unit answers next: it was given for the one that answered then.
        const RunKind waiting = RunOfRequest(m_schedule.request);
        // An override write gives None here and so stays in the slot, to be sent again by the next
        // idle transmit step.
        if (waiting != RunKind::None) {
            m_schedule.request = LinkRequest::None;
            m_schedule.run = RunKind::None;
            outcome.requestDropped = waiting;
        }
        return;
    }
    CountFault(outcome.reply);
    // The zero run cleared its request when it made the sum; only the option writes that sum again.
    if (m_run == RunKind::Zero && m_schedule.request == LinkRequest::None && m_options.repeatFailedZeroWrite) {
        // Asking for WriteZero, not ReadZero, repeats the sum already made; the offset is not read
        // and shifted a second time.
        m_schedule.request = LinkRequest::WriteZero;
        m_schedule.run = RunKind::Zero;
    }
    // The slot still holding this run's request starts it again; anything else ends it.
    const bool again = m_schedule.request != LinkRequest::None && RunOfRequest(m_schedule.request) == m_run;
    if (!again) {
        AbandonRun(m_run, outcome);
        return;
    }
    // With maxRestarts at 2, the first two faults restart the run (restarts goes 0, 1, 2) and the
    // third gives it up.
    if (m_faults.restarts >= m_options.maxRestarts) {
        // A line that spoils a reply in every transfer would restart it for ever.
        m_schedule.request = LinkRequest::None;
        m_schedule.run = RunKind::None;
        m_shown.progress = 0;
        outcome.shown = true;
        outcome.runGivenUp = m_run;
        // Copied out before AbandonRun clears the counts. The outcome then names the run both as
        // given up and as abandoned.
        outcome.faults = m_faults;
        AbandonRun(m_run, outcome);
        return;
    }
    // m_faults is kept while m_run is cleared. The request still in the slot is taken up by the
    // next idle transmit step, ahead of any status poll.
    ++m_faults.restarts;
    outcome.runRestarting = m_run;
    m_run = RunKind::None;
}

// The state that sent the frame decides how its reply is read, and each branch that returns to
// Poll opens the way for a waiting request.
void UnitSequencer::OnGoodReply(StepOutcome& outcome) {
    if (m_state == SequencerState::Poll) {
        DecodeStatus(m_link.TakeReply(), m_unit.live);
        m_shown.live = m_unit.live;
        ShowLiveData();
        const bool service = m_unit.live.status == STATUS_SERVICE;
        // Done after the copy to m_shown, so the shown values keep the word as it was while the
        // next frame writes 0. Service goes before identification, which waits for a status
        // outside service.
        if (service) m_unit.live.override_word = 0;
        m_state = service ? SequencerState::Override
                          : (m_schedule.unsynced ? SequencerState::Ident : SequencerState::Poll);
        outcome.shown = true;
        outcome.statusPolled = true;
        // Read before the flag is cleared, so only the first good status after a loss or a
        // connection reports coming online.
        outcome.cameOnline = m_offline;
        m_offline = false;
        m_unit.answering = true;
    } else if (m_state == SequencerState::Ident) {
        DecodeIdent(m_link.TakeReply(), m_unit.live);
        m_shown.live = m_unit.live;
        if (m_unit.live.device_type == DEVICE_TYPE_VORNEL) {
            char text[64];
            std::snprintf(text, sizeof text, "Vornel %u.%u.%u", static_cast<unsigned>(m_unit.live.fw_version[0]),
                          static_cast<unsigned>(m_unit.live.fw_version[1]),
                          static_cast<unsigned>(m_unit.live.fw_version[2]));
            m_shown.fwVersion = text;
        } else {
            // A device of another type still counts as identified and is polled on; here only this
            // text tells the difference.
            m_shown.fwVersion = TEXT_WRONG_DEVICE;
        }
        // unsynced is not cleared here, so while it stays set, another good status outside service
        // is followed by another identification.
        m_state = SequencerState::Poll;
        outcome.shown = true;
        outcome.identified = true;
    } else if (m_state == SequencerState::Override) {
        m_link.ClearReply();
        // Emptying the slot keeps a requested override write from being taken up again. The next
        // status poll shows whether the unit has left service.
        m_schedule.request = LinkRequest::None;
        m_state = SequencerState::Poll;
    } else {
        TransferReceive(outcome);
    }
}

void UnitSequencer::ShowLiveData() {
    const LiveData& live = m_shown.live;
    if (live.pos_L < 0) {
        m_shown.pointerPos = TEXT_ERROR;
        m_shown.gauge.clear();
    } else {
        // pos_F is in tenths: 905 is shown as "90.5".
        m_shown.pointerPos = Format1(live.pos_F * 0.1);
        // The reading comes from the record last read from or written to the unit.
        int16_t reading = PosToReading(m_unit.params, static_cast<uint16_t>(live.pos_F));
        if (reading == NO_READING) {
            m_shown.gauge.clear();
        } else {
            m_shown.gauge = Format1(reading * 0.1);
        }
    }
    // Tested before scaling, since 65535 would otherwise be shown as a plausible "511.99". The
    // factor is 1/128, so a raw 1600 gives "12.50".
    if (live.out_C == 0xFFFF) {
        m_shown.output = TEXT_ERR_CAL;
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", live.out_C * 0.0078125);
        m_shown.output = text;
    }
    switch (live.status) {
        case STATUS_ONLINE:
            m_shown.status = TEXT_ONLINE;
            break;
        case STATUS_BUSY:
            m_shown.status = TEXT_BUSY;
            break;
        case STATUS_SERVICE:
            m_shown.status = TEXT_SERVICE;
            break;
        // A status outside the three known ones is shown as an error, never left at the previous
        // text.
        default:
            m_shown.status = TEXT_ERROR;
            break;
    }
}
