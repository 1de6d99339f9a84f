#include "session/DebugSequencer.h"
#include "link/Replies.h"

#include <chrono>

#include "session/LinkTexts.h"
#include "session/MainSequencer.h"

namespace {

bool IsDebugOwnRequest(int request) {
    return request == DEBUG_REQUEST_WRITE_ZERO || request == DEBUG_REQUEST_READ_ZERO ||
           request == DEBUG_REQUEST_READ_TRIM || request == DEBUG_REQUEST_WRITE_TRIM;
}

}  // namespace

uint64_t MonotonicTime100ns() {
    using Ticks = std::chrono::duration<uint64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

DebugSequencer::DebugSequencer(DevLink& link, LinkHandover& handover, UnitCopy& unit, Clock100ns clock)
    : m_link(link), m_unit(unit), m_handover(handover), m_exchange(link), m_clock(std::move(clock)) {}

void DebugSequencer::Start() {
    m_ftLastLine = m_clock();
    m_zeroOnUnit.reset();
    m_released = false;
    m_handover.Begin(DEBUG_CYCLE_STATE);
}

void DebugSequencer::Release() {
    if (m_released) return;
    m_released = true;
    if (IsDebugOwnRequest(m_link.Pending())) m_link.SetPending(0);
    // An override frame on its way carries the pending override unless a newer
    // one was asked for meanwhile; then the newer one stays for the main sequence.
    const bool overrideOnItsWay = m_link.State() == StateOf(FrameType::WriteOverride) ||
                                  m_link.State() == ReplyStateOf(StateOf(FrameType::WriteOverride));
    m_handover.Begin(STATE_IDLE, overrideOnItsWay && !m_overrideRenewed ? DEBUG_REQUEST_OVERRIDE : 0);
}

DebugStepResult DebugSequencer::Step() {
    DebugStepResult result;
    if (m_released || !m_link.IsOpen()) return result;
    if (m_handover.Active()) {
        StepHandover(result);
        return result;
    }

    if (IsSendState(m_link.State())) {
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

    if (!IsSendState(m_link.State())) {
        switch (m_exchange.Step()) {
            case ExchangeStep::PortLost:
                PortLostOnReceive(result);
                break;
            case ExchangeStep::Holding:
                m_unit.answering = true;
                break;
            case ExchangeStep::Good:
                ReceiveGood(result);
                break;
            case ExchangeStep::Bad:
            case ExchangeStep::Garbled:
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
    switch (m_link.State()) {
        case StateOf(FrameType::Debug1):
            // A request's frame is built on the next tick, in its own state.
            if (m_link.Pending() != 0) {
                m_link.SetState(m_link.Pending());
                m_overrideRenewed = false;
            } else
                m_exchange.Send(EncodeDebug1(m_link.BusAddress()));
            break;
        case StateOf(FrameType::Debug2):
            m_exchange.Send(EncodeDebug2(m_link.BusAddress()));
            break;
        case StateOf(FrameType::WriteZero):
        case StateOf(FrameType::WriteTrim):
            m_zeroSent = m_unit.zeroOffset;
            m_trimSent = m_unit.loopTrims;
            if (m_link.State() == StateOf(FrameType::WriteZero))
                m_exchange.Send(EncodeWriteZero(m_link.BusAddress(), m_zeroSent));
            else
                m_exchange.Send(EncodeWriteTrim(m_link.BusAddress(), m_trimSent));
            break;
        case StateOf(FrameType::ReadZero):
            m_exchange.Send(EncodeReadZero(m_link.BusAddress()));
            break;
        case StateOf(FrameType::ReadTrim):
            m_exchange.Send(EncodeReadTrim(m_link.BusAddress()));
            break;
        case StateOf(FrameType::WriteOverride):
            m_exchange.Send(EncodeWriteOverride(m_link.BusAddress(), m_unit.live.override_word));
            break;
        default:
            m_link.SetState(DEBUG_CYCLE_STATE);
            break;
    }
}

void DebugSequencer::ReceiveGood(DebugStepResult& result) {
    m_unit.answering = true;
    // Offsets and trims cut short would show (and could be written back) as 0xFFFF:
    // such a reply fails like a bad one and the request is tried again.
    const int state = m_link.State();
    if ((state == ReplyStateOf(StateOf(FrameType::ReadZero)) && !ReplyComplete(FrameType::ReadZero, m_link.Rx())) ||
        (state == ReplyStateOf(StateOf(FrameType::ReadTrim)) && !ReplyComplete(FrameType::ReadTrim, m_link.Rx()))) {
        GoOffline();
        result.logChanged = true;
        return;
    }
    switch (state) {
        case ReplyStateOf(StateOf(FrameType::Debug1)):
            DecodeDebug1(m_link.TakeReply(), m_unit.live);
            m_link.SetState(StateOf(FrameType::Debug2));
            break;
        case ReplyStateOf(StateOf(FrameType::Debug2)):
            DecodeDebug2(m_link.TakeReply(), m_unit.live);
            AddLogLine();
            result.logChanged = true;
            m_link.SetState(DEBUG_CYCLE_STATE);
            break;
        case ReplyStateOf(StateOf(FrameType::WriteZero)):
            EndWrite();
            result.zeroOffsetWritten = ZeroOffsetWrite{m_zeroSent, m_zeroOnUnit};
            m_zeroOnUnit = m_zeroSent;
            break;
        case ReplyStateOf(StateOf(FrameType::WriteTrim)):
            EndWrite();
            result.trimWritten = m_trimSent;
            break;
        case ReplyStateOf(StateOf(FrameType::ReadZero)):
            m_unit.zeroOffset = DecodeZeroOffset(m_link.TakeReply());
            m_zeroOnUnit = m_unit.zeroOffset;
            m_link.SetState(DEBUG_CYCLE_STATE);
            FinishRequest();
            result.zeroOffsetRead = true;
            break;
        case ReplyStateOf(StateOf(FrameType::ReadTrim)):
            m_unit.loopTrims = DecodeLoopTrims(m_link.TakeReply());
            m_link.SetState(DEBUG_CYCLE_STATE);
            FinishRequest();
            result.trimsRead = true;
            break;
        case ReplyStateOf(StateOf(FrameType::WriteOverride)):
            m_link.ClearReply();
            m_link.SetState(DEBUG_CYCLE_STATE);
            FinishRequest();
            break;
        default:
            m_link.SetState(DEBUG_CYCLE_STATE);
            break;
    }
}

void DebugSequencer::EndWrite() {
    m_link.ClearReply();
    m_link.SetState(DEBUG_CYCLE_STATE);
    FinishRequest();
}

void DebugSequencer::FinishRequest() {
    if (!m_overrideRenewed) m_link.SetPending(0);
    m_overrideRenewed = false;
}

void DebugSequencer::RequestOverride() {
    // A forced current is not left for a line that has gone quiet; ending one is.
    if (!m_unit.answering && m_unit.live.override_word != OVERRIDE_OFF) return;
    const int state = m_link.State();
    const bool underWay = state >= StateOf(FrameType::WriteZero) &&
                          state <= ReplyStateOf(StateOf(FrameType::WriteOverride)) && m_link.Pending() != 0;
    if (underWay) m_overrideRenewed = true;
    m_link.SetPending(DEBUG_REQUEST_OVERRIDE);
}

void DebugSequencer::AddLogLine() {
    const uint64_t now = m_clock();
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
    const int request = m_link.Pending();
    const bool underWay = request != 0 && (m_link.State() == request || m_link.State() == ReplyStateOf(request));
    const bool endsOverride = request == DEBUG_REQUEST_OVERRIDE && m_unit.live.override_word == OVERRIDE_OFF;
    if (request != 0 && !underWay && !endsOverride) {
        m_link.SetPending(0);
        m_overrideRenewed = false;
    }
    m_link.SetState(StateOf(FrameType::Status));
    m_link.SetUnsynced(true);
    m_link.ClearReply();
}

bool DebugSequencer::Request(int request) {
    if (!m_unit.answering) return false;
    if (m_link.Pending() == 0) m_link.SetPending(request);
    return true;
}

bool DebugSequencer::RequestReadTrim() { return Request(DEBUG_REQUEST_READ_TRIM); }

bool DebugSequencer::RequestWriteTrim() { return Request(DEBUG_REQUEST_WRITE_TRIM); }

bool DebugSequencer::RequestReadZero() { return Request(DEBUG_REQUEST_READ_ZERO); }

bool DebugSequencer::RequestWriteZero(double degrees) {
    m_unit.zeroOffset = ZeroOffsetCount(degrees);
    return Request(DEBUG_REQUEST_WRITE_ZERO);
}

void DebugSequencer::OnTrimFocusIn(int point) {
    if (point < 0 || point >= TRIM_POINTS) return;
    m_unit.live.override_word = DacOverrideWord(point);
    RequestOverride();
}

std::optional<std::string> DebugSequencer::OnTrimFocusOut(int point, bool empty, double measuredMa) {
    if (point < 0 || point >= TRIM_POINTS) return std::nullopt;
    std::optional<std::string> text;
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
    return ::TrimText(m_unit.loopTrims[static_cast<size_t>(point)]);
}
