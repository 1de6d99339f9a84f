// The session log: one whole line per event, appended and never rewritten,
// rotated by renames without losing a line, a line cut short by a crash never
// taken as valid, and a failed write reported once without stopping anything.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "files/TempDir.h"
#include "files/Json.h"
#include "files/SessionLog.h"
#include "files/SessionLogChain.h"
#include "support/ScopedEnv.h"

namespace {

// Runs the session log against real files in temporary folders and compares the exact bytes on
// disk with what the log's own line and digest functions give. Events go in through Append and
// come back through ReadAll. ReadEvent changes nothing but the serial, so a test can tell lines
// apart by serial and work out file size limits from the length of one line. Crashes, full disks
// and unfinished rotations are staged by writing torn text, limiting the file size or renaming
// files between calls. The order within each test therefore matters, as later expectations build
// on the numbers and digests already in the file.
SessionEvent ReadEvent(const std::string& serial) {
    SessionEvent e;
    e.kind = SessionEventKind::Read;
    e.port = "COM1";
    e.unit = {"VN-2", "Vornel 1.0.7", serial};
    e.by = {"anna", "BENCH-3"};
    return e;
}

// Splits at newlines and keeps a last piece that has none, so a torn line still counts: "a\nb"
// gives two lines and "a\n" gives one. Empty input gives no lines, and a blank line gives an empty
// string.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Uses EXPECT and not ASSERT because an ASSERT can only return from a void function. A failed read
// is therefore recorded and the caller goes on with whatever entries were filled in, so callers
// check the size before they index.
std::vector<SessionLogEntry> ReadAll(const std::string& folder, int* skipped = nullptr) {
    std::vector<SessionLogEntry> entries;
    std::string error;
    EXPECT_EQ(ReadSessionLog(folder, entries, skipped, &error), SessionLogRead::Ok) << error;
    return entries;
}

TEST(SessionLog, EachEventIsOneWholeJsonLine) {
    TempDir dir;
    // Neither level of this folder has been made by the test, so the first Append has to create
    // both.
    SessionLog log(dir.File("state/vornel"));
    SessionEvent written = ReadEvent("A1234");
    written.kind = SessionEventKind::Written;
    // The order of these calls is the order of the details when the entry is read back. The two
    // list items come back as one detail, joined by "; ".
    written.Text("verified", "equal").List("changed", {"point_pos[1]: 10 -> 0", "time_1: 50 -> 77"});
    SessionEvent zero = ReadEvent("A1234");
    zero.kind = SessionEventKind::ZeroShift;
    // Tenths are whole numbers written as decimals: 3595 becomes 359.5 and 5 becomes 0.5, with the
    // leading zero kept.
    zero.Tenths("old_offset_deg", 3595).Tenths("new_offset_deg", 5);

    ASSERT_TRUE(log.Append(ReadEvent("A1234"), 0));
    // The time is in seconds since 1970 began, in UTC: 86400 is exactly one day, so this line
    // reads 1970-01-02T00:00:00Z and the next one second later.
    ASSERT_TRUE(log.Append(written, 86400));
    ASSERT_TRUE(log.Append(zero, 86401));
    EXPECT_FALSE(log.Failed());

    const std::string bytes = ReadBytes(log.CurrentPath());
    const std::vector<std::string> lines = Lines(bytes);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(bytes.back(), '\n');
    // The whole line is compared as text, so the order of the keys is fixed as well as their
    // values. Reordering them would also change the digest that the next line carries.
    EXPECT_EQ(lines[0],
              "{\"seq\":1,\"prev_sha256\":\"0000000000000000000000000000000000000000000000000000000000000000\","
              "\"time\":\"1970-01-01T00:00:00Z\",\"event\":\"read\",\"port\":\"COM1\","
              "\"unit\":{\"type\":\"VN-2\",\"firmware\":\"Vornel 1.0.7\",\"serial\":\"A1234\"},"
              "\"user\":\"anna\",\"station\":\"BENCH-3\"}");
    // The link is the digest of the complete line before, here the second. An event's own details
    // come last, after the station.
    EXPECT_EQ(lines[2],
              "{\"seq\":3,\"prev_sha256\":\"" + SessionLogDigest(lines[1]) +
                  "\",\"time\":\"1970-01-02T00:00:01Z\",\"event\":\"zero-shift\",\"port\":\"COM1\","
                  "\"unit\":{\"type\":\"VN-2\",\"firmware\":\"Vornel 1.0.7\",\"serial\":\"A1234\"},"
                  "\"user\":\"anna\",\"station\":\"BENCH-3\",\"old_offset_deg\":359.5,\"new_offset_deg\":0.5}");
    for (const std::string& line : lines) {
        JsonValue value;
        EXPECT_TRUE(ParseJson(line, value)) << line;
        EXPECT_EQ(value.type, JsonType::Object);
    }

    const std::vector<SessionLogEntry> entries = ReadAll(dir.File("state/vornel"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].event, "written");
    EXPECT_EQ(entries[1].time, "1970-01-02T00:00:00Z");
    EXPECT_EQ(entries[1].port, "COM1");
    EXPECT_EQ(entries[1].unit.serial, "A1234");
    EXPECT_EQ(entries[1].unit.firmware, "Vornel 1.0.7");
    EXPECT_EQ(entries[1].by.user, "anna");
    EXPECT_EQ(entries[1].by.station, "BENCH-3");
    EXPECT_EQ(entries[1].details,
              (std::vector<std::string>{"verified=equal", "changed=point_pos[1]: 10 -> 0; time_1: 50 -> 77"}));
}

TEST(SessionLog, AppendsToWhatIsThereAndNeverRewritesIt) {
    TempDir dir;
    // This older line has neither a number nor a link, yet it has to hold its place in the count:
    // it is 1, so B1 becomes 2 and B2 becomes 3.
    const std::string before = "{\"time\":\"2001-01-01T00:00:00Z\",\"event\":\"read\"}\n";
    WriteBytes(dir.File("session.jsonl"), before);
    SessionLog log(dir.Path());
    ASSERT_TRUE(log.Append(ReadEvent("B1"), 0));
    // The first log object is still alive here. The second one never saw its append, so it can
    // only get number 3 from the file.
    SessionLog again(dir.Path());  // a later session
    ASSERT_TRUE(again.Append(ReadEvent("B2"), 0));

    const std::string bytes = ReadBytes(dir.File("session.jsonl"));
    // Compares the old bytes themselves and not the parsed entry, so even a rewrite that kept the
    // meaning would fail.
    EXPECT_EQ(bytes.substr(0, before.size()), before);
    EXPECT_EQ(Lines(bytes).size(), 3u);
    // The line written before events were numbered counts as the first.
    const std::vector<SessionLogEntry> entries = ReadAll(dir.Path());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].seq, 1);
    EXPECT_EQ(entries[2].seq, 3);
    EXPECT_EQ(again.LastSeq(), 3);
}

