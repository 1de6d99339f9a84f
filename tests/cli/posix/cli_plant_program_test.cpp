// vornel-cli history push, history --plant and due --plant as programs, on a
// real PostgreSQL server: two stations pushing at once, one of them offline
// first, and both then see the plant's jobs, each named with its station; a
// server that is down queues the events (exit 16) and the station's own
// history is shown, saying so; a password where others could read it is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CheckedChild.h"
#include "support/PostgresServer.h"
#include "support/SampleJobs.h"
#include "support/ScratchFolder.h"

#ifndef VORNEL_CLI_PATH
#error "VORNEL_CLI_PATH must name the vornel-cli program"
#endif

namespace {

// The tests here lay down calibration jobs directly in a station's state folder, then run
// vornel-cli as a child whose environment names that folder and a history server. A station is
// thus no more than a folder name, and several can share one database. The exit code, the two
// output streams and the event counts show what was pushed, what still waits and which server
// setting was refused. Calibrate must come before the push that is meant to carry its events.
const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {100, 0.3, -0.01}};

class CliPlantProgram : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest leave out the test's body, so no command runs without
    // a database.
    void SetUp() override {
        ASSERT_TRUE(server.Ok()) << "the PostgreSQL server did not start (is Debian's postgresql installed?)";
        ASSERT_TRUE(server.CreateDatabase("plant"));
    }
    // The station's name is its state folder, which keeps each station's log and queue apart. The
    // password travels by PGPASSFILE, which libpq reads itself, so the connection string need not
    // hold it.
    std::vector<std::string> Env(const std::string& station, const std::string& conninfo) const {
        return {"XDG_STATE_HOME=" + dir.File(station), "VORNEL_HISTORY_SERVER=" + conninfo,
                "PGPASSFILE=" + server.PasswordFile()};
    }
    // Each call adds two events, a read and a check 60 s later, and the counts expected of the
    // pushes rest on that. A job is named by the number of its first event: a station's first call
    // gives job 1, its second job 3.
    void Calibrate(const std::string& station, const std::string& serial, std::time_t when) const {
        JobLog log(dir.File(station + "/vornel"), station);
        ASSERT_TRUE(log.Read(serial, when));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, serial, when + 60, GOOD));
    }

    PostgresServer server;
    ScratchFolder dir;
};

