// vornel-cli's real-time ticks hold the system's timer at 1 ms for as long as a
// command runs, and give it back at its end, also when the system refused it.

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "cli/TickSource.h"
#include "session/TimerPeriod.h"
#include "support/CountingPeriod.h"

TEST(SteadyTicks, HoldAOneMillisecondTimerWhileTheyLive) {
    CountingPeriod period(true);
    volatile std::sig_atomic_t stop = 0;
    {
        SteadyTicks ticks(&stop, period);
        EXPECT_EQ(period.begun, (std::vector<unsigned>{1}));
        EXPECT_TRUE(period.ended.empty());
        EXPECT_TRUE(ticks.NextTick());  // ticking asks for nothing more
        EXPECT_EQ(period.begun.size(), 1u);
        EXPECT_TRUE(period.ended.empty());
    }
    EXPECT_EQ(period.ended, (std::vector<unsigned>{1}));
}

TEST(SteadyTicks, GiveBackNothingTheSystemRefused) {
    CountingPeriod period(false);
    { SteadyTicks ticks(nullptr, period); }
    EXPECT_EQ(period.begun, (std::vector<unsigned>{1}));
    EXPECT_TRUE(period.ended.empty());
}

// The first stop request ends the ticks, the finishing ticks go on until a second.
TEST(SteadyTicks, TheFirstStopEndsTheTicksAndTheSecondTheFinishingTicks) {
    CountingPeriod period(true);
    volatile std::sig_atomic_t stop = 0;
    SteadyTicks ticks(&stop, period);
    EXPECT_TRUE(ticks.NextTick());
    stop = 1;
    EXPECT_FALSE(ticks.NextTick());
    EXPECT_TRUE(ticks.StopRequested());
    EXPECT_TRUE(ticks.NextFinishingTick());
    stop = 2;
    EXPECT_FALSE(ticks.NextFinishingTick());
}
