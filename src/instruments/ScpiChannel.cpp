#include "instruments/ScpiChannel.h"

void ScpiChannel::DropUnasked() {
    uint8_t buffer[256];
    for (int round = 0; round < 64; ++round) {
        const int n = m_port.Read(buffer, static_cast<int>(sizeof buffer));
        if (n <= 0) break;
    }
}

ChannelState ScpiChannel::Send(const std::string& command, bool expectsReply, int64_t nowMs) {
    m_command = command;
    m_partial.clear();
    m_reply.clear();
    if (!m_port.IsUsable()) return m_state = ChannelState::Gone;
    DropUnasked();
    const std::string line = command + m_rules.lineEnd;
    const int written = m_port.Write(reinterpret_cast<const uint8_t*>(line.data()), static_cast<int>(line.size()));
    if (written != static_cast<int>(line.size())) return m_state = ChannelState::Gone;
    m_sentMs = nowMs;
    return m_state = expectsReply ? ChannelState::Waiting : ChannelState::Idle;
}

ChannelState ScpiChannel::Poll(int64_t nowMs) {
    if (m_state != ChannelState::Waiting) return m_state;
    uint8_t buffer[256];
    while (true) {
        const int n = m_port.Read(buffer, static_cast<int>(sizeof buffer));
        if (n < 0 || !m_port.IsUsable()) return m_state = ChannelState::Gone;
        if (n == 0) break;
        for (int i = 0; i < n; ++i) {
            const char c = static_cast<char>(buffer[i]);
            if (c == '\n') {
                if (!m_partial.empty() && m_partial.back() == '\r') m_partial.pop_back();
                m_reply = m_partial;
                m_partial.clear();
                // Whatever follows the line was not asked for: the next Send drops it.
                return m_state = ChannelState::Replied;
            }
            m_partial += c;
            if (m_partial.size() > m_rules.longestReply) return m_state = ChannelState::Overlong;
        }
    }
    if (nowMs - m_sentMs >= m_rules.replyTimeoutMs) return m_state = ChannelState::TimedOut;
    return m_state;
}
