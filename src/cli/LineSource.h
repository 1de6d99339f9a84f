#pragma once
// Lines typed on standard input, taken without holding up the ticks where the
// system allows it: the check command asks for each point's reference while
// the link goes on polling and the live reading is shown.

#include <cstddef>
#include <memory>
#include <string>

// No answer typed at a prompt is anywhere near this long; input that is
// (a file of zeros, a stuck key) is dropped up to its next line end.
constexpr std::size_t MAX_TYPED_LINE = 1000;

enum class LineRead {
    Nothing,  // no whole line yet
    Line,     // `line` holds one, without its line end
    TooLong,  // a line grew past MAX_TYPED_LINE; the rest of it is dropped
    Ended,    // the input is closed and nothing is left of it
};

class LineSource {
public:
    virtual ~LineSource() = default;
    virtual LineRead Poll(std::string* line) = 0;
};

// Standard input (cli/posix, cli/win32). Nothing is read from it before the first Poll.
std::unique_ptr<LineSource> StandardInputLines();
