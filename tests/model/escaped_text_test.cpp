// Text from outside shown on a terminal or in one line: control characters
// escaped, the rest as it is; the line monitor's rule escapes every byte that
// is not printable ASCII.

#include <gtest/gtest.h>

#include <string>

#include "model/unit/CalCompare.h"
#include "model/text/EscapedText.h"

namespace {

struct Case {
    std::string in;
    std::string display;
    std::string bytes;
};

TEST(EscapedText, ControlCharactersAreEscapedByBothRules) {
    const Case cases[] = {
        {"SN17", "SN17", "SN17"},
        {"", "", ""},
        // A terminal would clear the screen, break the line and go back to its start.
        {"\x1b[2J\nX\r1", "\\x1B[2J\\nX\\r1", "\\x1B[2J\\nX\\r1"},
        // BEL and an OSC sequence that would retitle the window.
        {"\x07\x1b]2;pwn\x07", "\\x07\\x1B]2;pwn\\x07", "\\x07\\x1B]2;pwn\\x07"},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        {"tab\there\x7f", "tab\\x09here\\x7F", "tab\\x09here\\x7F"},
        // A backslash: a Windows path stays a path; the wire shows it doubled.
        {"C:\\Users\\x.cal", "C:\\Users\\x.cal", "C:\\\\Users\\\\x.cal"},
        // Valid UTF-8 stays readable; bytes of the wire are all shown as bytes.
        {"Pr\xc3\xbc"
         "fung.cal",
         "Pr\xc3\xbc"
         "fung.cal",
         "Pr\\xC3\\xBCfung.cal"},
        {"\xe2\x82\xac 5", "\xe2\x82\xac 5", "\\xE2\\x82\\xAC 5"},
        // C1 controls written as UTF-8 (U+009B is CSI for some terminals), and as single bytes.
        {"a\xc2\x9b"
         "2J",
         "a\\xC2\\x9B2J", "a\\xC2\\x9B2J"},
        {"\x9b"
         "2J",
         "\\x9B2J", "\\x9B2J"},
        // Not UTF-8: a lone continuation byte, a cut sequence, an overlong form, a surrogate.
        {"\x80x", "\\x80x", "\\x80x"},
        {"ab\xc3", "ab\\xC3", "ab\\xC3"},
        {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
        {"\xff", "\\xFF", "\\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapedText(c.in), c.display) << c.display;
        EXPECT_EQ(EscapedText(c.in, EscapeRule::Bytes), c.bytes) << c.bytes;
    }
}

TEST(EscapedText, TheResultHoldsNoControlCharacter) {
    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    for (EscapeRule rule : {EscapeRule::Display, EscapeRule::Bytes}) {
        const std::string shown = EscapedText(every, rule);
        for (char c : shown) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << static_cast<int>(byte);
        }
    }
}

TEST(EscapedText, TheUnitsTextsInADifferenceAreEscaped) {
    CalParams file{};
    SetFactoryDefaults(file);
    CalParams unit = file;
    SetText(file.serial_no, "SN17");
    SetText(unit.serial_no, "\x1b[2J\nX\r1");
    const std::vector<FieldDifference> d = CompareCalParams(file, unit);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(FormatDifference(d[0]), "serial_no: file \"SN17\", unit \"\\x1B[2J\\nX\\r1\"");
    EXPECT_EQ(FormatChange(d[0]), "serial_no: \"\\x1B[2J\\nX\\r1\" -> \"SN17\"");
}

}  // namespace
