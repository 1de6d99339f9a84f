#include "link/DevLink.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "link/HexText.h"
#include "model/Angles.h"

namespace {

// Positions in the status reply count 180.0 deg away from ours; 0xFFFF stays.
uint16_t Unshift(int raw) {
    uint16_t v = static_cast<uint16_t>(raw);
    return v == NO_POSITION ? v : AngleDiff(1800, v);
}

}  // namespace

DevLink::DevLink(PortOpener& opener)
    : m_rx{},
      m_tx{},
      m_open(0),
      m_rxTimeout(DEFAULT_RX_TIMEOUT),
      m_txIndex(0),
      m_rxTicks(0),
      m_port(),
      m_live{},
      m_params{},
      m_zeroOffset(0),
      m_loopTrim{},
      m_busAddress(DEFAULT_BUS_ADDRESS),
      m_pending(0),
      m_unsynced(0),
      m_wait(0),
      m_image{},
      m_state(0),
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
        kind = ReplyComplete(static_cast<FrameType>(m_frameType)) ? LinkEvent::Good : LinkEvent::CutShort;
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

bool DevLink::ReplyComplete(FrameType type) const {
    int bytes = 0;
    switch (type) {
        case FrameType::Status:
            bytes = 7;
            break;
        case FrameType::Ident:
            bytes = 4;
            break;
        case FrameType::Debug1:
        case FrameType::Debug2:
        case FrameType::ReadPage:
            bytes = 16;
            break;
        case FrameType::ReadZero:
            bytes = 2;
            break;
        case FrameType::ReadTrim:
            bytes = 10;
            break;
        default:
            return true;
    }
    int dataEnd = 0;
    while (dataEnd < LINK_BUFFER_SIZE - 1 && m_rx[dataEnd] != '\0' && m_rx[dataEnd] != '\n') ++dataEnd;
    return dataEnd >= 3 + 2 * bytes;
}

void DevLink::DecodeReply(FrameType type, int page) {
    // A field is taken only when all its characters stand before the first line
    // feed; a reply cut short leaves the missing fields at their not-available
    // value instead of reading the status line or an older reply.
    int dataEnd = 0;
    while (dataEnd < LINK_BUFFER_SIZE - 1 && m_rx[dataEnd] != '\0' && m_rx[dataEnd] != '\n') ++dataEnd;
    auto field = [&](int start, int len) -> int {
        char text[LINK_BUFFER_SIZE];
        if (start + len > dataEnd) return -1;
        if (!Extract(m_rx, start, len, text)) return -1;
        return ParseHex(text);
    };
    auto u8 = [](int v) { return static_cast<uint8_t>(v & 0xFF); };
    auto u16 = [](int v) { return static_cast<uint16_t>(v & 0xFFFF); };

    switch (type) {
        case FrameType::Status:
            m_live.status = u8(field(3, 2));
            m_live.pos_L = static_cast<int16_t>(Unshift(field(5, 4)));
            m_live.pos_F = static_cast<int16_t>(Unshift(field(9, 4)));
            m_live.out_C = u16(field(13, 4));
            break;
        case FrameType::Ident:
            m_live.device_type = u8(field(3, 2));
            m_live.fw_version[0] = u8(field(5, 2));
            m_live.fw_version[1] = u8(field(7, 2));
            m_live.fw_version[2] = u8(field(9, 2));
            break;
        case FrameType::Debug1:
            m_live.status = u8(field(3, 2));
            m_live.pos_L = static_cast<int16_t>(u16(field(5, 4)));
            m_live.pos_F = static_cast<int16_t>(u16(field(9, 4)));
            m_live.out_C = u16(field(13, 4));
            m_live.val_n = u16(field(19, 4));
            m_live.val_a = u16(field(23, 4));
            m_live.val_A = u16(field(27, 4));
            m_live.val_b = u16(field(31, 4));
            break;
        case FrameType::Debug2:
            m_live.val_B = u16(field(3, 4));
            m_live.val_s = static_cast<int16_t>(u16(field(7, 4)));
            m_live.val_c = static_cast<int16_t>(u16(field(11, 4)));
            m_live.val_M = u16(field(15, 4));
            m_live.val_g = u8(field(23, 2));
            m_live.val_D = u16(field(25, 4));
            break;
        case FrameType::ReadZero:
            m_zeroOffset = u16(field(3, 4));
            break;
        case FrameType::ReadTrim:
            for (int i = 0; i < 5; ++i) m_loopTrim[i] = u16(field(3 + 4 * i, 4));
            break;
        case FrameType::ReadPage:
            for (int i = 0; i < PAGE_SIZE; ++i) {
                m_image[static_cast<std::size_t>((page & 0x0F) * PAGE_SIZE + i)] = u8(field(3 + 2 * i, 2));
            }
            break;
        default:
            break;
    }
    m_rx[0] = '\0';
}
