#include "link/LinkHandover.h"

#include "link/DevLink.h"

void LinkHandover::Begin(int firstState, int requestInFlight) {
    m_firstState = firstState;
    m_requestInFlight = requestInFlight;
    const bool awaitingReply = !IsSendState(m_link.State());
    const bool sending = m_link.Sending();
    if (!m_link.IsOpen() || !(awaitingReply || sending)) {
        // Nothing of it reached the unit: a frame only built is dropped.
        m_link.DropFrame();
        Finish();
        return;
    }
    m_active = true;
    m_last = awaitingReply ? HandoverStep::Collecting : HandoverStep::Sending;
}

HandoverStep LinkHandover::Step() {
    if (!m_active) return HandoverStep::Free;
    switch (m_exchange.Step()) {
        case ExchangeStep::PortLost:
            m_active = false;
            m_link.SetState(m_firstState);
            m_last = m_exchange.LostWhileSending() ? HandoverStep::SendClosed : HandoverStep::ReceiveClosed;
            return m_last;
        case ExchangeStep::Idle:
            // Nothing left to send and no reply awaited.
            Finish();
            return m_last;
        case ExchangeStep::Sending:
            m_last = HandoverStep::Sending;
            return m_last;
        case ExchangeStep::Holding:
            m_last = HandoverStep::Holding;
            return m_last;
        case ExchangeStep::Good:
            if (m_requestInFlight != 0 && m_link.Pending() == m_requestInFlight) m_link.SetPending(0);
            m_link.ClearReply();
            Finish();
            m_last = HandoverStep::ReplyDropped;
            return m_last;
        case ExchangeStep::Bad:
        case ExchangeStep::Garbled:
        case ExchangeStep::TimedOut:
            // As after any failed reply: the unit may not be where we think it is.
            m_link.SetUnsynced(true);
            m_link.ClearReply();
            Finish();
            m_last = HandoverStep::ReplyFailed;
            return m_last;
        case ExchangeStep::Waiting:
            break;
    }
    m_last = HandoverStep::Collecting;
    return m_last;
}

void LinkHandover::Finish() {
    m_active = false;
    m_link.SetState(m_firstState);
    m_link.SetWaitTicks(0);
    m_last = HandoverStep::Free;
}