TEST(SessionLog, EveryEventIsNumberedOnceAcrossWritersAndRotations) {
    TempDir dir;
    // Processes appending at once, each rotating the files under the others.
    const std::size_t lineSize = SessionLogLine(ReadEvent("P0-00"), 0, 999).size();
    constexpr int WRITERS = 4;
    constexpr int EACH = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < WRITERS; ++w) {
        // Each child makes its own SessionLog after the fork, so the writers share nothing but the
        // folder. Whatever keeps their numbers apart has to work between processes, not just
        // within one object.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SessionLog log(dir.Path(), SessionLogLimits{5 * lineSize});
            bool ok = true;
            for (int i = 0; i < EACH; ++i) {
                char serial[16];
                std::snprintf(serial, sizeof serial, "P%d-%02d", w, i);
                // Append stands to the left of && so that it still runs after an earlier failure.
                // The other way round, one failure would stop all later appends of this child.
                ok = log.Append(ReadEvent(serial), 0) && ok;
            }
            // Leaves without running destructors or exit handlers. A child that returned normally
            // would carry on inside the test runner and destroy its copy of the TempDir while
            // others still use the folder.
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        // All the children must have ended before the log is read, or the count of 160 could be
        // taken too early.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<SessionLogEntry> entries = ReadAll(dir.Path());
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(WRITERS * EACH));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Being equal to the index plus one rules out gaps, repeats and wrong order in one check,
        // across all the rotated files.
        EXPECT_EQ(entries[i].seq, static_cast<std::int64_t>(i + 1)) << "in the order written, none twice";
        EXPECT_EQ(SessionLogOwnSeq(entries[i].line), entries[i].seq) << "each line carries its own";
    }
    // Nor is the chain forked: each line names the one written before it.
    SessionLogVerdict verdict;
    std::string error;
    ASSERT_EQ(VerifySessionLog(dir.Path(), verdict, &error), SessionLogCheck::Ok) << error;
    EXPECT_EQ(verdict.fault, SessionLogBreak::None) << verdict.at.file << ":" << verdict.at.line << ": " << verdict.why;
    EXPECT_EQ(verdict.verified, WRITERS * EACH);
}

