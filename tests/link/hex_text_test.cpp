/*
 * Checks the conversions between numbers and hex text, and the copying of a field out of a reply,
 * mostly at the limits where they refuse.
 */
#include <gtest/gtest.h>

#include <string>

#include "link/HexText.h"

// The digit count sets the sign bit: "8" is -8, "80" is -128. Longer texts keep the low 16 bits
// unsigned. A bad character gives -1, just as "FF" does, so the result alone cannot tell them
// apart.
TEST(ParseHex, ReadsTwosComplementOfItsOwnWidth) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},        {"0", 0},         {"7", 7},         {"8", -8},       {"7F", 127},
        {"80", -128},   {"FF", -1},       {"52", 82},       {"0E10", 3600},  {"7FFF", 32767},
        {"8000", -32768}, {"FFFF", -1},   {"0a", -1},       {"0G", -1},      {"12 4", -1},
        {"\n19", -1},   {"0FFFF", 0xFFFF}, {"123456", 0x3456},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseHex, StopsAfter256Characters) {
    std::string text(300, '0');
    text[256] = 'x';  // beyond the limit: never looked at
    EXPECT_EQ(ParseHex(text.c_str()), 0);
}

TEST(HexDigits, UpperCaseFixedWidth) {
    EXPECT_EQ(Hex16(0), "0000");
    EXPECT_EQ(Hex16(1234), "04D2");
    EXPECT_EQ(Hex16(0xFFFF), "FFFF");
    // One more than four digits can hold gives an empty text, not a cut one.
    EXPECT_EQ(Hex16(0x10000), "");
    EXPECT_EQ(Hex8(0), "00");
    EXPECT_EQ(Hex8(0xAB), "AB");
    EXPECT_EQ(Hex8(255), "FF");
}

// Positions count from 0, so start 3 in "A2052FFFF" is the 5. A refusal returns 0 and leaves the
// buffer as it was.
TEST(Extract, CopiesOrRefuses) {
    char out[256] = "untouched";
    EXPECT_EQ(Extract("A2052FFFF", 3, 2, out), 1);
    EXPECT_STREQ(out, "52");
    EXPECT_EQ(Extract("A2052FFFF", 5, 4, out), 1);
    EXPECT_STREQ(out, "FFFF");

    std::string long_text(300, '1');
    struct Refusal {
        const char* text;
        int start;
        int len;
    } refusals[] = {
        {"A2052", 3, 0},              // nothing to copy
        {"A2052", 3, 3},              // text ends first
        {"A2052", 6, 1},              // starts past the end
        {"A2052", -1, 2},             // before the text
        {long_text.c_str(), 250, 6},  // beyond 255
    };
    for (const Refusal& r : refusals) {
        std::snprintf(out, sizeof out, "untouched");
        EXPECT_EQ(Extract(r.text, r.start, r.len, out), 0) << r.start << "," << r.len;
        EXPECT_STREQ(out, "untouched");
    }
    EXPECT_EQ(Extract(long_text.c_str(), 250, 5, out), 1);
    EXPECT_STREQ(out, "11111");
}
