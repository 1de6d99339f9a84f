#pragma once
// The link changes hands between the main window's polling and a window's own
// polling (table, debug) only at a frame boundary. The unit must never get a
// partial frame, and no sequence may decode a reply it did not ask for: a frame
// already started is sent to its end, its reply is collected or timed out as
// usual and then thrown away, and only then does the new owner take the link
// up at its first state. A frame built but not yet started is dropped.

#include "link/FrameExchange.h"

class DevLink;

// What one handover step did.
enum class HandoverStep {
    Free,           // nothing (more) in flight: the link is at the new owner's first state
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
    explicit LinkHandover(DevLink& link) : m_link(link), m_exchange(link) {}

    // The link changes hands; the new owner starts at `firstState`. With
    // nothing started on the wire the state is set at once and no step is
    // needed. `requestInFlight` names the request the frame in flight serves,
    // if any: its good reply frees the request slot while it still holds that
    // request (a newer one stays for the new owner).
    void Begin(int firstState, int requestInFlight = 0);
    // One tick while Active(); Free otherwise.
    HandoverStep Step();
    bool Active() const { return m_active; }
    // What the last Begin or Step ended with, for the owner and for tests.
    HandoverStep Last() const { return m_last; }
    // Forget the handover without touching the line: a port opened anew has
    // nothing in flight.
    void Cancel() { m_active = false; }

private:
    // The frame and its reply are over: the link is at the new owner's first state.
    void Finish();

    DevLink& m_link;
    // Finishes the frame in flight; writes the unit stores hold the link after
    // their acknowledgement, as their senders would, before anything else goes out.
    FrameExchange m_exchange;
    bool m_active = false;
    int m_firstState = 0;
    int m_requestInFlight = 0;
    HandoverStep m_last = HandoverStep::Free;
};
