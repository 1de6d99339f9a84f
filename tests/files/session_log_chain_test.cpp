// The session log's chain: every event names the digest of the one before it
// across rotations, and the check names the first line that does not follow,
// whatever was done to the files: a changed byte, a removed or added line, a
// generation missing or out of order.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/SessionLog.h"
#include "files/SessionLogChain.h"
#include "support/ScratchFolder.h"

namespace {

// The events differ only in their serial, which gives them lines of equal size apart from the
// number, and gives the tamperings a text to look for.
SessionEvent ReadEvent(const std::string& serial) {
    SessionEvent e;
    e.kind = SessionEventKind::Read;
    e.port = "COM1";
    e.unit = {"VN-2", "Vornel 1.0.7", serial};
    e.by = {"anna", "BENCH-3"};
    return e;
}

// A file's lines, each with its line end but the last newline.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        // Text after the last newline is returned as a line too. A CR, if there is one, stays on
        // its line, so that joining the lines again restores the bytes.
        lines.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? bytes.size() : end + 1;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string bytes;
    // Every line gets a newline, the last one too, so a file that ended without one comes back
    // with its last line ended.
    for (const std::string& line : lines) bytes += line + "\n";
    return bytes;
}

// Ten events "S001" ... "S010", three a file: session.3.jsonl holds events 1
// to 3, session.2 4 to 6, session.1 7 to 9, session.jsonl event 10.
class ChainedLog : public ::testing::Test {
public:  // the tamperings below work on it
    void SetUp() override {
        ASSERT_TRUE(dir.Ok());
        // The size is measured rather than assumed. The number 99 has two digits, like event 10,
        // the longest number written here, so three lines fit into a file and a fourth starts the
        // next one.
        const std::size_t lineSize = SessionLogLine(ReadEvent("S000"), 0, 99).size();
        SessionLog log(dir.Path(), SessionLogLimits{3 * lineSize});
        for (int i = 1; i <= 10; ++i) {
            char serial[8];
            std::snprintf(serial, sizeof serial, "S%03d", i);
            ASSERT_TRUE(log.Append(ReadEvent(serial), 0));
        }
        // Kept from the writer, so that a test can compare it with the digest the check works out
        // from the files alone.
        lastDigest = log.LastDigest();
        // All four files must be there, otherwise the tamperings would edit or rename something
        // that does not exist.
        for (int g = 0; g <= 3; ++g) ASSERT_FALSE(dir.Read(SessionLogFileName(g)).empty()) << g;
    }
    // The lines are written back as edited, with no digest brought up to date, which is what makes
    // the change visible to the check.
    void EditFile(const std::string& name, const std::function<void(std::vector<std::string>&)>& edit) {
        std::vector<std::string> lines = Lines(dir.Read(name));
        edit(lines);
        dir.Write(name, Joined(lines));
    }
    void Rename(const std::string& from, const std::string& to) {
        std::filesystem::rename(dir.File(from), dir.File(to));
    }
    SessionLogVerdict Verify() {
        SessionLogVerdict verdict;
        std::string error;
        // Ok means only that the check could be carried out. A broken chain also returns Ok, and
        // the break itself is told in verdict.fault.
        EXPECT_EQ(VerifySessionLog(dir.Path(), verdict, &error), SessionLogCheck::Ok) << error;
        return verdict;
    }

    ScratchFolder dir;
    std::string lastDigest;
};

TEST_F(ChainedLog, AnUntouchedLogVerifiesToItsLastEventAcrossRotations) {
    const SessionLogVerdict verdict = Verify();
    EXPECT_TRUE(verdict.chained);
    EXPECT_EQ(verdict.fault, SessionLogBreak::None) << verdict.why;
    EXPECT_EQ(verdict.unchained, 0);
    EXPECT_EQ(verdict.verified, 10);
    // The chain is followed from the oldest file to the newest, so it starts in the highest
    // generation and its head is in session.jsonl.
    EXPECT_EQ(verdict.start.file, "session.3.jsonl");
    EXPECT_EQ(verdict.start.line, 1);
    EXPECT_EQ(verdict.head.file, "session.jsonl");
    EXPECT_EQ(verdict.head.seq, 10);
    EXPECT_EQ(verdict.headDigest, lastDigest) << "what the writer gives is what the check ends at";
    EXPECT_EQ(verdict.headDigest.size(), 64u);

    std::string digest;
    std::int64_t seq = 0;
    std::string error;
    ASSERT_TRUE(LastUnitEventDigest(dir.Path(), "S005", &digest, &seq, &error)) << error;
    EXPECT_EQ(seq, 5);
    // session.2.jsonl holds events 4 to 6, so S005 is its second line, index 1. The digest is that
    // of the line as stored, without its newline.
    EXPECT_EQ(digest, SessionLogDigest(Lines(dir.Read("session.2.jsonl"))[1]));
    // A serial that the log does not know is no error: the call succeeds and resets both results,
    // which still held those of S005.
    ASSERT_TRUE(LastUnitEventDigest(dir.Path(), "S999", &digest, &seq, &error)) << error;
    EXPECT_EQ(digest, "");
    EXPECT_EQ(seq, 0);
}

