// The plant's history on a real PostgreSQL server (started by the suite):
// two stations pushing at once, one offline for part of the run, give the
// union of their logs; a push again changes nothing; a cut one resumes; a log
// that was changed, or one that does not follow the server's, is refused,
// named, and the server itself refuses a forged event; a server that is down,
// refuses the password or hangs is reported, bounded, and nothing is lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "files/HistoryQueries.h"
#include "files/PlantStore.h"
#include "files/SessionLog.h"
#include "support/PostgresServer.h"
#include "support/SampleJobs.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"
#include "support/TcpPeers.h"

namespace {

const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {100, 0.3, -0.01}};

class PlantStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new PostgresServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->Ok()) << "the PostgreSQL server did not start (is Debian's postgresql installed?)";
        static int n = 0;
        database = "plant" + std::to_string(++n);
        ASSERT_TRUE(server->CreateDatabase(database));
    }
    std::unique_ptr<PlantDatabase> Database(int port = 0, PlantTimeouts timeouts = {}) const {
        std::string conninfo = server->Conninfo(database);
        if (port != 0) conninfo = "host=127.0.0.1 port=" + std::to_string(port) + " user=vornel dbname=" + database;
        return MakePlantDatabase(conninfo, timeouts);
    }
    static void Jobs(JobLog& log, const std::string& serial, int count, std::time_t from = JOB_DAY) {
        for (int i = 0; i < count; ++i) {
            const std::time_t when = from + i * DAY;
            ASSERT_TRUE(log.Read(serial, when));
            ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, serial, when + 60, GOOD));
        }
    }
    // Every event of the logs, as the server keys and keeps them.
    static std::vector<StoredEvent> UnionOf(const std::vector<std::string>& folders) {
        std::vector<StoredEvent> all;
        for (const std::string& folder : folders) {
            std::vector<SessionLogEntry> entries;
            int skipped = 0;
            std::string error;
            EXPECT_EQ(ReadSessionLog(folder, entries, &skipped, &error), SessionLogRead::Ok) << error;
            for (const SessionLogEntry& e : entries) all.push_back(StoredEventOf(e, "HERE"));
        }
        std::sort(all.begin(), all.end(), [](const StoredEvent& a, const StoredEvent& b) {
            return std::tie(a.station, a.seq) < std::tie(b.station, b.seq);
        });
        return all;
    }
    std::vector<StoredEvent> OnServer() const {
        auto db = Database();
        PlantStore store(*db);
        std::vector<StoredEvent> events;
        EXPECT_TRUE(store.AllEvents(events)) << store.Message();
        return events;
    }
    bool Push(const std::string& folder, PlantPush& push, std::string* message = nullptr, int port = 0,
              int batch = PLANT_PUSH_BATCH) const {
        auto db = Database(port, {2, 2000});
        PlantStore store(*db);
        const bool ok = store.Push(folder, "HERE", push, batch);
        if (message != nullptr) *message = store.Message();
        return ok;
    }

    static PostgresServer* server;
    ScratchFolder dir;
    std::string database;
    ScopedEnv pgpass{"PGPASSFILE", server != nullptr ? server->PasswordFile() : std::string()};
};

PostgresServer* PlantStoreTest::server = nullptr;

TEST_F(PlantStoreTest, TwoStationsOneOfflineForAWhileAgreeWithTheServerOnTheUnionOfTheirLogs) {
    const std::string a = dir.File("a"), b = dir.File("b");
    JobLog benchA(a, "BENCH-A"), benchB(b, "BENCH-B");
    Jobs(benchA, "SN1", 3);
    Jobs(benchB, "SN1", 2, JOB_DAY + HOUR);  // the same unit's jobs on both benches
    PlantPush push;
    std::string message;
    // B is offline (no server where it looks): its events wait in its log.
    const int nowhere = FreeLoopbackPort();
    EXPECT_FALSE(Push(b, push, &message, nowhere));
    EXPECT_NE(message.find("cannot be reached"), std::string::npos) << message;
    EXPECT_EQ(push.waiting, 4);
    ASSERT_TRUE(Push(a, push, &message)) << message;
    EXPECT_EQ(push.pushed, 6);
    Jobs(benchB, "SN2", 2, JOB_DAY + 2 * HOUR);
    Jobs(benchA, "SN2", 5, JOB_DAY + 3 * HOUR);
    // Both back at once, in small batches so that their transactions interleave.
    PlantPush pushA, pushB;
    std::string errorA, errorB;
    bool okA = false, okB = false;
    std::thread first([&] { okA = Push(a, pushA, &errorA, 0, 3); });
    std::thread second([&] { okB = Push(b, pushB, &errorB, 0, 3); });
    first.join();
    second.join();
    ASSERT_TRUE(okA) << errorA;
    ASSERT_TRUE(okB) << errorB;
    EXPECT_EQ(pushA.serverHad, 6);
    EXPECT_EQ(pushA.pushed, 10);
    EXPECT_EQ(pushB.pushed, 8);
    EXPECT_EQ(pushB.waiting, 0);
    EXPECT_EQ(OnServer(), UnionOf({a, b}));
    // Again: nothing new, nothing doubled.
    ASSERT_TRUE(Push(a, push, &message)) << message;
    EXPECT_EQ(push.pushed, 0);
    EXPECT_EQ(OnServer(), UnionOf({a, b}));
}

