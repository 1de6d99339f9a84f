#include "link/DevLink.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "link/HexText.h"
#include "link/Replies.h"

DevLink::DevLink(PortOpener& opener)
    : m_rx{},
      m_tx{},
      m_open(0),
      m_rxTimeout(DEFAULT_RX_TIMEOUT),
      m_txIndex(0),
      m_rxTicks(0),
      m_port(),
      m_busAddress(DEFAULT_BUS_ADDRESS),
      m_opener(opener) {}

bool DevLink::Open(ComNumber number) {
    // A second Open without Close would otherwise keep the old device locked.
    m_port.reset();
    m_open = 0;
    m_lastError.clear();
    std::string error;
    std::unique_ptr<SerialPort> port = m_opener.Open(number, &error);
    if (!port) {
        m_lastError = error.empty() ? "the port could not be opened" : error;
        Notify(LinkEvent::OpenFailed, TRACE_CMD_NONE, m_lastError);
        return false;
    }
    m_port = std::move(port);
    m_open = 1;
    Notify(LinkEvent::PortOpened, TRACE_CMD_NONE, std::string_view());
    // The initialisation goes out directly; the transmit buffer starts empty.
    m_tx[0] = '\0';
    m_txIndex = 0;
    m_port->Write(reinterpret_cast<const uint8_t*>(LINK_INIT_STRING), static_cast<int>(sizeof LINK_INIT_STRING - 1));
    Notify(LinkEvent::Sent, TRACE_CMD_INIT, LINK_INIT_STRING);
    return true;
}

bool DevLink::Close() {
    if (!m_open || !m_port) return false;
    m_port.reset();
    m_open = 0;
    Notify(LinkEvent::PortClosed, TRACE_CMD_NONE, std::string_view());
    return true;
}

void DevLink::DropFrame() {
    m_tx[0] = '\0';
    m_txIndex = 0;
}

void DevLink::SetTx(std::string_view frame, int sent) {
    const std::size_t n = frame.size() < sizeof m_tx ? frame.size() : sizeof m_tx;
    std::memcpy(m_tx, frame.data(), n);
    if (n < sizeof m_tx) m_tx[n] = '\0';
    m_txIndex = sent;
}

void DevLink::SetRx(std::string_view text) {
    const std::size_t n = text.size() < sizeof m_rx - 1 ? text.size() : sizeof m_rx - 1;
    std::memcpy(m_rx, text.data(), n);
    m_rx[n] = '\0';
}

void DevLink::DropPort() {
    m_port.reset();
    m_open = 0;
    Notify(LinkEvent::LineLost, m_frameType, std::string_view());
}

void DevLink::Notify(LinkEvent kind, int command, std::string_view text) {
    if (m_observer == nullptr) return;
    m_observer->OnLinkEvent(LinkTraceEvent{kind, command, m_framePage, text});
}

ReceiveResult DevLink::NoteJudgement(ReceiveResult result) {
    if (m_observer == nullptr) return result;
    const std::string_view text(m_rx, strnlen(m_rx, LINK_BUFFER_SIZE - 1));
    if (result == ReceiveResult::Timeout) {
        Notify(LinkEvent::TimeOut, m_frameType, text);
        return result;
    }
    // A reply left in the buffer (the wait after a write) is judged on every
    // step; it is still one reply.
    if (m_replyTraced) return result;
    m_replyTraced = true;
    LinkEvent kind = LinkEvent::Garbled;
    if (result == ReceiveResult::Good)
        kind = ReplyComplete(static_cast<FrameType>(m_frameType), text) ? LinkEvent::Good : LinkEvent::CutShort;
    if (result == ReceiveResult::Bad) kind = LinkEvent::BadStatus;
    Notify(kind, m_frameType, text);
    return result;
}

