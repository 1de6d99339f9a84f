#pragma once
// The line monitor's record of what went over the line: one text line per link
// event, with a millisecond time stamp, the command it belongs to and how the
// reply was judged. Lines are kept in a ring of fixed size, so a link running
// for days costs the same as one just started, and recording one event is a
// short format and a copy: the 10 ms tick does not notice it.
//
//     12.345  status          sent        S208600R07P?
//     12.512  status          good        A200520E1007080200\n19\n

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "link/LinkObserver.h"

// Milliseconds of a monotonic clock; only differences matter.
using ClockMs = std::function<uint64_t()>;
uint64_t MonotonicMs();

// "status", "read page 05", "init", "port" ... for the command column.
std::string TraceCommandName(int command, int page);
// "sent", "good", "bad status", "garbled", "cut short", "time-out", "line lost" ...
const char* TraceEventWord(LinkEvent kind);
// The line text: printable characters as they are, a line feed as \n, a
// carriage return as \r, a backslash as \\ and anything else as \xNN
// (model/EscapedText.h, the bytes rule).
std::string EscapeLineText(std::string_view text);
// One trace line (no line end); `ms` counts from the start of the trace.
std::string FormatTraceLine(uint64_t ms, const LinkTraceEvent& event);

constexpr std::size_t TRACE_DEFAULT_LINES = 5000;

// The ring the windows read. Every line has a sequence number, counting from 1;
// readers remember the next number they want and ask for what came since.
class LineTrace : public LinkObserver {
public:
    explicit LineTrace(std::size_t capacity = TRACE_DEFAULT_LINES, ClockMs clock = MonotonicMs);

    void OnLinkEvent(const LinkTraceEvent& event) override;

    // Lines numbered `from` and later, appended to `out`. Returns the number to
    // ask for next time. Lines that left the ring before they were read are
    // counted in `dropped` (if given).
    uint64_t LinesSince(uint64_t from, std::vector<std::string>& out, uint64_t* dropped = nullptr) const;
    // Forgets every line; numbering goes on.
    void Clear();

    std::size_t Size() const { return m_lines.size(); }
    std::size_t Capacity() const { return m_capacity; }
    uint64_t NextNumber() const { return m_next; }

private:
    std::size_t m_capacity;
    ClockMs m_clock;
    uint64_t m_startMs;
    std::deque<std::string> m_lines;
    uint64_t m_next = 1;  // number of the next line recorded
};

// What a line monitor window shows: the lines taken from the trace, at most a
// ring's worth, frozen while paused. The window only draws Text().
class TraceView {
public:
    explicit TraceView(std::size_t capacity = TRACE_DEFAULT_LINES);

    // Takes what is new in the trace, unless paused. True when the shown lines
    // changed; the new lines are in NewLines() until the next Refresh.
    bool Refresh(const LineTrace& trace);
    void SetPaused(bool paused) { m_paused = paused; }
    bool Paused() const { return m_paused; }
    // Empties the view and the trace.
    void Clear(LineTrace& trace);

    const std::deque<std::string>& Lines() const { return m_lines; }
    // Lines that left the trace before the view took them (paused too long)
    // are not lost without a word: a note line says how many there were.
    const std::vector<std::string>& NewLines() const { return m_newLines; }
    // The shown lines, each ended by a line feed: what Copy and Save hand on.
    std::string Text() const;

private:
    std::size_t m_capacity;
    std::deque<std::string> m_lines;
    std::vector<std::string> m_newLines;
    uint64_t m_next = 1;
    bool m_paused = false;
};

// The note a view shows for lines it never got to see.
std::string DroppedLinesNote(uint64_t count);

// Writes each line to a stream as it happens (vornel-cli --trace).
class StreamTrace : public LinkObserver {
public:
    explicit StreamTrace(std::ostream& out, ClockMs clock = MonotonicMs);
    void OnLinkEvent(const LinkTraceEvent& event) override;

private:
    std::ostream& m_out;
    ClockMs m_clock;
    uint64_t m_startMs;
};
