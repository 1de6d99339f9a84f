// The window's background push: Tick() never waits for the server (a push
// against a peer that never answers is still running when Tick returns), a
// failure becomes the status line with what waits and why, and the next try
// after the retry time pushes everything once the server answers.

#include <gtest/gtest.h>

#include <thread>

#include "files/PlantStore.h"
#include "session/PlantPusher.h"
#include "support/PostgresServer.h"
#include "support/SampleJobs.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"
#include "support/TcpPeers.h"

namespace {

const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {100, 0.3, -0.01}};

// Ticks until the push in flight has ended (bounded by its time-outs).
void TickUntilDone(PlantPusher& pusher, std::int64_t lastSeq, PlantPusher::Clock::time_point now) {
    for (int i = 0; i < 2000 && pusher.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pusher.Tick(lastSeq, now);
}

// Ticks until no push is in flight and the last tick started none (a push ends
// at the tick after it; that tick may start the next): the events the pushes
// that ended meanwhile sent.
int Settle(PlantPusher& pusher, std::int64_t lastSeq, PlantPusher::Clock::time_point now) {
    int pushed = 0;
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 2000 && pusher.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int before = pusher.Pushes();
        pusher.Tick(lastSeq, now);
        if (pusher.Pushes() > before) pushed += pusher.LastPush().pushed;
        if (!pusher.Running()) break;
    }
    return pushed;
}

TEST(PlantPusher, NeverWaitsForAServerThatHangsSaysWhatWaitsAndPushesOnceItAnswers) {
    PostgresServer server;
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(server.CreateDatabase("plant"));
    ScopedEnv pgpass("PGPASSFILE", server.PasswordFile());
    ScratchFolder dir;
    JobLog log(dir.File("state"), "BENCH-A");
    ASSERT_TRUE(log.Read("SN1", JOB_DAY));
    ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, "SN1", JOB_DAY + 60, GOOD));

    SilentPeer silent;
    PlantPusherOptions options;
    options.logFolder = dir.File("state");
    options.conninfo = "host=127.0.0.1 port=" + std::to_string(silent.Port()) + " user=vornel dbname=plant";
    options.localStation = "HERE";
    options.timeouts = {1, 500};
    options.retry = std::chrono::seconds(30);
    PlantPusher hanging(options);
    const auto t0 = PlantPusher::Clock::now();
    hanging.Tick(log.LastSeq(), t0);
    EXPECT_TRUE(hanging.Running());  // Tick came back while the push waits on the server
    TickUntilDone(hanging, log.LastSeq(), t0);
    EXPECT_FALSE(hanging.LastOk());
    EXPECT_NE(hanging.StatusLine().find("History server: 2 event(s) wait to be pushed"), std::string::npos)
        << hanging.StatusLine();
    EXPECT_NE(hanging.StatusLine().find("did not answer in time"), std::string::npos) << hanging.StatusLine();
    // No new try before the retry time, however many events come.
    hanging.Tick(log.LastSeq() + 5, t0 + std::chrono::seconds(29));
    EXPECT_FALSE(hanging.Running());

    options.conninfo = server.Conninfo("plant");
    PlantPusher pusher(options);
    pusher.Tick(0, t0);  // a first push at start
    EXPECT_EQ(Settle(pusher, log.LastSeq(), t0), 2);
    ASSERT_TRUE(pusher.LastOk()) << pusher.LastMessage();
    EXPECT_EQ(pusher.StatusLine(), "");
    // A new event starts the next push, which sends it alone.
    ASSERT_TRUE(log.Read("SN2", JOB_DAY + 3600));
    const int pushes = pusher.Pushes();
    pusher.Tick(log.LastSeq(), t0);
    EXPECT_TRUE(pusher.Running());
    EXPECT_EQ(Settle(pusher, log.LastSeq(), t0), 1);
    ASSERT_TRUE(pusher.LastOk()) << pusher.LastMessage();
    EXPECT_GT(pusher.Pushes(), pushes);
}

}  // namespace
