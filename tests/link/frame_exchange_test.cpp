#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakePort.h"
#include "link/DevLink.h"
#include "link/FrameExchange.h"

namespace {

constexpr char GOOD_STATUS_REPLY[] = "A2052012C012C0200\n19\n";
constexpr char GOOD_WRITE_REPLY[] = "A20\n19\n";

// One frame and its reply over a scripted line: what each tick does, what
// reaches the line and which half the exchange is left in.
class FrameExchangeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(link.Open(ComNumber(1)));
        // The line's initialisation is not the exchange's.
        line().written.clear();
        line().writeSizes.clear();
    }
    FakeLine& line() { return opener.line; }
    // Sends `frame`; the steps until its end is out.
    std::vector<ExchangeStep> SendWhole(const Frame& frame) {
        exchange.Send(frame);
        std::vector<ExchangeStep> steps;
        for (int limit = 1000; !exchange.AwaitingReply() && limit-- > 0;) steps.push_back(exchange.Step());
        return steps;
    }
    // Steps until the reply is judged (anything but Waiting and Holding); all the steps.
    std::vector<ExchangeStep> Collect(int limit = 1000) {
        std::vector<ExchangeStep> steps;
        while (limit-- > 0) {
            steps.push_back(exchange.Step());
            if (steps.back() != ExchangeStep::Waiting && steps.back() != ExchangeStep::Holding) break;
        }
        return steps;
    }

    FakeOpener opener;
    DevLink link{opener};
    FrameExchange exchange{link};
};

TEST_F(FrameExchangeTest, AFrameGoesOutOneCharacterPerTickThenItsReplyIsAwaited) {
    EXPECT_EQ(exchange.Step(), ExchangeStep::Idle);  // nothing built yet
    const Frame frame = EncodeStatus(link.BusAddress());
    const std::vector<ExchangeStep> steps = SendWhole(frame);
    // One tick per character and one for the frame's end.
    EXPECT_EQ(steps, std::vector<ExchangeStep>(frame.text.size() + 1, ExchangeStep::Sending));
    EXPECT_EQ(line().writeSizes, std::vector<int>(frame.text.size(), 1));
    EXPECT_EQ(line().written, frame.text);
    EXPECT_TRUE(exchange.AwaitingReply());
    EXPECT_TRUE(exchange.InFlight());

    EXPECT_EQ(exchange.Step(), ExchangeStep::Waiting);
    line().Send(std::string(GOOD_STATUS_REPLY).substr(0, 6));
    EXPECT_EQ(exchange.Step(), ExchangeStep::Waiting);
    line().Send(std::string(GOOD_STATUS_REPLY).substr(6));
    EXPECT_EQ(exchange.Step(), ExchangeStep::Good);
    // The reply is the owner's to decode, and the next frame the owner's to choose.
    EXPECT_EQ(link.TakeReply(), GOOD_STATUS_REPLY);
    EXPECT_FALSE(exchange.AwaitingReply());
    EXPECT_FALSE(exchange.InFlight());
    EXPECT_EQ(exchange.Step(), ExchangeStep::Idle);
}

TEST_F(FrameExchangeTest, EachReplyIsJudged) {
    struct Case {
        const char* what;
        std::string reply;
        ExchangeStep judged;
        size_t steps;
    };
    const Case cases[] = {
        {"good", GOOD_STATUS_REPLY, ExchangeStep::Good, 1},
        {"bad status line", "A2052\n1A\n", ExchangeStep::Bad, 1},
        {"garbled", "A20\n\n19\n", ExchangeStep::Garbled, 1},
        {"no reply: its full time-out", "", ExchangeStep::TimedOut, 20},
        {"half a reply: its full time-out", "A2052", ExchangeStep::TimedOut, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.SetRxTimeout(20);
        link.SetRxTicks(0);
        SendWhole(EncodeStatus(link.BusAddress()));
        line().Send(c.reply);
        const std::vector<ExchangeStep> steps = Collect();
        ASSERT_EQ(steps.size(), c.steps);
        EXPECT_EQ(steps.back(), c.judged);
        // Judged: the reply is no longer awaited, whatever it was.
        EXPECT_FALSE(exchange.AwaitingReply());
        link.ClearReply();
    }
}

TEST_F(FrameExchangeTest, AStoredWriteHoldsTheLinkTenGoodTicks) {
    struct Case {
        const char* what;
        Frame frame;
        size_t holdSteps;
    };
    const int addr = link.BusAddress();
    const Case cases[] = {
        {"zero offset", EncodeWriteZero(addr, 100), WAIT_AFTER_WRITE - 1},
        {"trim values", EncodeWriteTrim(addr, {1, 2, 3, 4, 5}), WAIT_AFTER_WRITE - 1},
        {"memory page", EncodeWritePage(addr, 2, DeviceImage{}), WAIT_AFTER_WRITE - 1},
        {"override: not stored, no hold", EncodeWriteOverride(addr, 0), 0},
        {"zero offset read: no hold", EncodeReadZero(addr), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A hold left half counted by an earlier write starts afresh with the next.
        SendWhole(EncodeWriteZero(addr, 1));
        line().Send(GOOD_WRITE_REPLY);
        for (int i = 0; i < 4; ++i) ASSERT_EQ(exchange.Step(), ExchangeStep::Holding);
        ASSERT_EQ(exchange.HoldTicks(), 4);
        exchange.Reset();
        link.ClearReply();
        line().written.clear();
        SendWhole(c.frame);
        line().Send(GOOD_WRITE_REPLY);
        const std::vector<ExchangeStep> steps = Collect();
        ASSERT_EQ(steps.size(), c.holdSteps + 1);
        for (size_t i = 0; i < c.holdSteps; ++i) EXPECT_EQ(steps[i], ExchangeStep::Holding) << i;
        EXPECT_EQ(steps.back(), ExchangeStep::Good);
        if (c.holdSteps > 0) {
            EXPECT_EQ(exchange.HoldTicks(), WAIT_AFTER_WRITE);
        }
        // The acknowledgement stays in the buffer through the hold, read once from the line.
        EXPECT_EQ(link.Rx(), std::string(GOOD_WRITE_REPLY));
        EXPECT_EQ(line().written, c.frame.text);
        link.ClearReply();
        line().written.clear();
    }
}

TEST_F(FrameExchangeTest, APortLostSaysInWhichHalf) {
    exchange.Send(EncodeStatus(link.BusAddress()));
    EXPECT_EQ(exchange.Step(), ExchangeStep::Sending);
    line().writeFails = true;
    EXPECT_EQ(exchange.Step(), ExchangeStep::PortLost);
    EXPECT_TRUE(exchange.LostWhileSending());
    EXPECT_FALSE(link.IsOpen());

    ASSERT_TRUE(link.Open(ComNumber(1)));
    line().writeFails = false;
    SendWhole(EncodeStatus(link.BusAddress()));
    EXPECT_EQ(exchange.Step(), ExchangeStep::Waiting);
    line().readFails = true;
    EXPECT_EQ(exchange.Step(), ExchangeStep::PortLost);
    EXPECT_FALSE(exchange.LostWhileSending());
    EXPECT_FALSE(link.IsOpen());
    // No reply can come on a port that went away.
    EXPECT_FALSE(exchange.AwaitingReply());
}

}  // namespace
