#include "session/DebugSequencer.h"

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

CDebugSequencer::CDebugSequencer(CDevLink& link, Clock100ns clock) : m_link(link), m_clock(std::move(clock)) {}

void CDebugSequencer::Start() {
    m_ftLastLine = m_clock();
    m_zeroOnUnit.reset();
    m_bReleased = false;
    m_link.m_handover.Begin(DEBUG_CYCLE_STATE);
}

void CDebugSequencer::Release() {
    if (m_bReleased) return;
    m_bReleased = true;
    if (IsDebugOwnRequest(m_link.m_nPending)) m_link.m_nPending = 0;
    // An override frame on its way carries the pending override unless a newer
    // one was asked for meanwhile; then the newer one stays for the main sequence.
    const bool overrideOnItsWay =
        m_link.m_nState == CMD_WRITE_OVERRIDE || m_link.m_nState == CMD_WRITE_OVERRIDE + 1;
    m_link.m_handover.Begin(STATE_IDLE,
                            overrideOnItsWay && !m_bOverrideRenewed ? DEBUG_REQUEST_OVERRIDE : 0);
}

DebugStepResult CDebugSequencer::Step() {
    DebugStepResult result;
    if (m_bReleased || !m_link.m_bOpen) return result;
    if (m_link.m_handover.Active()) {
        StepHandover(result);
        return result;
    }

    if (m_link.m_nState % 2 == 0) {
        switch (m_link.SendStep()) {
            case SEND_CLOSED:
                PortLostOnSend(result);
                return result;
            case SEND_DONE:
                ++m_link.m_nState;
                break;
            case SEND_IDLE:
                SendIdle();
                break;
            default:
                break;
        }
    }

    if (m_link.m_nState % 2 != 0) {
        switch (m_link.ReceiveStep()) {
            case RECV_CLOSED:
                PortLostOnReceive(result);
                break;
            case RECV_GOOD:
                ReceiveGood(result);
                break;
            case RECV_BAD:
            case RECV_GARBLED:
            case RECV_TIMEOUT:
                GoOffline();
                result.logChanged = true;
                break;
            default:
                break;
        }
    }
    return result;
}

