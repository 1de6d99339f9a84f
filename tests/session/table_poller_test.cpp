/*
 * Drives the table window's poller against a simulated unit and checks the status and position
 * texts it shows, the frames it sends and the port errors it reports. SetUp opens the link and
 * starts the poller, so a test body begins with polling under way. Each Tick moves simulated time
 * on and steps the poller once; RunUntil repeats that until a condition holds or its limit of
 * ticks is reached. The exchange, schedule and handover belong to the shared link the poller uses,
 * so a test can watch or disturb the link from outside the poller.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/FrameCount.h"
#include "link/DevLink.h"
#include "session/TablePoller.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/TickLoop.h"

namespace {

// The table window's polling stepped tick by tick against the simulated unit.
class TablePollerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(link.Open(ComNumber(1)));
        poller.Start();
    }
    // A port error is also kept in portErrors, so errors from ticks whose result RunUntil drops
    // can still be counted.
    TablePollResult Tick() {
        sim.Advance(10);
        TablePollResult r = poller.Step();
        if (r.portError) portErrors.emplace_back(r.portError);
        ++ticks;
        return r;
    }
    bool RunUntil(const std::function<bool()>& done, int limit = 5000) {
        return RunTicksUntil([this] { Tick(); }, done, limit);
    }
    int CountFrames(const std::string& frame) const { return CountFramesEqualTo(sim, frame); }

    // Members are built in the order declared: opener needs sim, shared needs opener, the
    // references are taken from shared, and poller needs shared and unitCopy. Moving one above
    // what it is built from breaks the fixture.
    SimUnit sim;
    SimPortOpener opener{sim};
    SharedLink shared{opener};
    DevLink& link = shared.Link();
    FrameExchange& exchange = shared.Exchange();
    LinkSchedule& schedule = shared.Schedule();
    LinkHandover& handover = shared.Handover();
    UnitCopy unitCopy;
    TablePoller poller{shared, unitCopy};
    std::vector<std::string> portErrors;
    long ticks = 0;
};

TEST_F(TablePollerTest, ShowsStatusAndPointerPosition) {
    EXPECT_EQ(poller.Status(), "");
    EXPECT_EQ(poller.PointerPos(), "");
    sim.SetToolPosition(1234);
    ASSERT_TRUE(RunUntil([&] { return poller.Status() == "Online"; }));
    EXPECT_EQ(poller.PointerPos(), "123.4");

    struct Case {
        uint8_t status;
        const char* text;
    };
    // 82 stands last so that the unit is Online again when the position checks below begin.
    const Case cases[] = {{150, "Calibrating"}, {113, "Busy"}, {7, "Error"}, {82, "Online"}};
    for (const Case& c : cases) {
        sim.SetStatus(c.status);
        EXPECT_TRUE(RunUntil([&] { return poller.Status() == c.text; })) << int(c.status);
    }

    sim.SetToolPosition(0);
    EXPECT_TRUE(RunUntil([&] { return poller.PointerPos() == "0.0"; }));
    sim.SetNoTarget(true);
    EXPECT_TRUE(RunUntil([&] { return poller.PointerPos() == "Error"; }));

    // Only status requests go out, and every one of them is answered in turn.
    ASSERT_FALSE(sim.FrameLog().empty());
    EXPECT_EQ(CountFrames("S208600R07P?"), static_cast<int>(sim.FrameLog().size()));
    EXPECT_TRUE(portErrors.empty());
}

TEST_F(TablePollerTest, StartsFromWhateverStateTheMainSequenceLeft) {
    // The main sequence was waiting for an identification the unit never answers.
    sim.SetSilent(true);
    // The exchange is stepped by hand rather than through Tick, so ticks is still 0 when the
    // poller takes over in mid-exchange.
    exchange.Send(EncodeIdent(link.BusAddress()));
    for (int i = 0; i < 100 && !exchange.AwaitingReply(); ++i) exchange.Step();
    sim.SetSilent(false);
    poller.Start();
    // That reply is the main sequence's: it is awaited (here in vain) and not shown.
    EXPECT_TRUE(handover.Active());
    EXPECT_TRUE(exchange.AwaitingReply());
    sim.SetStatus(150);
    EXPECT_TRUE(RunUntil([&] { return poller.Status() == "Calibrating"; }));
    EXPECT_GE(ticks, DEFAULT_RX_TIMEOUT);
    EXPECT_TRUE(schedule.unsynced);
}

TEST_F(TablePollerTest, SilentUnitShowsOfflineThenRecovers) {
    ASSERT_TRUE(RunUntil([&] { return poller.Status() == "Online"; }));
    sim.InjectFault(SimFault::Silent);
    ASSERT_TRUE(RunUntil([&] { return poller.Status() == "Offline"; }, 600));
    EXPECT_EQ(poller.PointerPos(), "");
    // An empty receive buffer shows that nothing of an earlier reply is left to be taken for a new
    // one.
    EXPECT_EQ(link.Rx()[0], '\0');
    const long frames = static_cast<long>(sim.FrameLog().size());
    sim.InjectFault(SimFault::None);
    ASSERT_TRUE(RunUntil([&] { return poller.Status() == "Online"; }));
    EXPECT_GT(static_cast<long>(sim.FrameLog().size()), frames);  // polling went on
}

TEST_F(TablePollerTest, BadAndGarbledRepliesShowOffline) {
    ASSERT_TRUE(RunUntil([&] { return poller.Status() == "Online"; }));
    // Neither fault is cleared here, unlike Silent in the test above, so the return to Online also
    // shows that each wears off by itself.
    for (SimFault fault : {SimFault::BadStatus, SimFault::Garbled}) {
        sim.InjectFault(fault);
        EXPECT_TRUE(RunUntil([&] { return poller.Status() == "Offline"; }, 100));
        EXPECT_TRUE(RunUntil([&] { return poller.Status() == "Online"; }, 100));
    }
}

TEST_F(TablePollerTest, PortLostWhileWaitingForTheReply) {
    ASSERT_TRUE(RunUntil([&] { return exchange.AwaitingReply(); }));
    sim.HangUp();
    TablePollResult r = Tick();
    ASSERT_NE(r.portError, nullptr);
    // The two port-loss messages differ in one letter: capital P when lost while waiting for a
    // reply, small p when lost while sending.
    EXPECT_STREQ(r.portError, "COM Port Error");
    EXPECT_FALSE(link.IsOpen());
    // Polling stops for good: later ticks send nothing and report nothing.
    const size_t frames = sim.FrameLog().size();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Tick().portError, nullptr);
    EXPECT_EQ(sim.FrameLog().size(), frames);
    EXPECT_EQ(portErrors.size(), 1u);
}

TEST_F(TablePollerTest, PortLostWhileSending) {
    // A frame in Tx with no reply awaited yet means the request is still to be sent, so the port
    // is lost on the sending side.
    ASSERT_TRUE(RunUntil([&] { return !exchange.AwaitingReply() && link.Tx()[0] != '\0'; }));
    sim.HangUp();
    TablePollResult r = Tick();
    ASSERT_NE(r.portError, nullptr);
    EXPECT_STREQ(r.portError, "COM port error");
    EXPECT_FALSE(link.IsOpen());
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_EQ(portErrors.size(), 1u);
}

TEST_F(TablePollerTest, ClosedLinkDoesNothing) {
    link.Close();
    for (int i = 0; i < 20; ++i) {
        TablePollResult r = Tick();
        EXPECT_FALSE(r.textsChanged);
        EXPECT_EQ(r.portError, nullptr);
    }
    EXPECT_TRUE(sim.FrameLog().empty());
}

}  // namespace