struct Tampering {
    const char* name;
    // Gets the fixture itself, and so can edit, rename or remove files of a log that SetUp has
    // just written for this one case.
    std::function<void(ChainedLog&)> tamper;
    SessionLogBreak fault;
    const char* file;  // where the first line that does not follow is
    int line;
    const char* why;  // part of what is said about it
    // How many events were confirmed before the break: 4 when event 5 is the first that fails, and
    // 0 when the start of the chain is gone.
    std::int64_t verified;
};

class ChainBreak : public ChainedLog, public ::testing::WithParamInterface<Tampering> {};

TEST_P(ChainBreak, TheFirstLineThatDoesNotFollowIsNamed) {
    // The log is whole until here, since SetUp has already run. Whatever the check finds comes
    // from this one call.
    GetParam().tamper(*this);
    const SessionLogVerdict verdict = Verify();
    EXPECT_EQ(verdict.fault, GetParam().fault) << verdict.why;
    EXPECT_EQ(verdict.at.file, GetParam().file) << verdict.why;
    EXPECT_EQ(verdict.at.line, GetParam().line) << verdict.why;
    EXPECT_NE(verdict.why.find(GetParam().why), std::string::npos) << verdict.why;
    EXPECT_EQ(verdict.verified, GetParam().verified);
}

