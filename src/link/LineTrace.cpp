#include "link/LineTrace.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "link/FrameTypes.h"
#include "model/text/EscapedText.h"

namespace {

// The trace numbers a frame by its command type.
constexpr int Command(FrameType type) { return static_cast<int>(type); }

}  // namespace

uint64_t MonotonicMs() {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::string TraceCommandName(int command, int page) {
    char text[32];
    switch (command) {
        case Command(FrameType::Status):
            return "status";
        case Command(FrameType::Ident):
            return "ident";
        case Command(FrameType::Debug1):
            return "debug 1";
        case Command(FrameType::Debug2):
            return "debug 2";
        case Command(FrameType::WriteZero):
            return "write zero";
        case Command(FrameType::ReadZero):
            return "read zero";
        case Command(FrameType::ReadTrim):
            return "read trim";
        case Command(FrameType::WriteTrim):
            return "write trim";
        case Command(FrameType::WriteOverride):
            return "write override";
        case Command(FrameType::WritePage):
            // The mask keeps the number within 0 to 15, so page 5 gives "write page 05" and the
            // result fits both the buffer and the command column.
            std::snprintf(text, sizeof text, "write page %.2d", page & 0x0F);
            return text;
        case Command(FrameType::ReadPage):
            std::snprintf(text, sizeof text, "read page %.2d", page & 0x0F);
            return text;
        case TRACE_CMD_INIT:
            return "init";
        default:
            return "-";
    }
}

const char* TraceEventWord(LinkEvent kind) {
    switch (kind) {
        case LinkEvent::Sent:
            return "sent";
        case LinkEvent::Good:
            return "good";
        case LinkEvent::BadStatus:
            return "bad status";
        case LinkEvent::Garbled:
            return "garbled";
        case LinkEvent::CutShort:
            return "cut short";
        case LinkEvent::TimeOut:
            return "time-out";
        case LinkEvent::LineLost:
            return "line lost";
        case LinkEvent::PortOpened:
            return "opened";
        case LinkEvent::PortClosed:
            return "closed";
        case LinkEvent::OpenFailed:
            return "open failed";
    }
    // The switch has no default, so a compiler can warn when a new enumerator has no word; only a
    // value outside the enumeration gets here.
    return "?";
}

std::string EscapeLineText(std::string_view text) { return EscapedText(text, EscapeRule::Bytes); }

namespace {

bool IsPortEvent(LinkEvent kind) {
    return kind == LinkEvent::PortOpened || kind == LinkEvent::PortClosed || kind == LinkEvent::OpenFailed;
}

}  // namespace

std::string FormatTraceLine(uint64_t ms, const LinkTraceEvent& event) {
    // For a port event the command number is not looked at. LineLost is not a port event here and
    // keeps the name of the command it carries.
    const std::string command = IsPortEvent(event.kind) ? "port" : TraceCommandName(event.command, event.page);
    char head[96];
    // The columns are as wide as their longest words, "write override" (14) and "open failed"
    // (11), so the texts after them line up. 12345 ms splits into 12 and 345 and prints as 12.345.
    std::snprintf(head, sizeof head, "%6" PRIu64 ".%.3u  %-14s  %-11s", ms / 1000, static_cast<unsigned>(ms % 1000),
                  command.c_str(), TraceEventWord(event.kind));
    std::string line = head;
    const std::string text = EscapeLineText(event.text);
    if (text.empty()) {
        // No trailing blanks on lines without a text.
        while (!line.empty() && line.back() == ' ') line.pop_back();
    } else {
        line += ' ';
        line += text;
    }
    return line;
}

// A capacity of 0 becomes 1, because OnLinkEvent would otherwise pop from an empty deque. The
// start time calls m_clock, so m_clock must stay declared before m_startMs; the clock must not be
// empty.
LineTrace::LineTrace(std::size_t capacity, ClockMs clock)
    : m_capacity(capacity == 0 ? 1 : capacity), m_clock(std::move(clock)), m_startMs(m_clock()) {}

void LineTrace::OnLinkEvent(const LinkTraceEvent& event) {
    const uint64_t now = m_clock();
    // A clock reading before the start counts as 0; the unsigned subtraction would otherwise wrap
    // to a huge time.
    const uint64_t ms = now >= m_startMs ? now - m_startMs : 0;
    if (m_lines.size() >= m_capacity) m_lines.pop_front();
    m_lines.push_back(FormatTraceLine(ms, event));
    ++m_next;
}

uint64_t LineTrace::LinesSince(uint64_t from, std::vector<std::string>& out, uint64_t* dropped) const {
    const uint64_t oldest = m_next - m_lines.size();
    if (dropped != nullptr) *dropped = from < oldest ? oldest - from : 0;
    if (from < oldest) from = oldest;
    for (uint64_t n = from; n < m_next; ++n) out.push_back(m_lines[static_cast<std::size_t>(n - oldest)]);
    return m_next;
}

// Since m_next stays, a reader that had not yet taken the cleared lines gets them counted as
// dropped.
void LineTrace::Clear() { m_lines.clear(); }

std::string DroppedLinesNote(uint64_t count) {
    return "--- " + std::to_string(count) + " line" + (count == 1 ? "" : "s") +
           " left the buffer before they were shown ---";
}

TraceView::TraceView(std::size_t capacity) : m_capacity(capacity == 0 ? 1 : capacity) {}

bool TraceView::Refresh(const LineTrace& trace) {
    m_newLines.clear();
    // m_next does not move while paused, so the first Refresh afterwards catches up on whatever
    // the ring still holds.
    if (m_paused) return false;
    uint64_t dropped = 0;
    std::vector<std::string> taken;
    m_next = trace.LinesSince(m_next, taken, &dropped);
    // The note goes in front of the lines that follow the gap. It has no sequence number but takes
    // up a place in the view like any other line.
    if (dropped > 0) m_newLines.push_back(DroppedLinesNote(dropped));
    for (std::string& line : taken) m_newLines.push_back(std::move(line));
    for (const std::string& line : m_newLines) {
        if (m_lines.size() >= m_capacity) m_lines.pop_front();
        m_lines.push_back(line);
    }
    return !m_newLines.empty();
}

void TraceView::Clear(LineTrace& trace) {
    trace.Clear();
    m_lines.clear();
    m_newLines.clear();
    // Without this the next Refresh would report the lines just cleared as dropped.
    m_next = trace.NextNumber();
}

std::string TraceView::Text() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// The stream is held by reference and must outlive this object.
StreamTrace::StreamTrace(std::ostream& out, ClockMs clock)
    : m_out(out), m_clock(std::move(clock)), m_startMs(m_clock()) {}

void StreamTrace::OnLinkEvent(const LinkTraceEvent& event) {
    const uint64_t now = m_clock();
    m_out << FormatTraceLine(now >= m_startMs ? now - m_startMs : 0, event) << '\n';
}
