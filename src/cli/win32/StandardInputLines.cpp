#include <iostream>
#include <string>

#include "cli/LineSource.h"

namespace {

// The console gives no way to wait on a line without holding the thread, so
// the line is read whole: the link stands still while the technician types,
// and picks up polling (and the live reading) once the line is in.
class BlockingInput : public LineSource {
public:
    LineRead Poll(std::string* line) override {
        line->clear();
        bool tooLong = false;
        for (;;) {
            const int c = std::cin.get();
            if (c == std::char_traits<char>::eof()) {
                if (line->empty() && !tooLong) return LineRead::Ended;
                break;
            }
            if (c == '\n') break;
            // A line past any typed answer is dropped up to its end.
            if (line->size() >= MAX_TYPED_LINE) {
                tooLong = true;
                line->clear();
                continue;
            }
            if (!tooLong) line->push_back(static_cast<char>(c));
        }
        if (tooLong) return LineRead::TooLong;
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return LineRead::Line;
    }
};

}  // namespace

std::unique_ptr<LineSource> StandardInputLines() { return std::make_unique<BlockingInput>(); }
