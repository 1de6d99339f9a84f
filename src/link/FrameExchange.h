#pragma once
// Sends one frame and collects its reply, one tick at a time: one character
// per tick, then the reply judged as it arrives. A frame the unit stores holds
// the link for WAIT_AFTER_WRITE good-reply ticks before its good reply counts.
// The link's state says which half a tick belongs to (see FrameStates.h): a
// transmit state sends, its reply state collects. The state after the reply
// is the owner's to choose.

class DevLink;
struct Frame;

// What one exchange step did.
enum class ExchangeStep {
    Idle,      // nothing to send: the owner builds the next frame
    Sending,   // a character went out, or the frame's end (the link now awaits its reply)
    Waiting,   // the reply is not complete yet
    Good,      // a good reply, in the receive buffer; a write's hold is over
    Bad,       // complete, with a bad status
    Garbled,   // no reply the unit could have meant
    TimedOut,  // nothing complete in time
    Holding,   // a write's good reply holds the link another tick
    PortLost,  // the port went away; LostWhileSending() says in which half
};

class FrameExchange {
public:
    explicit FrameExchange(DevLink& link) : m_link(link) {}

    // Puts `frame` on its way; a frame the unit stores starts its hold afresh.
    void Send(const Frame& frame);
    // One tick: the transmit half in a transmit state, the receive half otherwise.
    ExchangeStep Step();
    // The last PortLost came while sending (else while collecting the reply).
    bool LostWhileSending() const { return m_lostWhileSending; }

private:
    ExchangeStep SendStep();
    ExchangeStep ReceiveStep();

    DevLink& m_link;
    bool m_lostWhileSending = false;
};