TEST_F(PlantStoreTest, TheUnitsSummariesFollowEveryPushAndAreThoseOfThePlantsJobs) {
    const std::string a = dir.File("a"), b = dir.File("b");
    JobLog benchA(a, "BENCH-A"), benchB(b, "BENCH-B");
    Jobs(benchA, "SN1", 2);
    Jobs(benchA, "SN2", 1, JOB_DAY + HOUR);
    PlantPush push;
    std::string message;
    ASSERT_TRUE(Push(a, push, &message)) << message;
    EXPECT_TRUE(push.summariesMade);
    auto db = Database();
    PlantStore store(*db);
    std::vector<UnitJobSummary> rows;
    ASSERT_TRUE(store.UnitSummaries(rows)) << store.Message();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].lastJob, "BENCH-A:3");
    // SN1's next job is on the other bench: its summary follows.
    Jobs(benchB, "SN1", 1, JOB_DAY + 10 * DAY);
    ASSERT_TRUE(Push(b, push, &message)) << message;
    ASSERT_TRUE(store.UnitSummaries(rows)) << store.Message();
    std::vector<StoredEvent> events;
    ASSERT_TRUE(store.JobEvents(events)) << store.Message();
    EXPECT_EQ(rows, SummariesOfJobs(FormJobs(events)));
    EXPECT_EQ(rows[0].lastJob, "BENCH-B:1");
    // A pusher that could not make them leaves them stale: the next reader makes them.
    ASSERT_TRUE(server->Psql(database, "INSERT INTO vornel_unit_stale VALUES ('SN2')"));
    ASSERT_TRUE(server->Psql(database, "DELETE FROM vornel_unit_jobs WHERE unit_serial = 'SN2'"));
    ASSERT_TRUE(store.UnitSummaries(rows)) << store.Message();
    EXPECT_EQ(rows, SummariesOfJobs(FormJobs(events)));
}

TEST_F(PlantStoreTest, APushCutShortResumesAtTheNextWithNothingDoubled) {
    const std::string a = dir.File("a");
    JobLog bench(a, "BENCH-A");
    Jobs(bench, "SN1", 50);
    PlantPush push;
    std::string message;
    {
        // A signal after the first batch: that batch is kept, the rest waits.
        auto db = Database();
        PlantStore store(*db);
        int batches = 0;
        EXPECT_FALSE(store.Push(a, "HERE", push, 10, [&] { return ++batches > 1; }));
        EXPECT_EQ(store.Fault(), PlantFault::Interrupted);
        EXPECT_EQ(push.pushed, 10);
        EXPECT_EQ(push.waiting, 90);
    }
    {
        CuttingRelay relay(server->Port(), 40000);
        EXPECT_FALSE(Push(a, push, &message, relay.Port(), 10));
        EXPECT_TRUE(relay.Cut());
    }
    EXPECT_NE(message.find("connection was lost"), std::string::npos) << message;
    EXPECT_GT(push.pushed, 0);
    EXPECT_EQ(push.pushed % 10, 0);  // whole batches only
    EXPECT_EQ(push.waiting, 90 - push.pushed);
    const int before = 10 + push.pushed;
    ASSERT_TRUE(Push(a, push, &message)) << message;
    EXPECT_EQ(push.serverHad, before);
    EXPECT_EQ(push.pushed, 100 - before);
    EXPECT_EQ(OnServer(), UnionOf({a}));
}

