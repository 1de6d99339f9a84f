#include "link/FrameExchange.h"

#include "link/DevLink.h"

void FrameExchange::Send(const Frame& frame) {
    if (frame.holdsAfterReply) m_link.SetWaitTicks(0);
    m_link.Send(frame);
}

ExchangeStep FrameExchange::Step() { return IsSendState(m_link.State()) ? SendStep() : ReceiveStep(); }

ExchangeStep FrameExchange::SendStep() {
    switch (m_link.SendStep()) {
        case SendResult::Closed:
            m_lostWhileSending = true;
            return ExchangeStep::PortLost;
        case SendResult::Done:
            m_link.SetState(ReplyStateOf(m_link.State()));
            return ExchangeStep::Sending;
        case SendResult::Idle:
            return ExchangeStep::Idle;
        default:
            return ExchangeStep::Sending;
    }
}

ExchangeStep FrameExchange::ReceiveStep() {
    switch (m_link.ReceiveStep()) {
        case ReceiveResult::Closed:
            m_lostWhileSending = false;
            return ExchangeStep::PortLost;
        case ReceiveResult::Good:
            if (!m_link.LastFrame().holdsAfterReply) return ExchangeStep::Good;
            // The good reply stays in the buffer and is judged good again each tick.
            m_link.SetWaitTicks(m_link.WaitTicks() + 1);
            return m_link.WaitTicks() < WAIT_AFTER_WRITE ? ExchangeStep::Holding : ExchangeStep::Good;
        case ReceiveResult::Bad:
            return ExchangeStep::Bad;
        case ReceiveResult::Garbled:
            return ExchangeStep::Garbled;
        case ReceiveResult::Timeout:
            return ExchangeStep::TimedOut;
        default:
            return ExchangeStep::Waiting;
    }
}
