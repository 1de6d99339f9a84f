// A unit whose serial number, type and units hold control characters (a clear
// screen and line breaks, BEL, window-title sequences), and file and port names
// with a line feed: whatever vornel-cli prints shows them escaped, so that the
// terminal is not driven by them and one event or message stays one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "CliFixture.h"
#include "cli/LogCommand.h"
#include "files/CalFile.h"
#include "files/SessionLog.h"

namespace {

// Each command runs against a simulated unit whose record carries control bytes in three text
// fields, and its output is compared with the same bytes spelled as printable escapes. The
// HOSTILE_ texts are what goes in and the SHOWN_ texts what must come out, so a pair has to change
// together. The fixture loads the unit before a test's first command, and ExpectPlain then scans
// what the command left in out and err. An ordinary saved record gives verify, write and record
// something to differ from. The last test also reads the session log back, to compare its events
// with the lines printed.
constexpr char HOSTILE_SERIAL[] = "\x1b[2J\nX\r1";
// Line feed and carriage return show as \n and \r, other control bytes as \x with two upper-case
// hex digits: ESC, written \x1b above, must come out as \x1B.
constexpr char SHOWN_SERIAL[] = "\\x1B[2J\\nX\\r1";
constexpr char HOSTILE_TYPE[] = "\x07\x1b]2;pwn\x07";
constexpr char SHOWN_TYPE[] = "\\x07\\x1B]2;pwn\\x07";
constexpr char HOSTILE_UNITS[] = "\x1b]0;u\x07";
constexpr char SHOWN_UNITS[] = "\\x1B]0;u\\x07";

// Only these three fields leave the sample record, which is why verify against a saved sample
// finds exactly three differences.
CalParams HostileUnit() {
    CalParams p = SampleRecord();
    SetText(p.serial_no, HOSTILE_SERIAL);
    SetText(p.type, HOSTILE_TYPE);
    SetText(p.units, HOSTILE_UNITS);
    return p;
}

// Only printable text and line ends: nothing a terminal acts on.
testing::AssertionResult NoControlCharacters(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed: a byte from 0x80 up would turn negative, fall below 0x20 and
        // be reported as a control byte.
        const auto byte = static_cast<unsigned char>(text[i]);
        // Line ends pass here, so a line feed that leaks out of a unit's text has to be caught by
        // the tests' exact texts and line counts.
        if (byte == '\n') continue;
        // 0x7F is DEL, the one ASCII control code above the printable range. A tab (0x09) fails as
        // well.
        if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", byte);
            return testing::AssertionFailure() << "control byte " << hex << " at " << i << " in:\n" << text;
        }
    }
    return testing::AssertionSuccess();
}

// Counts line feeds, so a last line without one is not counted: "a\nb" gives 1.
long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

class CliUnitTextsTest : public CliSessionTest {
protected:
    void SetUp() override { sim.LoadParams(HostileUnit()); }

    std::string SampleFile() {
        const std::string file = dir.File("g100.cal");
        // EXPECT rather than ASSERT, because ASSERT_ macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
        return file;
    }
    void ExpectPlain() {
        EXPECT_TRUE(NoControlCharacters(out.str()));
        EXPECT_TRUE(NoControlCharacters(err.str()));
    }
};

TEST_F(CliUnitTextsTest, VerifyPrintsTheUnitsTextsEscapedOneDifferenceALine) {
    ASSERT_EQ(Run({"verify", SampleFile()}), EXIT_DIFFERENT) << err.str();
    ExpectPlain();
    const std::string text = out.str();
    // The line feeds at both ends of the pattern pin a whole line; a serial number broken over two
    // lines would not match.
    EXPECT_NE(text.find(std::string("\nSerial no [serial_no]: file \"SN17\", unit \"") + SHOWN_SERIAL + "\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("\nType [type]: file \"G100\", unit \"") + SHOWN_TYPE + "\"\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("\nGauge units [units]: file \"bar\", unit \"") + SHOWN_UNITS + "\"\n"),
              std::string::npos);
    // Three differences and the closing line.
    EXPECT_EQ(Lines(text.substr(text.find("Serial no [serial_no]:"))), 4) << text;
}

