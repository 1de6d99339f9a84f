#include "link/LinkHandover.h"

#include "link/DevLink.h"

namespace {

// Every sequence numbers a transmit state by the command type it sends and
// waits for the reply one state above, so the state tells the frame in flight.
// These writes are stored by the unit: their senders hold the link after the
// acknowledgement before anything else goes out.
bool HoldsAfterReply(int state) {
    const int type = state - state % 2;
    return type == CMD_WRITE_ZERO || type == CMD_WRITE_TRIM ||
           (type >= CMD_WRITE_PAGE && type < CMD_WRITE_PAGE + 2 * (LAST_PAGE - FIRST_PAGE + 1));
}

}  // namespace

void LinkHandover::Begin(int firstState, int requestInFlight) {
    m_nFirstState = firstState;
    m_nRequestInFlight = requestInFlight;
    const bool awaitingReply = m_link.m_nState % 2 != 0;
    const bool sending = m_link.m_tx[0] != '\0' && m_link.m_nTxIndex > 0;
    if (!m_link.m_bOpen || !(awaitingReply || sending)) {
        // Nothing of it reached the unit: a frame only built is dropped.
        m_link.m_tx[0] = '\0';
        m_link.m_nTxIndex = 0;
        Finish();
        return;
    }
    m_bHolds = HoldsAfterReply(m_link.m_nState);
    m_bActive = true;
    m_last = awaitingReply ? HandoverStep::Collecting : HandoverStep::Sending;
}

HandoverStep LinkHandover::Step() {
    if (!m_bActive) return HandoverStep::Free;
    if (m_link.m_nState % 2 == 0) {
        switch (m_link.SendStep()) {
            case SEND_CLOSED:
                m_bActive = false;
                m_link.m_nState = m_nFirstState;
                m_last = HandoverStep::SendClosed;
                return m_last;
            case SEND_DONE:
                ++m_link.m_nState;
                break;
            case SEND_IDLE:
                // Nothing left to send and no reply awaited.
                Finish();
                return m_last;
            default:
                break;
        }
        m_last = HandoverStep::Sending;
        return m_last;
    }

    switch (m_link.ReceiveStep()) {
        case RECV_CLOSED:
            m_bActive = false;
            m_link.m_nState = m_nFirstState;
            m_last = HandoverStep::ReceiveClosed;
            return m_last;
        case RECV_GOOD:
            // The good reply stays in the buffer and is judged good again each tick.
            if (m_bHolds && ++m_link.m_nWait < WAIT_AFTER_WRITE) {
                m_last = HandoverStep::Holding;
                return m_last;
            }
            if (m_nRequestInFlight != 0 && m_link.m_nPending == m_nRequestInFlight) m_link.m_nPending = 0;
            m_link.DecodeReply(CMD_NONE);
            Finish();
            m_last = HandoverStep::ReplyDropped;
            return m_last;
        case RECV_BAD:
        case RECV_GARBLED:
        case RECV_TIMEOUT:
            // As after any failed reply: the unit may not be where we think it is.
            m_link.m_bUnsynced = 1;
            m_link.DecodeReply(CMD_NONE);
            Finish();
            m_last = HandoverStep::ReplyFailed;
            return m_last;
        default:
            m_last = HandoverStep::Collecting;
            return m_last;
    }
}

void LinkHandover::Finish() {
    m_bActive = false;
    m_link.m_nState = m_nFirstState;
    m_link.m_nWait = 0;
    m_last = HandoverStep::Free;
}
