// The numbers typed at the check's prompts: one number between blanks and
// tabs, anything else refused so that the prompt is asked again.

#include <gtest/gtest.h>

#include <string>

#include "cli/TypedAnswer.h"

namespace {

TEST(TypedAnswer, OneNumberBetweenBlanksIsTakenAndNothingElse) {
    struct Case {
        const char* line;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"12.5", true, 12.5},
        {"  -3\t", true, -3.0},
        {"\t+1e2 ", true, 100.0},
        {"0", true, 0.0},
        {"", false, 0},
        {" \t ", false, 0},
        {"1 2", false, 0},
        {"12,5", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"0x10", false, 0},
        {"1e400", false, 0},
        {"5\r", false, 0},
        {"\xC2\xA0"
         "5",
         false, 0},
    };
    for (const Case& c : cases) {
        double value = -99.0;
        EXPECT_EQ(ParseTypedNumber(c.line, &value), c.taken) << '"' << c.line << '"';
        if (c.taken) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
    EXPECT_TRUE(BlankLine(""));
    EXPECT_TRUE(BlankLine(" \t"));
    EXPECT_FALSE(BlankLine(" 0 "));
}

}  // namespace