SendResult DevLink::SendStep() {
    if (!m_port) return SendResult::Closed;
    if (!m_port->IsUsable()) {
        DropPort();
        return SendResult::Closed;
    }
    if (m_tx[0] == '\0') return SendResult::Idle;
    char c = m_tx[m_txIndex];
    if (c == '\0') {
        m_tx[0] = '\0';
        m_txIndex = 0;
        return SendResult::Done;
    }
    uint8_t byte = static_cast<uint8_t>(c);
    if (m_port->Write(&byte, 1) < 0) {
        DropPort();
        return SendResult::Closed;
    }
    ++m_txIndex;
    // The frame is out when its last character is handed to the port: a unit
    // that hangs up on it has still received it.
    if (m_txIndex < LINK_BUFFER_SIZE && m_tx[m_txIndex] == '\0')
        Notify(LinkEvent::Sent, m_frameType, std::string_view(m_tx, static_cast<size_t>(m_txIndex)));
    if (m_txIndex >= LINK_BUFFER_SIZE) {
        m_txIndex = 0;
        return SendResult::Wrapped;
    }
    return SendResult::Byte;
}

ReceiveResult DevLink::ReceiveStep() {
    ++m_rxTicks;
    if (!m_port) return ReceiveResult::Closed;
    if (!m_port->IsUsable()) {
        DropPort();
        return ReceiveResult::Closed;
    }

    // Never past the buffer's 255 characters; what does not fit stays queued.
    int length = static_cast<int>(strnlen(m_rx, LINK_BUFFER_SIZE - 1));
    int taken = 0;
    uint8_t chunk[RX_READ_LIMIT];
    while (taken < RX_READ_LIMIT && length < LINK_BUFFER_SIZE - 1) {
        int room = LINK_BUFFER_SIZE - 1 - length;
        int want = RX_READ_LIMIT - taken < room ? RX_READ_LIMIT - taken : room;
        int got = m_port->Read(chunk, want);
        if (got < 0) {
            DropPort();
            return ReceiveResult::Closed;
        }
        if (got == 0) break;
        for (int i = 0; i < got; ++i) {
            if (chunk[i] != 0) m_rx[length++] = static_cast<char>(chunk[i]);
        }
        taken += got;
        if (got < want) break;
    }
    if (taken > 0) m_replyTraced = false;
    m_rx[length] = '\0';
    bool full = length >= LINK_BUFFER_SIZE - 1;

    if (taken >= RX_READ_LIMIT && !full) return ReceiveResult::Wait;

    // At or past the limit: a step skipped by a 64-character read must not
    // postpone the time-out for ever.
    if (m_rxTicks >= m_rxTimeout) {
        m_rxTicks = 0;
        return NoteJudgement(ReceiveResult::Timeout);
    }

    int feeds = 0;
    int first = -1;
    for (int i = 0; i < length; ++i) {
        if (m_rx[i] == '\n') {
            if (first < 0) first = i;
            ++feeds;
        }
    }
    if (feeds < 2) {
        if (full) {
            // A full buffer without a complete reply can never become one.
            m_rxTicks = 0;
            return NoteJudgement(ReceiveResult::Garbled);
        }
        return ReceiveResult::Wait;
    }
    m_rxTicks = 0;
    if (feeds > 2) return NoteJudgement(ReceiveResult::Garbled);

    auto at = [&](int i, char c) { return i >= 0 && i < length && m_rx[i] == c; };
    bool good = (at(first + 1, '1') && at(first + 2, '9')) ||
                (at(first + 1, '1') && at(first + 2, '8') && at(first - 2, '1') && at(first - 1, '8'));
    return NoteJudgement(good ? ReceiveResult::Good : ReceiveResult::Bad);
}

void DevLink::Send(const Frame& frame) {
    // The transmit index is left where it is, as the frame's sender finds it.
    const std::size_t n = frame.text.size() < sizeof m_tx - 1 ? frame.text.size() : sizeof m_tx - 1;
    std::memcpy(m_tx, frame.text.data(), n);
    m_tx[n] = '\0';
    m_frame = frame;
    m_frameType = static_cast<int>(frame.type);
    m_framePage = frame.page;
}

std::string DevLink::TakeReply() {
    std::string reply(m_rx, strnlen(m_rx, LINK_BUFFER_SIZE - 1));
    m_rx[0] = '\0';
    return reply;
}
