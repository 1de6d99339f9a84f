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
    // Writes the unit stores hold the link after their acknowledgement, as
    // their senders would, before anything else goes out.
    m_holds = m_link.LastFrame().holdsAfterReply;
    m_active = true;
    m_last = awaitingReply ? HandoverStep::Collecting : HandoverStep::Sending;
}

HandoverStep LinkHandover::Step() {
    if (!m_active) return HandoverStep::Free;
    if (IsSendState(m_link.State())) {
        switch (m_link.SendStep()) {
            case SendResult::Closed:
                m_active = false;
                m_link.SetState(m_firstState);
                m_last = HandoverStep::SendClosed;
                return m_last;
            case SendResult::Done:
                m_link.SetState(m_link.State() + 1);
                break;
            case SendResult::Idle:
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
        case ReceiveResult::Closed:
            m_active = false;
            m_link.SetState(m_firstState);
            m_last = HandoverStep::ReceiveClosed;
            return m_last;
        case ReceiveResult::Good:
            // The good reply stays in the buffer and is judged good again each tick.
            if (m_holds) m_link.SetWaitTicks(m_link.WaitTicks() + 1);
            if (m_holds && m_link.WaitTicks() < WAIT_AFTER_WRITE) {
                m_last = HandoverStep::Holding;
                return m_last;
            }
            if (m_requestInFlight != 0 && m_link.Pending() == m_requestInFlight) m_link.SetPending(0);
            m_link.ClearReply();
            Finish();
            m_last = HandoverStep::ReplyDropped;
            return m_last;
        case ReceiveResult::Bad:
        case ReceiveResult::Garbled:
        case ReceiveResult::Timeout:
            // As after any failed reply: the unit may not be where we think it is.
            m_link.SetUnsynced(true);
            m_link.ClearReply();
            Finish();
            m_last = HandoverStep::ReplyFailed;
            return m_last;
        default:
            m_last = HandoverStep::Collecting;
            return m_last;
    }
}

void LinkHandover::Finish() {
    m_active = false;
    m_link.SetState(m_firstState);
    m_link.SetWaitTicks(0);
    m_last = HandoverStep::Free;
}
