/*
 * Lets the frame in flight run to its end before another driver takes the link. Begin decides
 * whether there is anything to wait for; if so, repeated calls of Step advance the shared exchange
 * and translate its result into a HandoverStep until the reply is dropped, has failed or the port
 * is lost.
 */
#include "session/LinkHandover.h"

#include "link/DevLink.h"

void LinkHandover::Begin(LinkRequest requestInFlight) {
    // Counted even when the link is free at once, since drivers compare this number to know that
    // they must start again.
    ++m_turns;
    m_requestInFlight = requestInFlight;
    DevLink& link = m_exchange.Link();
    const bool awaitingReply = m_exchange.AwaitingReply();
    if (!link.IsOpen() || !m_exchange.InFlight()) {
        // Nothing of it reached the unit: a frame only built is dropped.
        link.DropFrame();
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
            m_exchange.Reset();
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
            // Begun with ReadZero while the slot now holds WritePages, the slot is left alone.
            if (m_requestInFlight != LinkRequest::None && m_schedule.request == m_requestInFlight)
                m_schedule.request = LinkRequest::None;
            m_exchange.Link().ClearReply();
            Finish();
            // Must follow Finish, which sets m_last to Free and would hide how the reply ended.
            m_last = HandoverStep::ReplyDropped;
            return m_last;
        case ExchangeStep::Bad:
        case ExchangeStep::Garbled:
        case ExchangeStep::TimedOut:
            // As after any failed reply: the unit may not be where we think it is.
            m_schedule.unsynced = true;
            m_exchange.Link().ClearReply();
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
    m_exchange.Reset();
    m_last = HandoverStep::Free;
}