TEST_F(CliPlantProgram, TwoStationsPushAtOnceAndSeeThePlantsJobsWithTheirStations) {
    Calibrate("BENCH-A", "SN1", JOB_DAY);
    Calibrate("BENCH-B", "SN2", JOB_DAY + HOUR);
    const std::string conninfo = server.Conninfo("plant");
    // BENCH-B is offline first: its events wait, the command says so and does not hang.
    const std::string nowhere = "host=127.0.0.1 port=" + std::to_string(FreeLoopbackPort()) + " dbname=plant";
    {
        Child offline(VORNEL_CLI_PATH, {"history", "push"}, Env("BENCH-B", nowhere));
        EXPECT_EQ(offline.Wait(), 16) << offline.err;
        EXPECT_NE(offline.err.find("cannot be reached"), std::string::npos) << offline.err;
        EXPECT_NE(offline.err.find("queued: 2 event(s) wait in the session log"), std::string::npos) << offline.err;
        // The exit code is still 16 although a history is printed: the notice goes to stderr and
        // the jobs to stdout.
        Child local(VORNEL_CLI_PATH, {"history", "--plant"}, Env("BENCH-B", nowhere));
        EXPECT_EQ(local.Wait(), 16) << local.err;
        EXPECT_NE(local.err.find("this station's own history follows"), std::string::npos) << local.err;
        EXPECT_NE(local.out.find("BENCH-B:1 "), std::string::npos) << local.out;
    }
    // Added while two events are still queued, so the next push has 2 + 2 = 4 to send. This job
    // starts at event 3, hence BENCH-B:3 below.
    Calibrate("BENCH-B", "SN1", JOB_DAY + 2 * HOUR);
    {
        Child a(VORNEL_CLI_PATH, {"history", "push"}, Env("BENCH-A", conninfo));
        // Started before the first push is waited for, so both stations can be writing to the one
        // database together.
        Child b(VORNEL_CLI_PATH, {"history", "push"}, Env("BENCH-B", conninfo));
        EXPECT_EQ(a.Wait(), 0) << a.err;
        EXPECT_EQ(b.Wait(), 0) << b.err;
        EXPECT_NE(a.out.find("history push: 2 event(s) of BENCH-A pushed to"), std::string::npos) << a.out;
        EXPECT_NE(b.out.find("history push: 4 event(s) of BENCH-B pushed to"), std::string::npos) << b.out;
        EXPECT_NE(b.out.find("; 0 waiting"), std::string::npos) << b.out;
        EXPECT_EQ(a.out.find(PostgresServer::Password()), std::string::npos);
    }
    // Nothing was logged since the last push, so a repeat must find 0 events to send and still
    // succeed.
    Child again(VORNEL_CLI_PATH, {"history", "push"}, Env("BENCH-A", conninfo));
    EXPECT_EQ(again.Wait(), 0) << again.err;
    EXPECT_NE(again.out.find("history push: 0 event(s) of BENCH-A"), std::string::npos) << again.out;

    Child history(VORNEL_CLI_PATH, {"history", "--plant", "--serial", "SN1"}, Env("BENCH-A", conninfo));
    EXPECT_EQ(history.Wait(), 0) << history.err;
    EXPECT_NE(history.out.find("BENCH-A:1 "), std::string::npos) << history.out;
    EXPECT_NE(history.out.find("BENCH-B:3 "), std::string::npos) << history.out;
    Child due(VORNEL_CLI_PATH, {"due", "--plant", "--format", "csv", "--within", "36600"}, Env("BENCH-A", conninfo));
    EXPECT_EQ(due.Wait(), 0) << due.err;
    // BENCH-B read SN1 at JOB_DAY + 2 h, later than BENCH-A's read at JOB_DAY.
    EXPECT_NE(due.out.find("BENCH-B:3"), std::string::npos) << due.out;  // SN1's last job, on the other bench
    EXPECT_NE(due.out.find("BENCH-B:1"), std::string::npos) << due.out;  // SN2's
}

TEST_F(CliPlantProgram, APasswordWhereOthersCouldReadItIsRefusedAndNeverShown) {
    Calibrate("BENCH-A", "SN1", JOB_DAY);
    const std::string withPassword = server.Conninfo("plant") + " password=" + PostgresServer::Password();
    Child fromEnvironment(VORNEL_CLI_PATH, {"history", "push"}, Env("BENCH-A", withPassword));
    EXPECT_EQ(fromEnvironment.Wait(), 16);
    EXPECT_NE(fromEnvironment.err.find("holds a password"), std::string::npos) << fromEnvironment.err;
    // The refusal must explain itself without repeating the connection string's password.
    EXPECT_EQ(fromEnvironment.err.find(PostgresServer::Password()), std::string::npos) << fromEnvironment.err;

    const std::string settings = dir.File("BENCH-A/vornel/settings.ini");
    dir.Write("BENCH-A/vornel/settings.ini", "history-server = " + withPassword + "\n");
    namespace fs = std::filesystem;
    // The mode is set outright to 0644, so the result does not depend on the umask the file was
    // created under.
    fs::permissions(settings,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // VORNEL_HISTORY_SERVER is left out so that the settings file supplies the server, and
    // PGPASSFILE names a file the test never creates, so the password can come only from the
    // settings.
    std::vector<std::string> env = {"XDG_STATE_HOME=" + dir.File("BENCH-A"), "PGPASSFILE=" + dir.File("none")};
    Child readable(VORNEL_CLI_PATH, {"history", "push"}, env);
    EXPECT_EQ(readable.Wait(), 16);
    EXPECT_NE(readable.err.find("others may read it"), std::string::npos) << readable.err;
    // Permissions are replaced, not added to, which leaves 0600. Nothing else changes between the
    // refused run and the next one.
    fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write);
    Child own(VORNEL_CLI_PATH, {"history", "push"}, env);
    EXPECT_EQ(own.Wait(), 0) << own.err;
    // Both events are still there to push, so neither refused run had marked them as sent.
    EXPECT_NE(own.out.find("2 event(s) of BENCH-A pushed"), std::string::npos) << own.out;
    EXPECT_EQ(own.out.find(PostgresServer::Password()), std::string::npos) << own.out;
}

}  // namespace
