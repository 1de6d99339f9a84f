// vornel-cli on a line that spoils a reply in every transfer: each command
// gives its transfer up after --max-restarts restarts in a row (exit 11),
// names the faults and what to check, and leaves files as any failed command.

#include <gtest/gtest.h>

#include <filesystem>

#include "CliFixture.h"
#include "files/CalFile.h"

namespace {

// The error_code overload does not throw: a path that cannot be examined counts as absent, the
// same as one that is not there.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Begins with "; " because it follows the closing bracket of the fault counts. It has no line end,
// since some commands add a further clause about what the unit now holds.
constexpr char CHECK[] = "; check the cable and the adapter, and that no other program uses the port";

}  // namespace

// Each case runs one command against the shared simulator, and the callback given to Run turns the
// fault on only when the chosen run is about to send. With two restarts allowed, the first try and
// both restarts each meet a spoiled reply, hence "3 spoiled replies" after "2 restarts".
TEST_F(CliSessionTest, ATransferRestartedTooOftenIsGivenUpWithExitElevenNamingItsFaults) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    struct Case {
        std::vector<std::string> args;
        RunKind spoiled;  // the run whose replies are spoiled from its start
        // The period handed to SetPeriodicFault: 3 spoils every third reply, 1 spoils each one.
        int every;
        // Matched as a substring of the error output, so a case may stop early; those ending in a
        // line end also pin that no further clause follows.
        std::string says;
    } cases[] = {
        {{"read", dir.File("unit.cal")},
         RunKind::Read,
         3,
         "vornel-cli: the read was given up after 2 restarts (3 spoiled replies: 3 garbled, 0 bad status, "
         "0 time-outs, 0 cut short)" +
             std::string(CHECK) + "\n"},
        {{"status"}, RunKind::Read, 3, "vornel-cli: the read was given up after 2 restarts"},
        {{"verify", file}, RunKind::Read, 3, "vornel-cli: the read was given up after 2 restarts"},
        {{"zero", "--to", "0fs"}, RunKind::Read, 3, "vornel-cli: the read was given up after 2 restarts"},
        {{"write", file},
         RunKind::Read,
         3,
         "vornel-cli: the read was given up after 2 restarts (3 spoiled replies: 3 garbled, 0 bad status, "
         "0 time-outs, 0 cut short)" +
             std::string(CHECK) + "; nothing was written\n"},
        {{"write", file},
         RunKind::Write,
         3,
         "vornel-cli: the write was given up after 2 restarts (3 spoiled replies: 3 garbled, 0 bad status, "
         "0 time-outs, 0 cut short)" +
             std::string(CHECK) + "; the write did not complete, the unit may hold a partial parameter set\n"},
        {{"factory-reset", "--yes"},
         RunKind::FactoryReset,
         3,
         "the factory reset was given up after 2 restarts (3 spoiled replies: 3 garbled, 0 bad status, 0 time-outs, "
         "0 cut short)" +
             std::string(CHECK) + "; the write did not complete, the unit may hold a partial parameter set"},
        {{"zero", "--to", "225"},
         RunKind::Zero,
         1,
         "vornel-cli: the zero-offset transfer was given up after 2 restarts (3 spoiled replies: 3 garbled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + RunKindName(c.spoiled));
        // The simulator outlives each case: the one before leaves its fault switched on and may
        // have changed the parameters, so both are put back before the next command.
        sim.LoadParams(SampleRecord());
        sim.SetPeriodicFault(SimFault::None, 0);
        // Lets the fault be set once per case, even if the condition below holds again after a
        // restart.
        bool spoiled = false;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--max-restarts", "2"});
        EXPECT_EQ(Run(args,
                      [&](CliSession& s) {
                          // Write makes a read run before its write run, so the run kind decides
                          // which of the two is spoiled. Waiting for a moment with no reply due
                          // keeps an exchange already under way out of the fault.
                          if (!spoiled && s.Phase() == CliPhase::Transfer && s.Run() == c.spoiled &&
                              s.Session().Sequencer().State() == SequencerState::Poll &&
                              !s.Session().Shared().Exchange().AwaitingReply() && s.Link().Tx()[0] == '\0') {
                              sim.SetPeriodicFault(SimFault::Garbled, c.every);
                              spoiled = true;
                          }
                      }),
                  EXIT_GAVE_UP);
        // Tells a callback that never met its moment from a command that did not give up.
        EXPECT_TRUE(spoiled);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        // The first line end after "given up" must be the last character, so nothing is printed
        // after that message.
        EXPECT_EQ(err.str().find("\n", err.str().find("given up")), err.str().size() - 1) << "the last line";
        EXPECT_FALSE(session->Link().IsOpen());
        EXPECT_EQ(out.str().find("saved"), std::string::npos);
        EXPECT_EQ(out.str().find("verified"), std::string::npos);
    }
    // Nothing was saved where read would have saved.
    EXPECT_FALSE(Exists(dir.File("unit.cal")));
}

// For the watch, giving up the table read is not the end: it prints a note and goes on polling.
// One restart is allowed, so two spoiled replies use it up.
TEST_F(CliSessionTest, StatusWatchGoesOnWithoutTheGaugeWhenItsTableReadIsGivenUp) {
    sim.LoadParams(SampleRecord());
    bool spoiled = false;
    size_t noteAt = std::string::npos;
    EXPECT_EQ(Run(
                  {"status", "--watch", "--max-restarts", "1"},
                  [&](CliSession& s) {
                      if (!spoiled && s.Phase() == CliPhase::Transfer) {
                          sim.SetPeriodicFault(SimFault::BadStatus, 4);
                          spoiled = true;
                      }
                      // Marks where the output stands when watching begins and clears the fault,
                      // so that the lines counted below come from undisturbed polls.
                      if (spoiled && noteAt == std::string::npos && s.Phase() == CliPhase::Watching) {
                          noteAt = out.str().size();
                          sim.SetPeriodicFault(SimFault::None, 0);
                      }
                  },
                  3000),
              -1)
        << "still watching: " << err.str();
    // Must stop the test here: substr throws when its start lies past the end, as npos does.
    ASSERT_NE(noteAt, std::string::npos);
    EXPECT_NE(err.str().find("vornel-cli: the read was given up after 1 restart (2 spoiled replies: 0 garbled, "
                             "2 bad status, 0 time-outs, 0 cut short)" +
                             std::string(CHECK) + "; the gauge reading is not shown\n"),
              std::string::npos)
        << err.str();
    // A line after every poll from then on, without a gauge reading.
    const std::string after = out.str().substr(noteAt);
    size_t lines = 0;
    // Searching again from one past each match counts every status line once and ends at npos.
    for (size_t at = after.find("Status: Online"); at != std::string::npos; at = after.find("Status: Online", at + 1))
        ++lines;
    EXPECT_GE(lines, 20u) << after;
    EXPECT_NE(after.find("  Gauge: -  "), std::string::npos) << after;
    // The session is still running after Run returned -1, so the test ends the watch itself; an
    // interrupted watch counts as success.
    EXPECT_EQ(session->Interrupt(), EXIT_OK);
}