// Replaces the first occurrence only. The assertion guards against a tampering that quietly
// changes nothing, but being in a helper it does not end the test by itself.
void ReplaceIn(std::string& line, const std::string& from, const std::string& to) {
    const std::size_t at = line.find(from);
    ASSERT_NE(at, std::string::npos) << line;
    line.replace(at, from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Tamperings, ChainBreak,
    ::testing::Values(
        Tampering{"ChangedByte",
                  [](ChainedLog& log) {
                      log.EditFile("session.2.jsonl", [](auto& lines) { ReplaceIn(lines[1], "S005", "S00X"); });
                  },
                  SessionLogBreak::Changed, "session.2.jsonl", 2, "changed after it was written", 4},
        Tampering{"ChangedIntoNoEvent",
                  [](ChainedLog& log) {
                      // The line no longer parses as an event. It counts as changed and is not
                      // skipped as a torn line would be, because event 5 is now missing from the
                      // chain.
                      log.EditFile("session.2.jsonl", [](auto& lines) { lines[1][0] = '['; });
                  },
                  SessionLogBreak::Changed, "session.2.jsonl", 2, "not an event", 4},
        Tampering{"ChangedNumber",
                  [](ChainedLog& log) {
                      // By its number alone this would look like a gap, 6 after 4. It must be told
                      // as a changed line and not as a removed one.
                      log.EditFile("session.2.jsonl",
                                   [](auto& lines) { ReplaceIn(lines[1], "\"seq\":5,", "\"seq\":6,"); });
                  },
                  SessionLogBreak::Changed, "session.2.jsonl", 2, "numbered 6 where 5 follows", 4},
        Tampering{"RemovedLine",
                  [](ChainedLog& log) {
                      log.EditFile("session.2.jsonl", [](auto& lines) { lines.erase(lines.begin() + 1); });
                  },
                  SessionLogBreak::Removed, "session.2.jsonl", 2, "event 5 missing before it: lines removed", 4},
        Tampering{"CopiedLineAdded",
                  [](ChainedLog& log) {
                      log.EditFile("session.2.jsonl",
                                   [](auto& lines) { lines.insert(lines.begin() + 2, lines[1]); });
                  },
                  SessionLogBreak::Added, "session.2.jsonl", 3, "added", 5},
        Tampering{"LineWithoutDigestAdded",
                  [](ChainedLog& log) {
                      // The number 7 is the one expected here, so the numbering gives no hint.
                      // What gives the line away is that it has no digest after the chain has
                      // started.
                      log.EditFile("session.1.jsonl", [](auto& lines) {
                          lines.insert(lines.begin(), "{\"seq\":7,\"time\":\"1970-01-01T00:00:00Z\",\"event\":\"read\"}");
                      });
                  },
                  SessionLogBreak::Added, "session.1.jsonl", 1, "without the digest", 6},
        Tampering{"MissingGeneration",
                  [](ChainedLog& log) {
                      // Renaming session.3 closes the gap in the file names, so the loss can only
                      // be seen from the events: 3 is followed by 7, and 4 to 6 are missing.
                      std::filesystem::remove(log.dir.File("session.2.jsonl"));
                      log.Rename("session.3.jsonl", "session.2.jsonl");
                  },
                  SessionLogBreak::Removed, "session.1.jsonl", 1,
                  "events 4 to 6 missing before it, after the end of session.2.jsonl: a generation", 3},
        Tampering{"GenerationsOutOfOrder",
                  [](ChainedLog& log) {
                      // The exchange needs a third name, because renaming onto an existing file
                      // can replace it. Read from oldest to newest the files now give events 1 to
                      // 3, 7 to 9, 4 to 6 and 10.
                      log.Rename("session.2.jsonl", "swap");
                      log.Rename("session.1.jsonl", "session.2.jsonl");
                      log.Rename("swap", "session.1.jsonl");
                  },
                  SessionLogBreak::OutOfOrder, "session.2.jsonl", 1,
                  "event 4, which follows event 3, stands later, at session.1.jsonl line 1: a generation out of order",
                  3},
        Tampering{"OldestGenerationMissing",
                  [](ChainedLog& log) { std::filesystem::remove(log.dir.File("session.3.jsonl")); },
                  SessionLogBreak::MissingStart, "session.2.jsonl", 1, "does not start the chain", 0}),
    [](const ::testing::TestParamInfo<Tampering>& info) { return std::string(info.param.name); });

TEST_F(ChainedLog, AGapInTheGenerationsThatLosesNothingStillVerifies) {
    // A rotation cut short by a crash: session.3 moved on, session.2 not yet.
    Rename("session.3.jsonl", "session.4.jsonl");
    // session.3 has just been freed, so nothing is overwritten. The files are now 4, 3, 1 and the
    // current one, with no session.2, and still hold all ten events in order.
    Rename("session.2.jsonl", "session.3.jsonl");
    // and a line torn by a crash, after which the next event starts fresh; an
    // empty line changes no event either: both are noted.
    EditFile("session.1.jsonl", [](auto& lines) { lines.insert(lines.begin() + 1, "{\"seq\":8,\"prev_sha2"); });
    EditFile("session.jsonl", [](auto& lines) { lines.insert(lines.begin(), ""); });
    const SessionLogVerdict verdict = Verify();
    EXPECT_EQ(verdict.fault, SessionLogBreak::None) << verdict.why;
    // Event 8 names the digest of event 7 and not that of the torn piece between them, so both
    // extra lines stand outside the chain and the count stays at ten.
    EXPECT_EQ(verdict.verified, 10);
    // The size is asserted before the two entries are read by index.
    ASSERT_EQ(verdict.notEvents.size(), 2u);
    EXPECT_EQ(verdict.notEvents[0].file, "session.1.jsonl");
    EXPECT_EQ(verdict.notEvents[0].line, 2);
    EXPECT_EQ(verdict.notEvents[1].file, "session.jsonl");
    EXPECT_EQ(verdict.notEvents[1].line, 1);
}

// A crash that cut the last line just before its newline left a whole event:
// the next append's newline ends it, so the new line is numbered and chained
// after it, and it is not rotated away unended (where the log is full).
TEST(SessionLogChain, ALineCutJustBeforeItsNewlineIsFollowedOnceTheNextAppendEndsIt) {
    const std::size_t lineSize = SessionLogLine(ReadEvent("C0"), 0, 1).size();
    // With the first limit the log never rotates. With the second, two lines fill it, so the third
    // append meets a full file whose last line is not ended yet.
    for (const std::uint64_t rotateBytes : {std::uint64_t{1024 * 1024}, std::uint64_t{2 * lineSize}}) {
        ScratchFolder dir;
        SessionLog log(dir.Path(), SessionLogLimits{rotateBytes});
        ASSERT_TRUE(log.Append(ReadEvent("C1"), 0));
        // Built just as the writer would have done it, with number 2 and the digest of C1, so that
        // only the line end is missing.
        const std::string c2 = SessionLogLine(ReadEvent("C2"), 0, 2, log.LastDigest());
        // The cut is made at the first CR or LF, which drops the whole line end. The log object
        // knows nothing of this write, so its next append has to look at the file to find that
        // number 2 is taken.
        dir.Write("session.jsonl", dir.Read("session.jsonl") + c2.substr(0, c2.find_first_of("\r\n")));
        ASSERT_TRUE(log.Append(ReadEvent("C3"), 0));

        std::vector<SessionLogEntry> entries;
        std::string error;
        ASSERT_EQ(ReadSessionLog(dir.Path(), entries, nullptr, &error), SessionLogRead::Ok) << error;
        ASSERT_EQ(entries.size(), 3u) << rotateBytes;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].unit.serial, "C" + std::to_string(i + 1)) << rotateBytes;
            // C3 must get number 3. Numbering from what the object last wrote itself would give 2
            // a second time.
            EXPECT_EQ(entries[i].seq, static_cast<std::int64_t>(i + 1)) << rotateBytes << ": numbered once";
        }
        SessionLogVerdict verdict;
        ASSERT_EQ(VerifySessionLog(dir.Path(), verdict, &error), SessionLogCheck::Ok) << error;
        EXPECT_EQ(verdict.fault, SessionLogBreak::None) << rotateBytes << ": " << verdict.why;
        EXPECT_EQ(verdict.verified, 3) << rotateBytes;
    }
}