TEST(SessionLog, RotationByRenamesKeepsEveryLine) {
    TempDir dir;
    // Measured with a two-digit number, the widest that 40 lines need. Numbers 1 to 9 make lines
    // one byte shorter, but that never leaves room for a fourth line.
    const std::size_t lineSize = SessionLogLine(ReadEvent("S000"), 0, 99).size();
    // Three lines a file: 40 lines fill 14 files.
    SessionLog log(dir.Path(), SessionLogLimits{3 * lineSize});
    for (int i = 0; i < 40; ++i) {
        char serial[8];
        std::snprintf(serial, sizeof serial, "S%03d", i);
        ASSERT_TRUE(log.Append(ReadEvent(serial), 0));
    }
    // No file passes its size; the newest file is session.jsonl.
    for (int g = 0; g <= 13; ++g) {
        struct stat st {};
        ASSERT_EQ(stat(dir.File(SessionLogFileName(g)).c_str(), &st), 0) << g;
        EXPECT_LE(static_cast<std::size_t>(st.st_size), 3 * lineSize) << g;
    }
    const std::vector<SessionLogEntry> entries = ReadAll(dir.Path());
    ASSERT_EQ(entries.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        char serial[8];
        std::snprintf(serial, sizeof serial, "S%03d", i);
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].unit.serial, serial) << "oldest first";
    }
}

TEST(SessionLog, RotationNeverRemovesOrReplacesAGeneration) {
    TempDir dir;
    const std::size_t lineSize = SessionLogLine(ReadEvent("S000"), 0, 1).size();
    // With room for a single line, every append after the first forces a rotation. After seven
    // appends, S001 has been moved six times and is in generation 6.
    SessionLog log(dir.Path(), SessionLogLimits{lineSize});
    // More generations than the five once kept.
    for (const char* serial : {"S001", "S002", "S003", "S004", "S005", "S006", "S007"})
        ASSERT_TRUE(log.Append(ReadEvent(serial), 0));
    std::vector<SessionLogEntry> entries = ReadAll(dir.Path());
    ASSERT_EQ(entries.size(), 7u);  // session.6 ... session.1, session.jsonl
    EXPECT_EQ(entries[0].unit.serial, "S001");
    EXPECT_EQ(entries[6].unit.serial, "S007");
    // Generation 6 must hold the very bytes first written, since a rename moves a file without
    // touching its content.
    EXPECT_EQ(ReadBytes(dir.File(SessionLogFileName(6))), SessionLogLine(ReadEvent("S001"), 0, 1));

    // A rotation cut short by a crash left a gap (session.6 and session.5
    // moved on, session.4 not yet): the gap is passed over, every line kept
    // and numbered on.
    ASSERT_EQ(rename(dir.File(SessionLogFileName(6)).c_str(), dir.File(SessionLogFileName(7)).c_str()), 0);
    ASSERT_EQ(rename(dir.File(SessionLogFileName(5)).c_str(), dir.File(SessionLogFileName(6)).c_str()), 0);
    // Rotation has to work with the gap present. S001 goes from generation 7 to 8, which the
    // rename of generation 8 further down relies on.
    ASSERT_TRUE(log.Append(ReadEvent("S008"), 0));
    entries = ReadAll(dir.Path());
    ASSERT_EQ(entries.size(), 8u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].unit.serial, "S00" + std::to_string(i + 1)) << i;
        EXPECT_EQ(entries[i].seq, static_cast<std::int64_t>(i + 1)) << i;
    }

    // The events after a number come from the newest files alone: an older
    // one that cannot be read is not even opened.
    ASSERT_EQ(rename(dir.File(SessionLogFileName(8)).c_str(), dir.File("kept").c_str()), 0);
    // A folder under the oldest generation's name cannot be read as a log file, so the read below
    // succeeds only if it stops before reaching it.
    ASSERT_EQ(mkdir(dir.File(SessionLogFileName(8)).c_str(), 0700), 0);
    std::string error;
    // The number given is itself left out: after 6 come 7 and 8. The vector still holds eight
    // entries from before, so a size of 2 also shows that it is replaced and not added to.
    ASSERT_EQ(ReadSessionLogAfter(dir.Path(), 6, entries, nullptr, &error), SessionLogRead::Ok) << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].unit.serial, "S007");
    EXPECT_EQ(entries[1].unit.serial, "S008");
}