TEST_F(CliUnitTextsTest, WritePrintsItsChangeListEscaped) {
    ASSERT_EQ(Run({"write", SampleFile(), "--new-identity"}), EXIT_OK) << err.str();
    ExpectPlain();
    // The unit's old text stands left of the arrow and the file's new one right, so only the left
    // side needs escapes.
    EXPECT_NE(out.str().find(std::string("Serial no [serial_no]: \"") + SHOWN_SERIAL + "\" -> \"SN17\"\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find(std::string("Type [type]: \"") + SHOWN_TYPE + "\" -> \"G100\"\n"), std::string::npos);
    EXPECT_EQ(TextOf(sim.Params().serial_no), "SN17");
}

TEST_F(CliUnitTextsTest, RecordsNoteAndDocumentsShowTheSerialNumberEscaped) {
    const std::string found = SampleFile();
    for (const bool html : {false, true}) {
        const std::string record = dir.File(html ? "record.html" : "record.txt");
        std::vector<std::string> args{"record", "--as-found", found, "-o", record};
        if (html) args.push_back("--html");
        ASSERT_EQ(Run(args), EXIT_OK) << err.str();
        ExpectPlain();
        // The as-found file says SN17 while the unit holds the other serial number, and that
        // mismatch brings out the note.
        EXPECT_NE(err.str().find(std::string("note: The unit's serial no (") + SHOWN_SERIAL + ") is not the"),
                  std::string::npos)
            << err.str();
        const std::string document = Slurp(record);
        EXPECT_TRUE(NoControlCharacters(document));
        // The escaped text holds no character that HTML has to encode, so one search serves both
        // formats.
        EXPECT_NE(document.find(SHOWN_SERIAL), std::string::npos) << document;
    }
}

TEST_F(CliUnitTextsTest, MessagesNameAFileWithALineFeedOnOneLine) {
    const std::string name = dir.File("a\nb\x1b[2J.cal");
    ASSERT_EQ(Run({"read", name}), EXIT_OK) << err.str();
    ExpectPlain();
    // The expected path spells the escapes out in the name handed to dir.File; the folder in front
    // of it is printed unchanged.
    EXPECT_NE(out.str().find("read: saved " + dir.File("a\\nb\\x1B[2J.cal") + "\n"), std::string::npos) << out.str();
    EXPECT_EQ(Run({"verify", dir.File("missing\n.cal")}), EXIT_FILE);
    ExpectPlain();
    EXPECT_EQ(Lines(err.str()), 1) << err.str();
}

TEST_F(CliUnitTextsTest, LogShowsEveryEventOnOneLineWithTheUnitsTextsPathsAndPortEscaped) {
    const std::string folder = dir.File("state/vornel");
    SessionLog log(folder);
    // The fixture gets only the address of this local log, so every Run that writes events must
    // come before the test ends.
    sessionLog = &log;
    const std::string name = dir.File("found\n.cal");
    ASSERT_EQ(Run({"read", name}), EXIT_OK) << err.str();
    // A port name as a user may give it, with a line feed and a title sequence.
    UnitEventSource other;
    other.SetPort("/dev/tty\nUSB0\x1b]0;x\x07");
    ASSERT_TRUE(log.Append(other.Event(SessionEventKind::FileLoaded).Text("path", "x\r.cal")));

    std::vector<SessionLogEntry> entries;
    int skipped = 0;
    std::string error;
    ASSERT_EQ(ReadSessionLog(folder, entries, &skipped, &error), SessionLogRead::Ok) << error;
    // Makes sure there are several events, so that the line count below has something to prove.
    ASSERT_GE(entries.size(), 4u);

    std::ostringstream logOut, logErr;
    EXPECT_EQ(RunLogCommand(folder, false, "", CliConsole{logOut, logErr, false}), EXIT_OK);
    const std::string text = logOut.str();
    EXPECT_TRUE(NoControlCharacters(text));
    // One line feed per entry: a raw one from a path, a port or the serial number would make more
    // lines than entries.
    EXPECT_EQ(Lines(text), static_cast<long>(entries.size())) << text;
    EXPECT_NE(text.find(std::string("SN ") + SHOWN_SERIAL), std::string::npos) << text;
    EXPECT_NE(text.find("path=" + dir.File("found\\n.cal")), std::string::npos) << text;
    EXPECT_NE(text.find("/dev/tty\\nUSB0\\x1B]0;x\\x07"), std::string::npos) << text;
    EXPECT_NE(text.find("path=x\\r.cal"), std::string::npos) << text;
}

}  // namespace