TEST(SessionLogChain, ALogWrittenBeforeTheChainIsVerifiedFromWhereTheChainStarts) {
    ScratchFolder dir;
    // The first line has neither number nor digest, the second has a number only. Neither belongs
    // to a chain.
    const std::string before =
        "{\"time\":\"2001-01-01T00:00:00Z\",\"event\":\"read\"}\n"
        "{\"seq\":2,\"time\":\"2001-01-01T00:00:01Z\",\"event\":\"read\"}\n";
    dir.Write("session.jsonl", before);
    SessionLog log(dir.Path());
    ASSERT_TRUE(log.Append(ReadEvent("L1"), 0));
    ASSERT_TRUE(log.Append(ReadEvent("L2"), 0));
    // The numbering goes on from the 2 found in the old line, so the two new events are 3 and 4.
    EXPECT_EQ(log.LastSeq(), 4);

    SessionLogVerdict verdict;
    std::string error;
    ASSERT_EQ(VerifySessionLog(dir.Path(), verdict, &error), SessionLogCheck::Ok) << error;
    EXPECT_EQ(verdict.fault, SessionLogBreak::None) << verdict.why;
    EXPECT_EQ(verdict.unchained, 2);
    EXPECT_EQ(verdict.start.line, 3);
    EXPECT_EQ(verdict.start.seq, 3);
    // Only chained events count as verified; the two older lines are reported apart, as unchained.
    EXPECT_EQ(verdict.verified, 2);
    EXPECT_EQ(verdict.headDigest, log.LastDigest());

    // The chain's first line binds the last line written before it.
    std::vector<std::string> lines = Lines(dir.Read("session.jsonl"));
    ReplaceIn(lines[1], "00:00:01", "00:00:02");
    dir.Write("session.jsonl", Joined(lines));
    ASSERT_EQ(VerifySessionLog(dir.Path(), verdict, &error), SessionLogCheck::Ok) << error;
    EXPECT_EQ(verdict.fault, SessionLogBreak::Changed) << verdict.why;
    EXPECT_EQ(verdict.at.line, 2);

    // A log without any chain has nothing to verify, and says so.
    ScratchFolder old;
    old.Write("session.jsonl", before);
    ASSERT_EQ(VerifySessionLog(old.Path(), verdict, &error), SessionLogCheck::Ok) << error;
    // The call returns Ok here as well, so a caller has to look at chained before taking the
    // absence of a fault as a verified log.
    EXPECT_FALSE(verdict.chained);
    EXPECT_EQ(verdict.unchained, 2);
    ScratchFolder none;
    // A folder without a log is told apart from a log that has no chain.
    EXPECT_EQ(VerifySessionLog(none.Path(), verdict, &error), SessionLogCheck::Missing);
}

}  // namespace