TEST(SessionLog, ALineCutShortByACrashIsSkippedAndTheNextStartsFresh) {
    TempDir dir;
    SessionLog log(dir.Path());
    ASSERT_TRUE(log.Append(ReadEvent("C1"), 0));
    // A crash in the middle of the next write: half a line, no newline.
    const std::string whole = SessionLogLine(ReadEvent("C2"), 0, 2);
    const std::string half = whole.substr(0, whole.size() / 2);
    WriteBytes(dir.File("session.jsonl"), ReadBytes(dir.File("session.jsonl")) + half);

    // Starts at a value no read can give, so the 1 below must have been set by this call.
    int skipped = -1;
    std::vector<SessionLogEntry> entries = ReadAll(dir.Path(), &skipped);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].unit.serial, "C1");
    EXPECT_EQ(skipped, 1);

    // Cut exactly before its newline, the last line is still not taken.
    WriteBytes(dir.File("session.jsonl"), SessionLogLine(ReadEvent("C1"), 0, 1) + whole.substr(0, whole.size() - 1));
    entries = ReadAll(dir.Path(), &skipped);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(skipped, 1);
    WriteBytes(dir.File("session.jsonl"), SessionLogLine(ReadEvent("C1"), 0, 1) + half);

    // The torn half has to be closed with a newline before the new line is written, otherwise C3
    // would run on from it and both would be lost.
    ASSERT_TRUE(log.Append(ReadEvent("C3"), 0));
    const std::vector<std::string> lines = Lines(ReadBytes(dir.File("session.jsonl")));
    ASSERT_EQ(lines.size(), 3u);
    // C3 gets number 2 and links to lines[0]: the torn line between them uses up no number and has
    // no place in the chain.
    EXPECT_EQ(lines[2] + "\n", SessionLogLine(ReadEvent("C3"), 0, 2, SessionLogDigest(lines[0])))
        << "the new line stands alone, after the last whole event";
    entries = ReadAll(dir.Path(), &skipped);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].unit.serial, "C3");
    EXPECT_EQ(skipped, 1) << "the torn line stays skipped";
}

TEST(SessionLog, LinesThatAreNotWholeObjectsAreSkipped) {
    TempDir dir;
    // The same line, with the same number, is used at both ends. Both copies are returned, so
    // reading does not weed out repeated numbers; the second also shows that reading goes on past
    // the bad lines.
    const std::string good = SessionLogLine(ReadEvent("D1"), 0, 1);
    WriteBytes(dir.File("session.jsonl"),
               good + "{\"time\":\"x\",\"event\":\"read\"\n"  // cut short, then a newline (an earlier crash)
                      "[1,2]\n"
                      "{\"event\":\"read\"}\n"  // no time
                      "\"just a string\"\n"
                      "{\"time\":\"x\",\"event\":\"read\"} trailing\n"
                      "{\"time\":\"x\",\"event\":\"read\",\"a\":\"\\ud800\"}\n"  // a lone surrogate
                      "\n" +
                   good);
    int skipped = 0;
    const std::vector<SessionLogEntry> entries = ReadAll(dir.Path(), &skipped);
    EXPECT_EQ(entries.size(), 2u);
    // Seven lines lie between the good ones, but the blank one is not counted as skipped.
    EXPECT_EQ(skipped, 6);
}

