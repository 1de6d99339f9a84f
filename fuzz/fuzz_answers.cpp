// The answers typed at the check's prompts: any line. A number taken is
// finite, the same with blanks and tabs around it, and its shortest text is
// taken as the same number; a blank line is never a number.

#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "cli/TypedAnswer.h"
#include "model/text/NumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    double value = 0.0;
    const bool taken = ParseTypedNumber(line, &value);
    FUZZ_CHECK(!(taken && BlankLine(line)), "a blank line is no number");
    double padded = 0.0;
    FUZZ_CHECK(ParseTypedNumber(" \t" + line + "\t ", &padded) == taken, "blanks around change nothing");
    if (!taken) return 0;
    FUZZ_CHECK(std::isfinite(value), "a number taken is finite");
    FUZZ_CHECK(padded == value, "the same number with blanks around");
    double back = 0.0;
    FUZZ_CHECK(ParseTypedNumber(ShortestText(value), &back) && back == value, "its shortest text is the same number");
    return 0;
}