TEST_F(PlantStoreTest, AChangedLogIsRefusedNamingItsLineAndTheServerRefusesAForgedEvent) {
    const std::string a = dir.File("a"), b = dir.File("b");
    JobLog benchA(a, "BENCH-A");
    Jobs(benchA, "SN1", 2);
    PlantPush push;
    std::string message;
    ASSERT_TRUE(Push(a, push, &message)) << message;
    Jobs(benchA, "SN1", 1, JOB_DAY + 5 * DAY);
    // A byte changed in the log: nothing of it is pushed, the line is named.
    std::string text;
    {
        std::ifstream in(a + "/session.jsonl", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t at = text.find("SN1");
    text[at + 2] = '7';
    {
        std::ofstream out(a + "/session.jsonl", std::ios::binary | std::ios::trunc);
        out << text;
    }
    EXPECT_FALSE(Push(a, push, &message));
    EXPECT_NE(message.find("does not verify at " + a + "/session.jsonl:"), std::string::npos) << message;
    EXPECT_EQ(push.pushed, 0);
    // Another log under the same station's name does not follow what the server has.
    JobLog impostor(b, "BENCH-A");
    Jobs(impostor, "SN9", 3);
    EXPECT_FALSE(Push(b, push, &message));
    EXPECT_NE(message.find("event 5 of the session log in " + b + " does not follow event 4 of station BENCH-A"),
              std::string::npos)
        << message;
    // One no longer than what the server has, under the same name, is not taken for it.
    const std::string c = dir.File("c");
    JobLog twin(c, "BENCH-A");
    Jobs(twin, "SN8", 1);
    EXPECT_FALSE(Push(c, push, &message));
    EXPECT_NE(message.find("event 2 of the session log in " + c + " is not the server's event 2 of station BENCH-A"),
              std::string::npos)
        << message;
    // Past our program: the server's own trigger refuses, and keeps what it has.
    std::string out;
    EXPECT_FALSE(server->Psql(database,
                              "INSERT INTO vornel_events (station, seq, time, kind, port, unit_type, unit_serial, "
                              "unit_firmware, usr, line, prev_sha256, sha256) VALUES ('BENCH-A', 9, '', 'read', '', "
                              "'', 'SN1', '', '', 'x', repeat('0', 64), '')",
                              &out));
    EXPECT_NE(out.find("does not follow its event 4 on the server"), std::string::npos) << out;
    EXPECT_FALSE(server->Psql(database, "UPDATE vornel_events SET unit_serial = 'SN2'", &out));
    EXPECT_NE(out.find("never changed or removed"), std::string::npos) << out;
    EXPECT_FALSE(server->Psql(database, "DELETE FROM vornel_events", &out));
    EXPECT_EQ(OnServer().size(), 4u);
}

TEST_F(PlantStoreTest, AServerDownRefusingOrHangingIsSaidWithinItsBoundAndTheEventsWait) {
    const std::string a = dir.File("a");
    JobLog bench(a, "BENCH-A");
    Jobs(bench, "SN1", 2);
    struct Case {
        const char* name;
        int port;
        const char* said;
    };
    SilentPeer silent;
    const std::vector<Case> cases = {
        {"down", FreeLoopbackPort(), "cannot be reached"},
        {"hangs", silent.Port(), "did not answer in time"},
    };
    for (const Case& c : cases) {
        PlantPush push;
        std::string message;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Push(a, push, &message, c.port)) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
        EXPECT_NE(message.find(c.said), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find("port=" + std::to_string(c.port)), std::string::npos) << message;
        EXPECT_EQ(push.waiting, 4) << c.name;
    }
    // The wrong password (in the password file): refused, and never shown.
    dir.Write("wrong-pgpass", "127.0.0.1:" + std::to_string(server->Port()) + ":*:vornel:not-the-password\n");
    std::filesystem::permissions(dir.File("wrong-pgpass"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    pgpass.Set(dir.File("wrong-pgpass").c_str());
    PlantPush push;
    std::string message;
    EXPECT_FALSE(Push(a, push, &message));
    EXPECT_NE(message.find("refused the connection"), std::string::npos) << message;
    EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
    EXPECT_EQ(message.find("not-the-password"), std::string::npos) << message;
    // A password in the connection string itself is masked in every message.
    auto db = MakePlantDatabase("host=127.0.0.1 port=" + std::to_string(server->Port()) +
                                " user=vornel password=hunter2-wrong dbname=" + database);
    PlantStore store(*db);
    EXPECT_FALSE(store.Open());
    EXPECT_EQ(store.Message().find("hunter2-wrong"), std::string::npos) << store.Message();
    EXPECT_EQ(store.Fault(), PlantFault::Refused);
    pgpass.Set(server->PasswordFile().c_str());
    ASSERT_TRUE(Push(a, push, &message)) << message;
    EXPECT_EQ(push.pushed, 4);
    EXPECT_EQ(OnServer(), UnionOf({a}));
}

TEST_F(PlantStoreTest, AServerWithALaterSchemaIsRefusedAndLeftAsItIs) {
    auto db = Database();
    PlantStore store(*db);
    ASSERT_TRUE(store.Open()) << store.Message();
    ASSERT_TRUE(server->Psql(database, "INSERT INTO vornel_schema (version) VALUES (2)"));
    auto again = Database();
    PlantStore later(*again);
    EXPECT_FALSE(later.Open());
    EXPECT_EQ(later.Fault(), PlantFault::Newer);
    EXPECT_NE(later.Message().find("version 2"), std::string::npos) << later.Message();
}

}  // namespace