TEST(SessionLog, AFolderThatCannotBeWrittenIsReportedOnceAndTheWorkGoesOn) {
    TempDir dir;
    // A file where the folder should be: refused even to root.
    WriteBytes(dir.File("vornel"), "not a folder");
    SessionLog log(dir.File("vornel"));
    std::vector<std::string> reports;
    log.SetFailureReport([&](const std::string& message) { reports.push_back(message); });
    // Every append returns false, but only the first calls the report. Failed() stays true through
    // the later attempts.
    EXPECT_FALSE(log.Append(ReadEvent("E1"), 0));
    EXPECT_FALSE(log.Append(ReadEvent("E2"), 0));
    EXPECT_FALSE(log.Append(ReadEvent("E3"), 0));
    EXPECT_TRUE(log.Failed());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(dir.File("vornel")), std::string::npos) << reports[0];
    EXPECT_EQ(ReadBytes(dir.File("vornel")), "not a folder");
}

TEST(SessionLog, ALogNameThatIsNotAFileIsRefused) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("session.jsonl").c_str(), 0600), 0);
    SessionLog log(dir.Path());
    int reports = 0;
    log.SetFailureReport([&](const std::string&) { ++reports; });
    EXPECT_FALSE(log.Append(ReadEvent("F1"), 0));  // returns at once: a FIFO without reader never blocks it
    EXPECT_EQ(reports, 1);
    std::vector<SessionLogEntry> entries;
    std::string error;
    // The name exists but cannot be used, so the result is Failed and not Missing, which stands
    // for a folder without a log.
    EXPECT_EQ(ReadSessionLog(dir.Path(), entries, nullptr, &error), SessionLogRead::Failed);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(SessionLog, AWriteThatFailsHalfWayIsReportedAndTheNextLineStandsAlone) {
    TempDir dir;
    SessionLog log(dir.Path());
    int reports = 0;
    log.SetFailureReport([&](const std::string&) { ++reports; });
    ASSERT_TRUE(log.Append(ReadEvent("G1"), 0));
    const std::size_t size = ReadBytes(log.CurrentPath()).size();
    {
        // Room for 20 more bytes is less than one line, so a write can start but not finish. The
        // limit ends with this block, which lets G4 be written.
        FileSizeLimit limit(size + 20);
        // Without a working limit the appends would simply succeed and the test would prove
        // nothing about failed writes.
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(log.Append(ReadEvent("G2"), 0));
        EXPECT_FALSE(log.Append(ReadEvent("G3"), 0));
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(ReadBytes(log.CurrentPath()).size(), size) << "the part written of each failed line is taken back";
    ASSERT_TRUE(log.Append(ReadEvent("G4"), 0));
    int skipped = 0;
    const std::vector<SessionLogEntry> entries = ReadAll(dir.Path(), &skipped);
    // The failed events used up no numbers: G4 is number 2 and links straight to G1.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].unit.serial, "G4");
    EXPECT_EQ(skipped, 0);
    const std::string g1 = SessionLogLine(ReadEvent("G1"), 0, 1);
    // g1 is digested here with its newline, while other tests digest a line without one. Both
    // expectations hold only if a trailing newline makes no difference to the digest.
    EXPECT_EQ(ReadBytes(log.CurrentPath()), g1 + SessionLogLine(ReadEvent("G4"), 0, 2, SessionLogDigest(g1)));
}

TEST(SessionLog, AFailedWriteAfterAnEarlierCrashLeavesTheLogAsItWas) {
    // The disk fills at various points of the line; the log already ends in a
    // torn line from an earlier crash, which is kept and never joined to a new line.
    const std::string first = SessionLogLine(ReadEvent("H1"), 0, 1);
    const std::string torn = SessionLogLine(ReadEvent("H2"), 0, 2).substr(0, 30);
    // The amounts of room stop the write at different points. The append needs one newline to
    // close the torn line and then a line as long as first: 0 allows nothing, 1 only that newline,
    // 2 one byte of the event, and first.size() all but the last byte.
    for (std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{50}, first.size()}) {
        TempDir dir;
        SessionLog log(dir.Path());
        WriteBytes(log.CurrentPath(), first + torn);
        {
            FileSizeLimit limit(first.size() + torn.size() + room);
            ASSERT_TRUE(limit.Active());
            EXPECT_FALSE(log.Append(ReadEvent("H3"), 0)) << room;
        }
        // The newline that closes the torn line must be taken back too, not just the part of the
        // event that was written.
        EXPECT_EQ(ReadBytes(log.CurrentPath()), first + torn) << "room for " << room << " bytes";
        ASSERT_TRUE(log.Append(ReadEvent("H4"), 0));
        // The link is to first, the last whole line, and the number is 2 although the torn text
        // was cut from a line numbered 2.
        EXPECT_EQ(ReadBytes(log.CurrentPath()),
                  first + torn + "\n" + SessionLogLine(ReadEvent("H4"), 0, 2, SessionLogDigest(first)))
            << room << ": the torn line is passed over by the chain too";
        int skipped = 0;
        const std::vector<SessionLogEntry> entries = ReadAll(dir.Path(), &skipped);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1].unit.serial, "H4");
        EXPECT_EQ(skipped, 1);
    }
}

