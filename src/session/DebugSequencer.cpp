/*
 * Runs the debug window's polling as a state machine: Step() drives the exchange, SendIdle()
 * builds the frame that m_state calls for, and ReceiveGood() decodes the reply and picks the next
 * state. Debug1 and Debug2 alternate, and a request waiting in the shared schedule is taken up
 * only in Debug1. The button and focus handlers send nothing themselves; they change the unit copy
 * and the request slot, which later steps read. Start() and Release() begin the handovers, and
 * while one is active Step() does nothing else.
 */
#include "session/DebugSequencer.h"
#include "link/Replies.h"

#include <chrono>

#include "session/LinkTexts.h"
#include "session/UnitSequencer.h"

namespace {

// Override is left out on purpose: Release() clears the requests named here, while an override may
// pass on to the main sequence.
bool IsDebugOwnRequest(LinkRequest request) {
    return request == LinkRequest::WriteZero || request == LinkRequest::ReadZero || request == LinkRequest::ReadTrim ||
           request == LinkRequest::WriteTrim;
}

// The state that serves `request`; a page run is not this sequence's, and the
// cycle starts again after a tick.
DebugState StateOfRequest(LinkRequest request) {
    switch (request) {
        case LinkRequest::WriteZero:
            return DebugState::WriteZero;
        case LinkRequest::ReadZero:
            return DebugState::ReadZero;
        case LinkRequest::ReadTrim:
            return DebugState::ReadTrim;
        case LinkRequest::WriteTrim:
            return DebugState::WriteTrim;
        case LinkRequest::Override:
            return DebugState::Override;
        // LinkRequest::None lands here too, so callers test for it before they compare a state
        // with the result.
        default:
            return DebugState::Offline;
    }
}

// True from the tick that takes a request up until its reply is handled or the line goes offline.
// RequestOverride() uses it to tell a request under way from one still waiting in the slot.
bool IsRequestState(DebugState state) {
    return state == DebugState::WriteZero || state == DebugState::ReadZero || state == DebugState::ReadTrim ||
           state == DebugState::WriteTrim || state == DebugState::Override;
}

}  // namespace

