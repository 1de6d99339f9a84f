#include "session/TablePoller.h"
#include "link/Replies.h"

#include <cstdio>

#include "session/LinkTexts.h"
#include "session/UnitSequencer.h"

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

TablePoller::TablePoller(SharedLink& link, UnitCopy& unit)
    : m_link(link.Link()), m_exchange(link.Exchange()), m_handover(link.Handover()), m_unit(unit) {}

void TablePoller::Start() {
    m_released = false;
    m_handover.Begin();
}

void TablePoller::Release() {
    if (m_released) return;
    m_released = true;
    m_handover.Begin();
}

void TablePoller::PortLost(const char* message, TablePollResult& result) {
    // Closed before the message is shown, so ticks arriving while the box is
    // open find the link closed and do nothing.
    m_link.Close();
    result.portError = message;
}

TablePollResult TablePoller::Step() {
    TablePollResult result;
    if (m_released || !m_link.IsOpen()) return result;
    if (m_handover.Active()) {
        // The main polling's frame is finished first; its reply is not shown here.
        const HandoverStep step = m_handover.Step();
        if (step == HandoverStep::SendClosed) PortLost(MSG_SEND_PORT_ERROR, result);
        if (step == HandoverStep::ReceiveClosed) PortLost(MSG_RECV_PORT_ERROR, result);
        return result;
    }

    if (m_exchange.AwaitingReply()) {
        switch (m_exchange.Step()) {
            case ExchangeStep::PortLost:
                PortLost(MSG_RECV_PORT_ERROR, result);
                return result;
            case ExchangeStep::Good:
                // The poller sends nothing but status requests.
                DecodeStatus(m_link.TakeReply(), m_unit.live);
                m_unit.answering = true;
                ShowStatusReply();
                result.textsChanged = true;
                break;
            case ExchangeStep::Bad:
            case ExchangeStep::Garbled:
            case ExchangeStep::TimedOut:
                m_status = TEXT_OFFLINE;
                m_pointerPos.clear();
                m_unit.answering = false;
                result.textsChanged = true;
                m_link.ClearReply();
                break;
            default:
                break;
        }
    }

    if (!m_exchange.AwaitingReply()) {
        switch (m_exchange.Step()) {
            case ExchangeStep::PortLost:
                PortLost(MSG_SEND_PORT_ERROR, result);
                break;
            case ExchangeStep::Idle:
                m_exchange.Send(EncodeStatus(m_link.BusAddress()));
                break;
            default:
                break;
        }
    }
    return result;
}

void TablePoller::ShowStatusReply() {
    const LiveData& live = m_unit.live;
    // A negative position is shown as an error; otherwise it is in tenths, so 1234 reads "123.4".
    if (live.pos_L >= 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", live.pos_L * 0.1);
        m_pointerPos = text;
    } else {
        m_pointerPos = TEXT_ERROR;
    }
    m_status = TableStatusText(live.status);
}