TEST(SessionLog, NoLogIsMissingNotAnError) {
    TempDir dir;
    std::vector<SessionLogEntry> entries;
    // The count of skipped lines and the error text are both optional, so null is passed for each.
    EXPECT_EQ(ReadSessionLog(dir.Path(), entries, nullptr, nullptr), SessionLogRead::Missing);
    EXPECT_TRUE(entries.empty());
}

TEST(SessionLog, TheFolderComesFromTheStateHome) {
    {
        // Each case has its own block so that its ScopedEnv objects are gone before the next case
        // sets the same variables.
        ScopedEnv state("XDG_STATE_HOME", "/var/tmp/state");
        ScopedEnv home("HOME", "/home/tech");
        EXPECT_EQ(DefaultSessionLogFolder(), "/var/tmp/state/vornel");
    }
    {
        ScopedEnv state("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
        ScopedEnv home("HOME", "/home/tech");
        EXPECT_EQ(DefaultSessionLogFolder(), "/home/tech/.local/state/vornel");
    }
    {
        ScopedEnv state("XDG_STATE_HOME", nullptr);
        ScopedEnv home("HOME", "/home/tech");
        EXPECT_EQ(DefaultSessionLogFolder(), "/home/tech/.local/state/vornel");
    }
    {
        ScopedEnv state("XDG_STATE_HOME", "");
        ScopedEnv home("HOME", nullptr);
        // With no HOME to fall back on there is no folder to name. A log built on that result must
        // fail its append and report it, like any other folder that cannot be used.
        EXPECT_EQ(DefaultSessionLogFolder(), "");
        SessionLog log(DefaultSessionLogFolder());
        int reports = 0;
        log.SetFailureReport([&](const std::string&) { ++reports; });
        EXPECT_FALSE(log.Append(ReadEvent("H1"), 0));
        EXPECT_EQ(reports, 1);
    }
}

TEST(SessionLog, NewFoldersArePrivate) {
    TempDir dir;
    SessionLog log(dir.File("a/b/vornel"));
    ASSERT_TRUE(log.Append(ReadEvent("P1"), 0));
    struct stat st {};
    ASSERT_EQ(stat(dir.File("a/b/vornel").c_str(), &st), 0);
    // The folder must have exactly the owner's three permissions. For the file below, only the
    // group and other bits are checked, and they must be clear.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(log.CurrentPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

}  // namespace
