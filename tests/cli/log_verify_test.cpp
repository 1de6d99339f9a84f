// vornel-cli log --verify: what it prints and the exit status it ends with for
// a log whose chain holds, one that was changed, one it cannot read, one
// written before the chain, and none at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "cli/CliExit.h"
#include "cli/LogCommand.h"
#include "files/SessionLog.h"
#include "support/ScratchFolder.h"

namespace {

SessionEvent SavedEvent(const std::string& serial) {
    SessionEvent e;
    e.kind = SessionEventKind::FileSaved;
    e.unit = {"VN-2", "Vornel 1.0.7", serial};
    e.by = {"anna", "BENCH-3"};
    return e;
}

struct Printed {
    int status;
    std::string out, err;
};

Printed Verify(const std::string& folder) {
    std::ostringstream out, err;
    const int status = RunLogVerify(folder, CliConsole{out, err, false});
    return {status, out.str(), err.str()};
}

TEST(LogVerify, SaysHowFarTheChainHoldsAndEndsWithItsStatus) {
    ScratchFolder dir;
    SessionLog log(dir.Path());
    for (const char* serial : {"V1", "V2", "V3"}) ASSERT_TRUE(log.Append(SavedEvent(serial), 0));

    Printed p = Verify(dir.Path());
    EXPECT_EQ(p.status, EXIT_OK) << p.err;
    EXPECT_EQ(p.out, "the session log verifies: 3 event(s), 1 to 3, each following the one before it\n"
                     "last event 3 at " + dir.Path() + "/session.jsonl:3, SHA-256 " + log.LastDigest() + "\n");
    EXPECT_EQ(p.err, "");

    // One byte of the second event changed: named by its file and line.
    std::string bytes = dir.Read("session.jsonl");
    bytes[bytes.find("V2")] = 'W';
    dir.Write("session.jsonl", bytes);
    p = Verify(dir.Path());
    EXPECT_EQ(p.status, EXIT_LOG_BROKEN);
    EXPECT_EQ(p.out.rfind(dir.Path() + "/session.jsonl:2: changed after it was written: session.jsonl line 3 names "
                                       "another digest for it",
                          0),
              0u)
        << p.out;
    EXPECT_NE(p.out.find("1 event(s) follow each other before it, the last event 1 at"), std::string::npos) << p.out;

    // A generation that is not a file: the chain cannot be followed past it.
    std::filesystem::create_directory(dir.File(SessionLogFileName(1)));
    p = Verify(dir.Path());
    EXPECT_EQ(p.status, EXIT_FILE);
    EXPECT_NE(p.err.find("cannot verify the session log: "), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("session.1.jsonl"), std::string::npos) << p.err;
}

TEST(LogVerify, ALogFromBeforeTheChainSaysWhereItStarts) {
    ScratchFolder dir;
    dir.Write("session.jsonl", "{\"time\":\"2001-01-01T00:00:00Z\",\"event\":\"read\"}\n");
    Printed p = Verify(dir.Path());
    EXPECT_EQ(p.status, EXIT_OK);
    EXPECT_NE(p.out.find("has no chain: its 1 event(s) were written before"), std::string::npos) << p.out;

    SessionLog log(dir.Path());
    ASSERT_TRUE(log.Append(SavedEvent("V1"), 0));
    p = Verify(dir.Path());
    EXPECT_EQ(p.status, EXIT_OK);
    EXPECT_EQ(p.out.rfind("the chain starts at " + dir.Path() +
                              "/session.jsonl:2 (event 2); the 1 event(s) before it were written before the chain "
                              "and are not verified\nthe session log verifies: 1 event(s), 2 to 2",
                          0),
              0u)
        << p.out;

    p = Verify(dir.File("nothing"));
    EXPECT_EQ(p.status, EXIT_OK);
    EXPECT_NE(p.err.find("no session log in"), std::string::npos) << p.err;
}

}  // namespace
