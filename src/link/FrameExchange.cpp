#include "link/FrameExchange.h"

#include "link/DevLink.h"

void FrameExchange::Send(const Frame& frame) {
    if (frame.holdsAfterReply) m_holdTicks = 0;
    m_link.Send(frame);
}

ExchangeStep FrameExchange::Step() { return m_awaitingReply ? ReceiveStep() : SendStep(); }

bool FrameExchange::InFlight() const { return m_awaitingReply || m_link.Sending(); }

void FrameExchange::Reset() {
    m_awaitingReply = false;
    m_holdTicks = 0;
}

ExchangeStep FrameExchange::SendStep() {
    switch (m_link.SendStep()) {
        case SendResult::Closed:
            m_lostWhileSending = true;
            return ExchangeStep::PortLost;
        case SendResult::Done:
            m_awaitingReply = true;
            return ExchangeStep::Sending;
        case SendResult::Idle:
            return ExchangeStep::Idle;
        default:
            return ExchangeStep::Sending;
    }
}

ExchangeStep FrameExchange::ReceiveStep() {
    const ReceiveResult result = m_link.ReceiveStep();
    switch (result) {
        case ReceiveResult::Closed:
            m_lostWhileSending = false;
            m_awaitingReply = false;
            return ExchangeStep::PortLost;
        case ReceiveResult::Wait:
            return ExchangeStep::Waiting;
        case ReceiveResult::Good:
            if (m_link.LastFrame().holdsAfterReply) {
                // The good reply stays in the buffer and is judged good again each tick.
                ++m_holdTicks;
                if (m_holdTicks < WAIT_AFTER_WRITE) return ExchangeStep::Holding;
            }
            break;
        default:
            break;
    }
    m_awaitingReply = false;
    switch (result) {
        case ReceiveResult::Good:
            return ExchangeStep::Good;
        case ReceiveResult::Bad:
            return ExchangeStep::Bad;
        case ReceiveResult::Garbled:
            return ExchangeStep::Garbled;
        default:
            return ExchangeStep::TimedOut;
    }
}