uint64_t MonotonicTime100ns() {
    using Ticks = std::chrono::duration<uint64_t, std::ratio<1, 10000000>>;
    // The cast drops what is below one unit: 1.5 ms on the steady clock becomes 15000.
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

DebugSequencer::DebugSequencer(SharedLink& link, UnitCopy& unit, Clock100ns clock)
    : m_link(link.Link()),
      m_exchange(link.Exchange()),
      m_schedule(link.Schedule()),
      m_handover(link.Handover()),
      m_unit(unit),
      m_clock(std::move(clock)) {}

void DebugSequencer::Start() {
    m_ftLastLine = m_clock();
    // What an earlier run knew may no longer hold, so the first zero-offset write reports no old
    // offset unless a read came before it.
    m_zeroOnUnit.reset();
    m_released = false;
    m_state = DebugState::Debug1;
    m_handover.Begin();
}

void DebugSequencer::Release() {
    // A second call must not begin another handover.
    if (m_released) return;
    m_released = true;
    if (IsDebugOwnRequest(m_schedule.request)) m_schedule.request = LinkRequest::None;
    // An override frame on its way carries the pending override unless a newer
    // one was asked for meanwhile; then the newer one stays for the main sequence.
    const bool overrideOnItsWay = m_state == DebugState::Override;
    m_handover.Begin(overrideOnItsWay && !m_overrideRenewed ? LinkRequest::Override : LinkRequest::None);
}

DebugStepResult DebugSequencer::Step() {
    DebugStepResult result;
    // Released is tested before the handover, so after Release() this object no longer steps it,
    // even if it is still active.
    if (m_released || !m_link.IsOpen()) return result;
    if (m_handover.Active()) {
        StepHandover(result);
        return result;
    }

    if (!m_exchange.AwaitingReply()) {
        switch (m_exchange.Step()) {
            case ExchangeStep::PortLost:
                PortLostOnSend(result);
                return result;
            case ExchangeStep::Idle:
                SendIdle();
                break;
            default:
                break;
        }
    }

    // Asked again instead of using an else: if the send step above left the exchange awaiting a
    // reply, the receive step follows in the same tick.
    if (m_exchange.AwaitingReply()) {
        switch (m_exchange.Step()) {
            case ExchangeStep::PortLost:
                PortLostOnReceive(result);
                break;
            // The unit counts as answering before its reply is decoded, so button requests are
            // accepted during the hold.
            case ExchangeStep::Holding:
                m_unit.answering = true;
                break;
            case ExchangeStep::Good:
                ReceiveGood(result);
                break;
            case ExchangeStep::Bad:
            case ExchangeStep::Garbled:
            // All three failures are treated alike: one offline entry in the log, then the cycle
            // starts again.
            case ExchangeStep::TimedOut:
                GoOffline();
                result.logChanged = true;
                break;
            default:
                break;
        }
    }
    return result;
}

void DebugSequencer::StepHandover(DebugStepResult& result) {
    // The main polling's frame is finished first; its reply is not ours to log.
    switch (m_handover.Step()) {
        case HandoverStep::SendClosed:
            PortLostOnSend(result);
            break;
        case HandoverStep::ReceiveClosed:
            PortLostOnReceive(result);
            break;
        default:
            break;
    }
}

void DebugSequencer::PortLostOnSend(DebugStepResult& result) {
    m_log.PrefixPortError();
    result.logChanged = true;
    // Closed before the message is shown, so ticks arriving while the box is
    // open find the link closed and do nothing.
    m_link.Close();
    result.portError = MSG_SEND_PORT_ERROR;
}

void DebugSequencer::PortLostOnReceive(DebugStepResult& result) {
    m_link.Close();
    result.portError = MSG_RECV_PORT_ERROR;
}

void DebugSequencer::SendIdle() {
    switch (m_state) {
        case DebugState::Debug1:
            // A request's frame is built on the next tick, in its own state.
            if (m_schedule.request != LinkRequest::None) {
                m_state = StateOfRequest(m_schedule.request);
                // Renewal is counted from here on: an override asked for before this point is the
                // very request being taken up.
                m_overrideRenewed = false;
            } else
                m_exchange.Send(EncodeDebug1(m_link.BusAddress()));
            break;
        case DebugState::Debug2:
            m_exchange.Send(EncodeDebug2(m_link.BusAddress()));
            break;
        case DebugState::WriteZero:
        case DebugState::WriteTrim:
            // The window may edit the unit copy before the acknowledgement comes, so the values
            // are copied here and ReceiveGood() reports these copies.
            m_zeroSent = m_unit.zeroOffset;
            m_trimSent = m_unit.loopTrims;
            if (m_state == DebugState::WriteZero)
                m_exchange.Send(EncodeWriteZero(m_link.BusAddress(), m_zeroSent));
            else
                m_exchange.Send(EncodeWriteTrim(m_link.BusAddress(), m_trimSent));
            break;
        case DebugState::ReadZero:
            m_exchange.Send(EncodeReadZero(m_link.BusAddress()));
            break;
        case DebugState::ReadTrim:
            m_exchange.Send(EncodeReadTrim(m_link.BusAddress()));
            break;
        case DebugState::Override:
            // The word is read when the frame is built, so a change made while the request was
            // waiting is the one sent.
            m_exchange.Send(EncodeWriteOverride(m_link.BusAddress(), m_unit.live.override_word));
            break;
        case DebugState::Offline:
            // This tick sends nothing; the next one starts from Debug1, where a request that was
            // kept is taken up again.
            m_state = DebugState::Debug1;
            break;
    }
}

void DebugSequencer::ReceiveGood(DebugStepResult& result) {
    m_unit.answering = true;
    // Offsets and trims cut short would show (and could be written back) as 0xFFFF:
    // such a reply fails like a bad one and the request is tried again.
    if ((m_state == DebugState::ReadZero && !ReplyComplete(FrameType::ReadZero, m_link.Rx())) ||
        (m_state == DebugState::ReadTrim && !ReplyComplete(FrameType::ReadTrim, m_link.Rx()))) {
        GoOffline();
        result.logChanged = true;
        return;
    }
    switch (m_state) {
        case DebugState::Debug1:
            DecodeDebug1(m_link.TakeReply(), m_unit.live);
            m_state = DebugState::Debug2;
            break;
        case DebugState::Debug2:
            DecodeDebug2(m_link.TakeReply(), m_unit.live);
            // The line is added only now, when both blocks of the cycle have been decoded into the
            // unit copy.
            AddLogLine();
            result.logChanged = true;
            m_state = DebugState::Debug1;
            break;
        case DebugState::WriteZero:
            EndWrite();
            // The old offset must be taken before m_zeroOnUnit is replaced. After a read of 120,
            // writing 125 reports new 125 and old 120; a following write of 130 reports old 125.
            result.zeroOffsetWritten = ZeroOffsetWrite{m_zeroSent, m_zeroOnUnit};
            m_zeroOnUnit = m_zeroSent;
            break;
        case DebugState::WriteTrim:
            EndWrite();
            result.trimWritten = m_trimSent;
            break;
        case DebugState::ReadZero:
            // The value read replaces whatever offset the window had stored in the unit copy.
            m_unit.zeroOffset = DecodeZeroOffset(m_link.TakeReply());
            m_zeroOnUnit = m_unit.zeroOffset;
            m_state = DebugState::Debug1;
            FinishRequest();
            result.zeroOffsetRead = true;
            break;
        case DebugState::ReadTrim:
            m_unit.loopTrims = DecodeLoopTrims(m_link.TakeReply());
            m_state = DebugState::Debug1;
            FinishRequest();
            result.trimsRead = true;
            break;
        case DebugState::Override:
            m_link.ClearReply();
            m_state = DebugState::Debug1;
            FinishRequest();
            break;
        case DebugState::Offline:
            m_state = DebugState::Debug1;
            break;
    }
}

void DebugSequencer::EndWrite() {
    m_link.ClearReply();
    m_state = DebugState::Debug1;
    FinishRequest();
}

void DebugSequencer::FinishRequest() {
    // With a renewal the slot already holds Override, so it stays and the next Debug1 step takes
    // it up.
    if (!m_overrideRenewed) m_schedule.request = LinkRequest::None;
    m_overrideRenewed = false;
}

void DebugSequencer::RequestOverride() {
    // A forced current is not left for a line that has gone quiet; ending one is.
    if (!m_unit.answering && m_unit.live.override_word != OVERRIDE_OFF) return;
    const bool underWay = IsRequestState(m_state) && m_schedule.request != LinkRequest::None;
    if (underWay) m_overrideRenewed = true;
    // This overwrites a request that is only waiting, which is then lost. One under way goes on,
    // because m_state carries it: with ReadTrim being served, the slot changes to Override, the
    // trim reply is still decoded, and FinishRequest() leaves the override pending.
    m_schedule.request = LinkRequest::Override;
}

void DebugSequencer::AddLogLine() {
    const uint64_t now = m_clock();
    // One millisecond is 10000 units and the rest is dropped: a difference of 2345678 logs as 234
    // ms.
    const uint64_t deltaMs = (now - m_ftLastLine) / 10000;
    m_ftLastLine = now;
    m_log.AddLine(FormatLogLine(deltaMs, m_unit.live));
}

void DebugSequencer::GoOffline() {
    m_log.AddOffline();
    m_unit.answering = false;
    // A request still waiting for its turn when the line went quiet is not kept
    // for whichever unit answers next; one under way is tried again. Ending an
    // override is always wanted.
    const LinkRequest request = m_schedule.request;
    // Must be worked out before m_state becomes Offline below. If an override replaced the slot
    // while ReadTrim was being served, the two differ, so the override counts as waiting and is
    // kept only when it ends one.
    const bool underWay = request != LinkRequest::None && m_state == StateOfRequest(request);
    const bool endsOverride = request == LinkRequest::Override && m_unit.live.override_word == OVERRIDE_OFF;
    if (request != LinkRequest::None && !underWay && !endsOverride) {
        m_schedule.request = LinkRequest::None;
        m_overrideRenewed = false;
    }
    m_state = DebugState::Offline;
    m_schedule.unsynced = true;
    m_link.ClearReply();
}

bool DebugSequencer::Request(LinkRequest request) {
    if (!m_unit.answering) return false;
    // True tells that the line is answering, not that the slot was taken: with ReadTrim pending, a
    // WriteTrim request returns true and leaves ReadTrim in place.
    if (m_schedule.request == LinkRequest::None) m_schedule.request = request;
    return true;
}

bool DebugSequencer::RequestReadTrim() { return Request(LinkRequest::ReadTrim); }

bool DebugSequencer::RequestWriteTrim() { return Request(LinkRequest::WriteTrim); }

bool DebugSequencer::RequestReadZero() { return Request(LinkRequest::ReadZero); }

bool DebugSequencer::RequestWriteZero(double degrees) {
    // The frame takes the offset when it is built, so a new value stored while a zero-offset write
    // is still waiting is the one sent.
    m_unit.zeroOffset = ZeroOffsetCount(degrees);
    return Request(LinkRequest::WriteZero);
}

void DebugSequencer::OnTrimFocusIn(int point) {
    if (point < 0 || point >= TRIM_POINTS) return;
    // The word is set first because RequestOverride() reads it to decide whether a quiet line
    // allows the request.
    m_unit.live.override_word = DacOverrideWord(point);
    RequestOverride();
}

std::optional<std::string> DebugSequencer::OnTrimFocusOut(int point, bool empty, double measuredMa) {
    if (point < 0 || point >= TRIM_POINTS) return std::nullopt;
    std::optional<std::string> text;
    // An empty field keeps the point's present trim value and returns no text, but the override
    // below still ends.
    if (!empty) {
        m_unit.loopTrims[static_cast<size_t>(point)] = TrimValue(point, measuredMa);
        text = TrimText(point);
    }
    m_unit.live.override_word = OVERRIDE_OFF;
    RequestOverride();
    return text;
}

void DebugSequencer::OnOverrideFocusOut(bool empty, double desiredMa) {
    m_unit.live.override_word = CurrentOverrideWord(empty, desiredMa);
    RequestOverride();
}

std::string DebugSequencer::TrimText(int point) const {
    if (point < 0 || point >= TRIM_POINTS) return std::string();
    // The leading :: is needed: without it the name finds this member, and the trim value would be
    // taken as a point index.
    return ::TrimText(m_unit.loopTrims[static_cast<size_t>(point)]);
}
