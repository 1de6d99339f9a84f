// Two vornel-cli programs logging to one state folder at once keep one chain,
// and `vornel-cli log --verify` checks it: exit 0, and 14 once a line is changed.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/CliFixture.h"
#include "files/SessionLog.h"
#include "support/CheckedChild.h"

#ifndef VORNEL_CLI_PATH
#error "VORNEL_CLI_PATH must name the vornel-cli program"
#endif

namespace {

// Starts two programs with the same XDG_STATE_HOME, so both append to one session.jsonl under that
// folder. The log is then read back in this process, and the number of entries found there is what
// the verify program must report. Last, one byte of the file is altered and verify is run again
// with the same environment.
TEST(CliProgram, TwoProgramsLoggingAtOnceKeepOneChainThatLogVerifyChecks) {
    CliTempDir dir;
    Sim first({"--factory"});
    Sim second({"--factory"});
    const std::vector<std::string> env = {"XDG_STATE_HOME=" + dir.File("state")};
    {
        Child a(VORNEL_CLI_PATH, {"read", dir.File("a.cal"), "--port", first.Device()}, env);
        // Both are started before either is waited for, so that their writes to the log can
        // overlap.
        Child b(VORNEL_CLI_PATH, {"read", dir.File("b.cal"), "--port", second.Device()}, env);
        EXPECT_EQ(a.Wait(), 0) << a.err;
        EXPECT_EQ(b.Wait(), 0) << b.err;
    }
    const std::string folder = dir.File("state/vornel");
    std::vector<SessionLogEntry> entries;
    ASSERT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
    ASSERT_GE(entries.size(), 2u);

    Child verify(VORNEL_CLI_PATH, {"log", "--verify"}, env);
    EXPECT_EQ(verify.Wait(), 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("the session log verifies: " + std::to_string(entries.size()) + " event(s)"),
              std::string::npos)
        << verify.out;

    const std::string path = folder + "/session.jsonl";
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The text searched for is 9 characters long, so the index lands on the name's first letter.
    // Flipping 0x20 swaps an ASCII letter's case, which keeps the line's length and its JSON
    // valid.
    bytes[bytes.find("\"event\":\"") + 9] ^= 0x20;  // the first event's name, one letter's case
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Child again(VORNEL_CLI_PATH, {"log", "--verify"}, env);
    EXPECT_EQ(again.Wait(), 14) << again.out << again.err;
    EXPECT_NE(again.out.find(folder + "/session.jsonl:1: changed after it was written"), std::string::npos)
        << again.out;
}

}  // namespace
