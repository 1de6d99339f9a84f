/*
 * Turns incoming bytes into timed replies for both simulated instruments. Receive gathers lines,
 * Answer deals with the common commands or calls the instrument's Handle, Queue applies the reply
 * faults and sets a due time, and TakeDue hands out what is ready.
 */
#include "instsim/BenchResponder.h"

#include <cctype>
#include <cstdlib>

#include "instruments/ScpiReplies.h"

namespace {

// An error queue holds a bounded number of entries (IEEE 488.2: the last becomes -350).
constexpr size_t QUEUE_LENGTH = 10;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::optional<double> BenchNumber(const std::string& text) { return ParseScpiNumber(text); }

// A line may arrive over several calls; m_partial keeps its beginning. Characters beyond 1024 are
// dropped, and the line end still has the kept part answered.
void BenchResponder::Receive(const std::string& bytes, int64_t nowMs) {
    for (char c : bytes) {
        if (c == '\n') {
            // Answer in the line end that was used.
            m_lineEnd = (!m_partial.empty() && m_partial.back() == '\r') ? "\r\n" : "\n";
            if (!m_partial.empty() && m_partial.back() == '\r') m_partial.pop_back();
            const std::string line = m_partial;
            m_partial.clear();
            if (!line.empty()) Answer(line, nowMs);
        } else if (m_partial.size() < 1024) {
            m_partial += c;
        }
    }
}

void BenchResponder::Answer(const std::string& line, int64_t nowMs) {
    ++m_commands;
    // Comes before the command, so that it sees the state at nowMs.
    Advance(nowMs);
    const size_t space = line.find(' ');
    const std::string header = Upper(line.substr(0, space));
    const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    std::optional<std::string> reply;
    if (header == "*IDN?") {
        reply = m_identity;
    } else if (header == "*CLS") {
        m_errorQueue.clear();
    } else if (header == "SYST:ERR?" || header == ":SYST:ERR?" || header == "SYST:ERR:NEXT?") {
        if (m_errorQueue.empty()) {
            reply = "0,\"No error\"";
        } else {
            reply = m_errorQueue.front();
            m_errorQueue.pop_front();
        }
    } else {
        reply = Handle(header, argument, nowMs);
    }
    // An injected error belongs to the command, not to the queries that read the queue.
    if (header.find("ERR") == std::string::npos && !m_faults.errors.empty()) {
        PushError(m_faults.errors.front(), "Simulated error");
        m_faults.errors.pop_front();
    }
    // A muted instrument still carries out the command, and garbage and half counts are not used
    // up.
    if (reply && !m_faults.mute) Queue(*reply, nowMs);
}

void BenchResponder::Queue(std::string reply, int64_t nowMs) {
    std::string bytes = reply + m_lineEnd;
    if (m_faults.garbage > 0) {
        --m_faults.garbage;
        bytes = std::string("\x13\xfe#@!\x7f", 6) + m_lineEnd;
    } else if (m_faults.half > 0) {
        --m_faults.half;
        // "+4.000120E+01" has 13 characters, so "+4.000" is sent.
        bytes = reply.substr(0, reply.size() / 2);
    }
    m_out.push_back(Due{nowMs + m_faults.lateMs, bytes});
}

std::string BenchResponder::TakeDue(int64_t nowMs) {
    std::string bytes;
    // Replies keep their order: one due at 1010 waits behind an earlier one due at 1500.
    while (!m_out.empty() && m_out.front().atMs <= nowMs) {
        bytes += m_out.front().bytes;
        m_out.pop_front();
    }
    return bytes;
}

void BenchResponder::PushError(int code, const std::string& text) {
    // Nine entries are stored as they come, the tenth place takes the overflow entry, and further
    // errors are dropped until the queue is read or cleared.
    if (m_errorQueue.size() + 1 >= QUEUE_LENGTH) {
        if (m_errorQueue.size() < QUEUE_LENGTH) m_errorQueue.push_back("-350,\"Queue overflow\"");
        return;
    }
    m_errorQueue.push_back(std::to_string(code) + ",\"" + text + "\"");
}
