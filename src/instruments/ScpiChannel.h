#pragma once
// One command and its reply line at a time over an instrument's port, without
// ever waiting: Send writes the command, Poll takes what has arrived and says
// whether the reply line is whole, late, too long or the port gone. The caller's
// tick calls Poll; the reply's time limit is counted from the send.

#include <cstdint>
#include <string>

#include "instruments/ScpiTables.h"
#include "link/SerialPort.h"

enum class ChannelState {
    Idle,      // nothing asked
    Waiting,   // the reply line is not whole yet
    Replied,   // TakeReply() holds it
    TimedOut,  // no whole line within the reply time-out (PartialReply() holds what came)
    Overlong,  // a line longer than any reply of this model
    Gone,      // the port went away
};

class ScpiChannel {
public:
    ScpiChannel(SerialPort& port, const ScpiLineRules& rules) : m_port(port), m_rules(rules) {}

    // Writes `command` and the line end. With `expectsReply` the channel then
    // waits for one line; without, it is Idle again. Bytes that arrived unasked
    // before (a reply that came too late) are dropped first. Gone when the write failed.
    ChannelState Send(const std::string& command, bool expectsReply, int64_t nowMs);
    ChannelState Poll(int64_t nowMs);
    ChannelState State() const { return m_state; }
    // The reply line without its line end (CR LF or LF).
    const std::string& Reply() const { return m_reply; }
    // What came of a line that was not finished in time.
    const std::string& PartialReply() const { return m_partial; }
    const std::string& LastCommand() const { return m_command; }

private:
    void DropUnasked();

    SerialPort& m_port;
    ScpiLineRules m_rules;
    ChannelState m_state = ChannelState::Idle;
    std::string m_command;
    std::string m_partial;
    std::string m_reply;
    int64_t m_sentMs = 0;
};
