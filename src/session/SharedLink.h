#pragma once
// The one link to the unit as every driver of it shares it (the main
// sequencer, the Debug window's, the table's poller): the transport, the one
// exchange that sends its frames and collects their replies, what is asked of
// it next, and the handover between its drivers.

#include "link/DevLink.h"
#include "link/FrameExchange.h"
#include "session/LinkHandover.h"
#include "session/LinkSchedule.h"

class SharedLink {
public:
    explicit SharedLink(PortOpener& opener) : m_link(opener) {}
    SharedLink(const SharedLink&) = delete;
    SharedLink& operator=(const SharedLink&) = delete;

    DevLink& Link() { return m_link; }
    const DevLink& Link() const { return m_link; }
    FrameExchange& Exchange() { return m_exchange; }
    const FrameExchange& Exchange() const { return m_exchange; }
    LinkSchedule& Schedule() { return m_schedule; }
    const LinkSchedule& Schedule() const { return m_schedule; }
    LinkHandover& Handover() { return m_handover; }
    const LinkHandover& Handover() const { return m_handover; }

private:
    DevLink m_link;
    FrameExchange m_exchange{m_link};
    LinkSchedule m_schedule;
    LinkHandover m_handover{m_exchange, m_schedule};
};