void CDebugSequencer::StepHandover(DebugStepResult& result) {
    // The main polling's frame is finished first; its reply is not ours to log.
    switch (m_link.m_handover.Step()) {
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

void CDebugSequencer::PortLostOnSend(DebugStepResult& result) {
    m_log.PrefixPortError();
    result.logChanged = true;
    // Closed before the message is shown, so ticks arriving while the box is
    // open find the link closed and do nothing.
    m_link.Close();
    m_link.m_bOpen = 0;
    result.portError = MSG_SEND_PORT_ERROR;
}

void CDebugSequencer::PortLostOnReceive(DebugStepResult& result) {
    m_link.Close();
    m_link.m_bOpen = 0;
    result.portError = MSG_RECV_PORT_ERROR;
}

void CDebugSequencer::SendIdle() {
    switch (m_link.m_nState) {
        case CMD_DEBUG_1:
            // A request's frame is built on the next tick, in its own state.
            if (m_link.m_nPending != 0) {
                m_link.m_nState = m_link.m_nPending;
                m_bOverrideRenewed = false;
            } else
                m_link.BuildFrame(CMD_DEBUG_1);
            break;
        case CMD_DEBUG_2:
            m_link.BuildFrame(CMD_DEBUG_2);
            break;
        case CMD_WRITE_ZERO:
        case CMD_WRITE_TRIM:
            m_link.m_nWait = 0;
            m_zeroSent = m_link.m_wZeroOffset;
            for (int i = 0; i < TRIM_POINTS; ++i) m_trimSent[static_cast<size_t>(i)] = m_link.m_awLoopTrim[i];
            m_link.BuildFrame(m_link.m_nState);
            break;
        case CMD_READ_ZERO:
        case CMD_READ_TRIM:
        case CMD_WRITE_OVERRIDE:
            m_link.BuildFrame(m_link.m_nState);
            break;
        default:
            m_link.m_nState = DEBUG_CYCLE_STATE;
            break;
    }
}

void CDebugSequencer::ReceiveGood(DebugStepResult& result) {
    // Offsets and trims cut short would show (and could be written back) as 0xFFFF:
    // such a reply fails like a bad one and the request is tried again.
    const int state = m_link.m_nState;
    if ((state == CMD_READ_ZERO + 1 && !m_link.ReplyComplete(CMD_READ_ZERO)) ||
        (state == CMD_READ_TRIM + 1 && !m_link.ReplyComplete(CMD_READ_TRIM))) {
        GoOffline();
        result.logChanged = true;
        return;
    }
    switch (state) {
        case CMD_DEBUG_1 + 1:
            m_link.DecodeReply(CMD_DEBUG_1);
            m_link.m_nState = CMD_DEBUG_2;
            break;
        case CMD_DEBUG_2 + 1:
            m_link.DecodeReply(CMD_DEBUG_2);
            AddLogLine();
            result.logChanged = true;
            m_link.m_nState = DEBUG_CYCLE_STATE;
            break;
        case CMD_WRITE_ZERO + 1:
            if (WaitAfterWrite(CMD_WRITE_ZERO)) {
                result.zeroOffsetWritten = ZeroOffsetWrite{m_zeroSent, m_zeroOnUnit};
                m_zeroOnUnit = m_zeroSent;
            }
            break;
        case CMD_WRITE_TRIM + 1:
            if (WaitAfterWrite(CMD_WRITE_TRIM)) result.trimWritten = m_trimSent;
            break;
        case CMD_READ_ZERO + 1:
            m_link.DecodeReply(CMD_READ_ZERO);
            m_zeroOnUnit = m_link.m_wZeroOffset;
            m_link.m_nState = DEBUG_CYCLE_STATE;
            FinishRequest();
            result.zeroOffsetRead = true;
            break;
        case CMD_READ_TRIM + 1:
            m_link.DecodeReply(CMD_READ_TRIM);
            m_link.m_nState = DEBUG_CYCLE_STATE;
            FinishRequest();
            result.trimsRead = true;
            break;
        case CMD_WRITE_OVERRIDE + 1:
            m_link.DecodeReply(CMD_WRITE_OVERRIDE);
            m_link.m_nState = DEBUG_CYCLE_STATE;
            FinishRequest();
            break;
        default:
            m_link.m_nState = DEBUG_CYCLE_STATE;
            break;
    }
}

bool CDebugSequencer::WaitAfterWrite(int type) {
    if (++m_link.m_nWait < DEBUG_WRITE_WAIT) return false;
    m_link.DecodeReply(type);
    m_link.m_nState = DEBUG_CYCLE_STATE;
    FinishRequest();
    return true;
}

void CDebugSequencer::FinishRequest() {
    if (!m_bOverrideRenewed) m_link.m_nPending = 0;
    m_bOverrideRenewed = false;
}

void CDebugSequencer::RequestOverride() {
    const int state = m_link.m_nState;
    const bool underWay = state >= CMD_WRITE_ZERO && state <= CMD_WRITE_OVERRIDE + 1 && m_link.m_nPending != 0;
    if (underWay) m_bOverrideRenewed = true;
    m_link.m_nPending = DEBUG_REQUEST_OVERRIDE;
}

void CDebugSequencer::AddLogLine() {
    const uint64_t now = m_clock();
    const uint64_t deltaMs = (now - m_ftLastLine) / 10000;
    m_ftLastLine = now;
    m_log.AddLine(FormatLogLine(deltaMs, m_link.m_live));
}

void CDebugSequencer::GoOffline() {
    m_log.AddOffline();
    m_link.m_nState = CMD_STATUS;
    m_link.m_bUnsynced = 1;
    m_link.DecodeReply(CMD_NONE);
}

void CDebugSequencer::RequestReadTrim() {
    if (m_link.m_nPending == 0) m_link.m_nPending = DEBUG_REQUEST_READ_TRIM;
}

void CDebugSequencer::RequestWriteTrim() {
    if (m_link.m_nPending == 0) m_link.m_nPending = DEBUG_REQUEST_WRITE_TRIM;
}

void CDebugSequencer::RequestReadZero() {
    if (m_link.m_nPending == 0) m_link.m_nPending = DEBUG_REQUEST_READ_ZERO;
}

void CDebugSequencer::RequestWriteZero(double degrees) {
    m_link.m_wZeroOffset = ZeroOffsetCount(degrees);
    if (m_link.m_nPending == 0) m_link.m_nPending = DEBUG_REQUEST_WRITE_ZERO;
}

void CDebugSequencer::OnTrimFocusIn(int point) {
    if (point < 0 || point >= TRIM_POINTS) return;
    m_link.m_live.override_word = DacOverrideWord(point);
    RequestOverride();
}

std::optional<std::string> CDebugSequencer::OnTrimFocusOut(int point, bool empty, double measuredMa) {
    if (point < 0 || point >= TRIM_POINTS) return std::nullopt;
    std::optional<std::string> text;
    if (!empty) {
        m_link.m_awLoopTrim[point] = TrimValue(point, measuredMa);
        text = TrimText(point);
    }
    m_link.m_live.override_word = OVERRIDE_OFF;
    RequestOverride();
    return text;
}

void CDebugSequencer::OnOverrideFocusOut(bool empty, double desiredMa) {
    m_link.m_live.override_word = CurrentOverrideWord(empty, desiredMa);
    RequestOverride();
}

std::string CDebugSequencer::TrimText(int point) const {
    if (point < 0 || point >= TRIM_POINTS) return std::string();
    return ::TrimText(m_link.m_awLoopTrim[point]);
}
