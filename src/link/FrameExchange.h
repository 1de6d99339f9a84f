#pragma once
// Sends one frame and collects its reply, one tick at a time: one character
// per tick, then the reply judged as it arrives. A frame the unit stores holds
// the link for WAIT_AFTER_WRITE good-reply ticks before its good reply counts.
// The exchange knows which half a tick belongs to: once a frame's end is out,
// its reply is awaited until it is judged. What is sent next is the owner's to
// choose. One exchange serves every driver of a link, so that a frame one
// driver started is finished by whoever steps the link next.

class DevLink;
struct Frame;

// What one exchange step did.
enum class ExchangeStep {
    Idle,      // nothing to send: the owner builds the next frame
    Sending,   // a character went out, or the frame's end (its reply is now awaited)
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
    FrameExchange(const FrameExchange&) = delete;
    FrameExchange& operator=(const FrameExchange&) = delete;

    // Puts `frame` on its way; a frame the unit stores starts its hold afresh.
    void Send(const Frame& frame);
    // One tick: the receive half while a reply is awaited, the transmit half otherwise.
    ExchangeStep Step();
    // The frame's end is out and its reply not yet judged (a write's hold included).
    bool AwaitingReply() const { return m_awaitingReply; }
    // A frame at least partly on the line whose reply is not yet judged.
    bool InFlight() const;
    // Good-reply ticks counted while a write holds the link.
    int HoldTicks() const { return m_holdTicks; }
    // Nothing in flight any more: a port opened anew, or the link changed hands.
    void Reset();
    // The last PortLost came while sending (else while collecting the reply).
    bool LostWhileSending() const { return m_lostWhileSending; }
    DevLink& Link() const { return m_link; }

private:
    ExchangeStep SendStep();
    ExchangeStep ReceiveStep();

    DevLink& m_link;
    bool m_awaitingReply = false;
    int m_holdTicks = 0;
    bool m_lostWhileSending = false;
};
