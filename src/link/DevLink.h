#pragma once
// The one connection to the unit: the port, the transmit and receive buffers
// and the frame in flight. What a reply says is decoded by its receiver
// (link/Replies.h); the link keeps none of the unit's values. Nothing here
// waits for the unit; every step returns at once with a small result code.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "link/FrameTypes.h"
#include "link/Frames.h"
#include "link/LinkObserver.h"
#include "link/SerialPort.h"

// What one SendStep did.
enum class SendResult {
    Closed = 0,   // no port, or it went away
    Wrapped = 3,  // the transmit index ran off the buffer's end and starts again
    Byte = 4,     // one character went out
    Done = 5,     // the frame is out; the buffer is empty again
    Idle = 6,     // nothing to send
};

// How ReceiveStep judged what has arrived.
enum class ReceiveResult {
    Closed = 0,
    Good = 1,
    Bad = 2,  // complete, with a bad status
    Garbled = 3,
    Wait = 4,  // not complete yet
    Timeout = 6,
};

// Good-reply ticks a sender holds the link after a write the unit stores.
constexpr int WAIT_AFTER_WRITE = 10;

constexpr int LINK_BUFFER_SIZE = 256;
constexpr int RX_READ_LIMIT = 64;  // characters taken per receive step
constexpr int DEFAULT_RX_TIMEOUT = 500;
constexpr int DEFAULT_BUS_ADDRESS = 0x20;
constexpr char LINK_INIT_STRING[] = "J0280";

class DevLink {
public:
    explicit DevLink(PortOpener& opener);
    DevLink(const DevLink&) = delete;
    DevLink& operator=(const DevLink&) = delete;

    // Opens and configures COMn and sends the line initialisation.
    // False with the reason in LastError().
    bool Open(ComNumber number);
    // True if it closed an open port. Buffers and records are kept.
    bool Close();
    // At most one character of the transmit buffer per call.
    SendResult SendStep();
    // Takes what has arrived (at most 64 characters) and judges the reply.
    ReceiveResult ReceiveStep();

    // Puts `frame` in the transmit buffer for SendStep to put on the line, and
    // keeps it as the frame in flight: what the next reply belongs to.
    void Send(const Frame& frame);
    // The frame last put in the transmit buffer (a default Frame before any).
    const Frame& LastFrame() const { return m_frame; }
    // The reply in the receive buffer, for its receiver to decode; the buffer
    // is empty afterwards, ready for the next reply.
    std::string TakeReply();
    // Empties the receive buffer: a reply whose data nobody needs.
    void ClearReply() { m_rx[0] = '\0'; }

    bool IsOpen() const { return m_open != 0; }
    // Why the last Open failed, for the caller's message.
    const std::string& LastError() const { return m_lastError; }
    // Null while closed.
    SerialPort* Port() const { return m_port.get(); }
    int BusAddress() const { return m_busAddress; }

    // The transmit buffer (empty when nothing is to be sent) and how much of it is out.
    const char* Tx() const { return m_tx; }
    int TxIndex() const { return m_txIndex; }
    // A frame in flight: built and at least partly sent.
    bool Sending() const { return m_tx[0] != '\0' && m_txIndex > 0; }
    // Forgets a frame not (completely) sent.
    void DropFrame();
    // Puts `frame` in the transmit buffer with `sent` characters out. At most
    // the buffer's size is taken; a frame that long is left unterminated.
    void SetTx(std::string_view frame, int sent = 0);
    // The receive buffer: what has arrived of the reply being collected.
    const char* Rx() const { return m_rx; }
    // Puts `text` in the receive buffer (cut to the buffer's 255 characters).
    void SetRx(std::string_view text);
    // Ticks spent collecting the reply, and the time-out in ticks.
    int RxTicks() const { return m_rxTicks; }
    void SetRxTicks(int ticks) { m_rxTicks = ticks; }
    int RxTimeout() const { return m_rxTimeout; }
    void SetRxTimeout(int ticks) { m_rxTimeout = ticks; }

    // Hears every frame sent, every reply judged and the port coming and going;
    // null when nobody listens. Not owned.
    void SetObserver(LinkObserver* observer) { m_observer = observer; }
    LinkObserver* Observer() const { return m_observer; }

private:
    // The line went away under us: forget the port so the caller reconnects.
    void DropPort();
    // Tells the observer; a judged reply only once, however often it is judged again.
    void Notify(LinkEvent kind, int command, std::string_view text);
    ReceiveResult NoteJudgement(ReceiveResult result);

    char m_rx[LINK_BUFFER_SIZE];
    char m_tx[LINK_BUFFER_SIZE];
    int m_open;
    int m_rxTimeout;
    int m_txIndex;
    int m_rxTicks;
    std::unique_ptr<SerialPort> m_port;  // null while closed
    int m_busAddress;
    std::string m_lastError;
    LinkObserver* m_observer = nullptr;
    // The frame last built: what the next reply belongs to. The trace's
    // command number of it (TRACE_CMD_NONE before any) and its page.
    Frame m_frame;
    int m_frameType = TRACE_CMD_NONE;
    int m_framePage = 0;

    // The reply now in m_rx has been reported; new characters make it another reply.
    bool m_replyTraced = false;

    PortOpener& m_opener;
};
