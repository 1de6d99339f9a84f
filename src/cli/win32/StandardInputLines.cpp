#include <iostream>

#include "cli/LineSource.h"

namespace {

// The console gives no way to wait on a line without holding the thread, so
// the line is read whole: the link stands still while the technician types,
// and picks up polling (and the live reading) once the line is in.
class BlockingInput : public LineSource {
public:
    LineRead Poll(std::string* line) override {
        if (!std::getline(std::cin, *line)) return LineRead::Ended;
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return LineRead::Line;
    }
};

}  // namespace

std::unique_ptr<LineSource> StandardInputLines() { return std::make_unique<BlockingInput>(); }
