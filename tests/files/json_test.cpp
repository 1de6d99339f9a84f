// The session log's JSON: any byte string quotes to one valid JSON string that
// reads back unchanged (or with U+FFFD for bytes that are not UTF-8), and the
// parser takes only whole values, so a line cut short is never taken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/Json.h"
#include "files/LineEnd.h"
#include "files/SessionLog.h"
#include "support/ScratchFolder.h"

namespace {

// Checks JsonQuote, SessionLogLine and ParseJson against one another, then against a log on disk.
// FileEvent puts one text into both the port and the serial, so a single odd string passes through
// several places of a line at once. The first two tests compare the quoted form byte for byte and
// parse it again, and the third gives the parser handwritten texts. The last test appends two
// events through SessionLog and reads them back with ReadSessionLog.
SessionEvent FileEvent(const std::string& text) {
    SessionEvent e;
    e.kind = SessionEventKind::FileSaved;
    e.port = text;
    e.unit = {"VN-2", "Vornel 1.0.7", text};
    return e;
}

// Odd strings in every text of a line: the line stays one valid JSON object and
// reads back as it was written.
TEST(SessionLogJson, OddStringsAreEscapedAndReadBackUnchanged) {
    struct Case {
        const char* name;
        std::string text;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"quote", "a\"b", "\"a\\\"b\""},
        {"backslash", "C:\\cal\\unit.cal", "\"C:\\\\cal\\\\unit.cal\""},
        {"newline and tab", "a\nb\tc\r", "\"a\\nb\\tc\\r\""},
        {"control characters", std::string("a\x01" "b\x1f" "c\x7f", 6), "\"a\\u0001b\\u001fc\\u007f\""},
        {"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"non-ASCII path", "/home/jürgen/Kalibrierung/Gerät 2 °C.cal", "\"/home/jürgen/Kalibrierung/Gerät 2 °C.cal\""},
        {"four-byte UTF-8", "unit \xF0\x9F\x94\xA7", "\"unit \xF0\x9F\x94\xA7\""},
        {"slash", "a/b", "\"a/b\""},
        {"empty", "", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonQuote(c.text), c.quoted);
        SessionEvent e = FileEvent(c.text);
        e.Text("path", c.text).List("items", {c.text, c.text});
        const std::string line = SessionLogLine(e, 0, 1);
        // The first newline found must be the last byte; a raw one from the text would be found
        // earlier and split the event over two lines.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
        JsonValue value;
        ASSERT_TRUE(ParseJson(line, value));
        EXPECT_EQ(value.MemberText("path"), c.text);
        EXPECT_EQ(value.MemberText("port"), c.text);
        // Member gives a null pointer for a name that is absent, so this has to stop the test
        // before the pointer is used.
        ASSERT_NE(value.Member("unit"), nullptr);
        EXPECT_EQ(value.Member("unit")->MemberText("serial"), c.text);
        ASSERT_NE(value.Member("items"), nullptr);
        ASSERT_EQ(value.Member("items")->items.size(), 2u);
        EXPECT_EQ(value.Member("items")->items[1].text, c.text);
    }
}

TEST(SessionLogJson, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::string quoted;
    };
    // Each byte that fits no valid sequence becomes its own U+FFFD (EF BF BD): C0 AF gives two, ED
    // A0 80 gives three, and a lone C3 at the end gives one.
    const std::vector<Case> cases = {
        {"Latin-1 byte", "Ger\xe4t", "\"Ger\xEF\xBF\xBDt\""},
        {"cut-off sequence", "a\xC3", "\"a\xEF\xBF\xBD\""},
        {"overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonQuote(c.text), c.quoted);
        JsonValue value;
        EXPECT_TRUE(ParseJson(JsonQuote(c.text), value));
    }
}

TEST(SessionLogJson, TheParserTakesOnlyWholeValues) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A name given twice is refused within one object, but "b" may appear again in a nested one. A
    // raw control byte, half a surrogate pair and a second value after the first are refused too.
    const std::vector<Case> cases = {
        {"{}", true},
        {" {\"a\" : [1, -2.5e3, true, false, null, \"\\u00e4\\ud83d\\udd27\"]} ", true},
        {"{\"a\":{\"b\":{}}}", true},
        {"", false},
        {"{", false},
        {"{\"a\":1", false},
        {"{\"a\":1,}", false},
        {"{\"a\" 1}", false},
        {"{\"a\":01}", false},
        {"{\"a\":1.}", false},
        {"{\"a\":\"x}", false},
        {"{\"a\":\"\\x\"}", false},
        {"{\"a\":\"\x01\"}", false},
        {"{\"a\":\"\\ud800\"}", false},
        {"{\"a\":tru}", false},
        {"{} {}", false},
        {"{\"a\":1,\"a\":1}", false},
        {"{\"a\":{\"b\":1},\"b\":{\"b\":2}}", true},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", false},
    };
    for (const Case& c : cases) {
        JsonValue value;
        EXPECT_EQ(ParseJson(c.text, value), c.valid) << c.text;
    }
    JsonValue value;
    // The pair d83d dd27 joins to 0x10000 + (0x3D << 10) + 0x127 = U+1F527, which is F0 9F 94 A7
    // in UTF-8.
    ASSERT_TRUE(ParseJson("{\"a\":\"\\u00e4\\ud83d\\udd27\\\"\"}", value));
    EXPECT_EQ(value.MemberText("a"), "\xC3\xA4\xF0\x9F\x94\xA7\"");
}

}  // namespace

// The log's lines end as the system's own files do (CR LF on Windows, LF on
// Linux), and such a log reads back whole.
TEST(SessionLogJson, LinesEndAsTheSystemsFilesDoAndReadBack) {
    const std::string eol = SystemLineEnd();
    const std::string line = SessionLogLine(FileEvent("SN 7"), 0, 1);
    // Keeps size() - eol.size() below from wrapping round, as both are unsigned.
    ASSERT_GT(line.size(), eol.size());
    EXPECT_EQ(line.substr(line.size() - eol.size()), eol);
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - eol.size()) << "one line";

    ScratchFolder folder;
    SessionLog log(folder.Path());
    ASSERT_TRUE(log.Append(FileEvent("SN 7"), 0));
    ASSERT_TRUE(log.Append(FileEvent("SN 8"), 0));
    // The second line carries number 2 and the digest of the first, so Append must continue both
    // the numbering and the chain.
    EXPECT_EQ(folder.Read("session.jsonl"), line + SessionLogLine(FileEvent("SN 8"), 0, 2, SessionLogDigest(line)));
    std::vector<SessionLogEntry> entries;
    int skipped = 0;
    std::string error;
    ASSERT_EQ(ReadSessionLog(folder.Path(), entries, &skipped, &error), SessionLogRead::Ok) << error;
    EXPECT_EQ(skipped, 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].unit.serial, "SN 7");
    EXPECT_EQ(entries[1].unit.serial, "SN 8");
}
