// The history window's logic over the plant's history server: with the server
// set and answering it shows every station's units and jobs (each with its
// station); with none set, or one that hangs, this station's own, saying why,
// and it never waits for the server meanwhile.

#include <gtest/gtest.h>

#include <thread>

#include "files/CalendarDays.h"
#include "files/PlantSettings.h"
#include "files/PlantStore.h"
#include "session/HistoryView.h"
#include "support/PostgresServer.h"
#include "support/SampleJobs.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"
#include "support/TcpPeers.h"

namespace {

const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {100, 0.3, -0.01}};
// The whole-number division drops the time of day, so this is the day after JOB_DAY. A job at
// JOB_DAY - DAY is then two days old.
const std::string TODAY = DateOfDay(JOB_DAY / DAY + 1);

// Logs one complete job: a read, then an as-found check 60 seconds later. A failed ASSERT leaves
// only this helper, and the calling test runs on.
void Calibrate(JobLog& log, const std::string& serial, std::time_t when) {
    ASSERT_TRUE(log.Read(serial, when));
    ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, serial, when + 60, GOOD));
}

// Polls until the plant's answer came (bounded by the server's time-outs).
bool WaitForPlant(HistoryBrowser& browser) {
    // 2000 polls 10 ms apart give up after about 20 seconds. True means that the reading has
    // ended, even if it failed, so callers test ShowsPlant separately.
    for (int i = 0; i < 2000; ++i) {
        if (browser.PollPlant()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<std::string> Serials(const std::vector<UnitDue>& units) {
    std::vector<std::string> serials;
    for (const UnitDue& u : units) serials.push_back(u.serial);
    // Sorted so that comparisons do not depend on the order in which units are listed.
    std::sort(serials.begin(), serials.end());
    return serials;
}

TEST(PlantHistoryView, ShowsThePlantsUnitsAndJobsWithTheirStations) {
    PostgresServer server;
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(server.CreateDatabase("plant"));
    // The PostgreSQL client library takes the password from the file this variable names, so the
    // connection string need not carry it.
    ScopedEnv pgpass("PGPASSFILE", server.PasswordFile());
    ScratchFolder dir;
    JobLog a(dir.File("a"), "BENCH-A");
    JobLog b(dir.File("b"), "BENCH-B");
    // SN1 is calibrated at both stations, first at BENCH-A and two days later at BENCH-B. That
    // gives one unit whose history has to be joined across stations.
    Calibrate(a, "SN1", JOB_DAY - 3 * DAY);
    Calibrate(b, "SN1", JOB_DAY - DAY);
    Calibrate(b, "SN2", JOB_DAY - 2 * DAY);
    for (const char* folder : {"a", "b"}) {
        auto database = MakePlantDatabase(server.Conninfo("plant"));
        // Both folders are pushed with the same station argument, yet the jobs further down still
        // show BENCH-A and BENCH-B, the names their logs were written with.
        PlantStore store(*database);
        PlantPush push;
        ASSERT_TRUE(store.Push(dir.File(folder), "HERE", push)) << store.Message();
    }
    // The same units as `due --plant` gives.
    std::vector<UnitDue> due;
    {
        auto database = MakePlantDatabase(server.Conninfo("plant"));
        PlantStore store(*database);
        long long day = 0;
        ASSERT_TRUE(DayOfDate(TODAY, &day));
        ASSERT_TRUE(ReadPlantUnits(store, day, due)) << store.Message();
    }

    ScopedEnv setting(HISTORY_SERVER_VARIABLE, server.Conninfo("plant"));
    JobLog own(dir.File("c"), "BENCH-C");
    // SN3 is never pushed to the server, so its presence or absence tells which of the two
    // histories the browser is showing.
    Calibrate(own, "SN3", JOB_DAY - DAY);
    HistoryBrowser browser(dir.File("c"), TODAY);
    ASSERT_TRUE(browser.Reload()) << browser.Message();
    browser.StartPlant();
    // Holds even if the server has already answered, because the plant's units are taken over only
    // when PollPlant is called.
    EXPECT_EQ(Serials(browser.AllUnits()), std::vector<std::string>{"SN3"});  // its own until the plant's came
    ASSERT_TRUE(WaitForPlant(browser));
    ASSERT_TRUE(browser.ShowsPlant());
    EXPECT_NE(browser.Source().find("The plant's history on the history server"), std::string::npos)
        << browser.Source();
    EXPECT_EQ(Serials(browser.AllUnits()), (std::vector<std::string>{"SN1", "SN2"}));
    EXPECT_EQ(Serials(browser.AllUnits()), Serials(due));
    // A reload keeps the plant's units.
    ASSERT_TRUE(browser.Reload());
    EXPECT_EQ(Serials(browser.AllUnits()), (std::vector<std::string>{"SN1", "SN2"}));

    browser.SetFilter("SN1");
    // One row although two stations logged SN1: units are joined by serial number, and the
    // stations appear in the job rows.
    ASSERT_EQ(browser.Rows().size(), 1U);
    ASSERT_TRUE(browser.SelectRow(0));
    const std::vector<HistoryJobRow>& jobs = browser.JobRowsOfUnit();
    ASSERT_EQ(jobs.size(), 2U);
    EXPECT_EQ(jobs[0].station, "BENCH-A");  // oldest first, across stations
    EXPECT_EQ(jobs[1].station, "BENCH-B");
    // Two entries, as many as SN1 has as-found checks.
    EXPECT_EQ(browser.Drift().size(), 2U);
}

TEST(PlantHistoryView, ShowsTheStationsOwnSayingWhyWhenNoServerIsSetOrItHangs) {
    // Must outlive the loop, since the second case connects to its port.
    SilentPeer silent;
    struct Case {
        const char* name;
        std::string conninfo;  // "": no server set
        const char* said;
    };
    const std::vector<Case> cases = {
        {"not set", "", "This station's own history: no history server is set"},
        {"hangs", "host=127.0.0.1 port=" + std::to_string(silent.Port()) + " user=vornel dbname=plant",
         "did not answer in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        JobLog own(dir.File("state"), "BENCH-C");
        Calibrate(own, "SN3", JOB_DAY - DAY);
        ScopedEnv setting(HISTORY_SERVER_VARIABLE, c.conninfo.empty() ? nullptr : c.conninfo.c_str());
        HistoryBrowser browser(dir.File("state"), TODAY);
        ASSERT_TRUE(browser.Reload()) << browser.Message();
        // Short time-outs, so that the case with the silent server ends soon.
        browser.StartPlant({1, 500});
        if (!c.conninfo.empty()) {
            // StartPlant came back while the server keeps the read waiting.
            EXPECT_TRUE(browser.PlantLoading());
            EXPECT_NE(browser.Source().find("while the plant's is read from the history server"), std::string::npos)
                << browser.Source();
            // The failed read also counts as an answer here; what it led to is checked below, in
            // common with the case that has no server.
            ASSERT_TRUE(WaitForPlant(browser));
        }
        EXPECT_FALSE(browser.PlantLoading());
        EXPECT_FALSE(browser.ShowsPlant());
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(browser.Source().rfind("This station's own history: ", 0), 0U) << browser.Source();
        EXPECT_NE(browser.Source().find(c.said), std::string::npos) << browser.Source();
        EXPECT_EQ(Serials(browser.AllUnits()), std::vector<std::string>{"SN3"});
    }
}

}  // namespace
