#pragma once
// The link changes hands between the main polling and a window's own polling
// (table, debug) only at a frame boundary. The unit must never get a partial
// frame, and no sequence may decode a reply it did not ask for: a frame
// already started is sent to its end, its reply is collected or timed out as
// usual and then thrown away, and only then does the new owner take the link
// up at its first state. A frame built but not yet started is dropped.

#include "link/FrameExchange.h"
#include "session/LinkSchedule.h"

// What one handover step did.
enum class HandoverStep {
    Free,           // nothing (more) in flight: the new owner starts at its first state
    Sending,        // the frame in flight went on (a character, or its end)
    Collecting,     // its reply is not complete yet
    Holding,        // a write's good reply holds the link its ticks, as its sender would
    ReplyDropped,   // the reply was good and is thrown away; the link is free
    ReplyFailed,    // bad, garbled or timed out: thrown away, link unsynchronised; free
    SendClosed,     // the port went away while sending ("COM port error")
    ReceiveClosed,  // the port went away while collecting ("COM Port Error")
};

class LinkHandover {
public:
    // `exchange` is the one every driver of the link sends through.
    LinkHandover(FrameExchange& exchange, LinkSchedule& schedule) : m_exchange(exchange), m_schedule(schedule) {}

    // The link changes hands. With nothing started on the wire it is free at
    // once and no step is needed. `requestInFlight` names the request the frame
    // in flight serves, if any: its good reply frees the request slot while it
    // still holds that request (a newer one stays for the new owner).
    void Begin(LinkRequest requestInFlight = LinkRequest::None);
    // One tick while Active(); Free otherwise.
    HandoverStep Step();
    bool Active() const { return m_active; }
    // What the last Begin or Step ended with, for the owner and for tests.
    HandoverStep Last() const { return m_last; }
    // How often the link has changed hands: a driver that sees it changed
    // since it last stepped starts again at its first state.
    int Turns() const { return m_turns; }
    // Forget the handover without touching the line: a port opened anew has
    // nothing in flight.
    void Cancel() { m_active = false; }

private:
    // The frame and its reply are over: the link is free for the new owner.
    void Finish();

    // Finishes the frame in flight; writes the unit stores hold the link after
    // their acknowledgement, as their senders would, before anything else goes out.
    FrameExchange& m_exchange;
    LinkSchedule& m_schedule;
    bool m_active = false;
    LinkRequest m_requestInFlight = LinkRequest::None;
    int m_turns = 0;
    HandoverStep m_last = HandoverStep::Free;
};
