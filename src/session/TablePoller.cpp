#include "session/TablePoller.h"

#include <cstdio>

#include "session/LinkTexts.h"
#include "session/MainSequencer.h"

const char* TableStatusText(uint8_t status) {
    switch (status) {
        case STATUS_ONLINE:
            return TEXT_ONLINE;
        case STATUS_BUSY:
            return TEXT_BUSY;
        case STATUS_SERVICE:
            return TEXT_CALIBRATING;
        default:
            return TEXT_ERROR;
    }
}

CTablePoller::CTablePoller(CDevLink& link) : m_link(link) {}

void CTablePoller::Start() {
    m_bReleased = false;
    m_link.m_handover.Begin(CMD_STATUS);
}

void CTablePoller::Release() {
    if (m_bReleased) return;
    m_bReleased = true;
    m_link.m_handover.Begin(STATE_IDLE);
}

void CTablePoller::PortLost(const char* message, TablePollResult& result) {
    // Closed before the message is shown, so ticks arriving while the box is
    // open find the link closed and do nothing.
    m_link.Close();
    m_link.m_bOpen = 0;
    result.portError = message;
}

TablePollResult CTablePoller::Step() {
    TablePollResult result;
    if (m_bReleased || !m_link.m_bOpen) return result;
    if (m_link.m_handover.Active()) {
        // The main polling's frame is finished first; its reply is not shown here.
        const HandoverStep step = m_link.m_handover.Step();
        if (step == HandoverStep::SendClosed) PortLost(MSG_SEND_PORT_ERROR, result);
        if (step == HandoverStep::ReceiveClosed) PortLost(MSG_RECV_PORT_ERROR, result);
        return result;
    }

    if (m_link.m_nState % 2 != 0) {
        switch (m_link.ReceiveStep()) {
            case RECV_CLOSED:
                PortLost(MSG_RECV_PORT_ERROR, result);
                return result;
            case RECV_GOOD:
                if (m_link.m_nState == CMD_STATUS + 1) {
                    m_link.DecodeReply(CMD_STATUS);
                    ShowStatusReply();
                    result.textsChanged = true;
                }
                m_link.m_nState = CMD_STATUS;
                break;
            case RECV_BAD:
            case RECV_GARBLED:
            case RECV_TIMEOUT:
                m_strStatus = TEXT_OFFLINE;
                m_strPointerPos.clear();
                result.textsChanged = true;
                m_link.m_nState = CMD_STATUS;
                m_link.DecodeReply(CMD_NONE);
                break;
            default:
                break;
        }
    }

    if (m_link.m_nState % 2 == 0) {
        switch (m_link.SendStep()) {
            case SEND_CLOSED:
                PortLost(MSG_SEND_PORT_ERROR, result);
                break;
            case SEND_DONE:
                ++m_link.m_nState;
                break;
            case SEND_IDLE:
                if (m_link.m_nState != CMD_STATUS)
                    m_link.m_nState = CMD_STATUS;
                else
                    m_link.BuildFrame(CMD_STATUS);
                break;
            default:
                break;
        }
    }
    return result;
}

void CTablePoller::ShowStatusReply() {
    const LiveData& live = m_link.m_live;
    if (live.pos_L >= 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", live.pos_L * 0.1);
        m_strPointerPos = text;
    } else {
        m_strPointerPos = TEXT_ERROR;
    }
    m_strStatus = TableStatusText(live.status);
}
