#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/unit/CalParams.h"
#include "model/check/CheckPlan.h"
#include "model/check/SettleRule.h"

namespace {

CheckPoll Poll(int64_t ms, int16_t reading, uint16_t position = 2700, uint16_t current = 1536) {
    return CheckPoll{position, reading, current, ms};
}

// Feeds polls every `stepMs` from `fromMs`, the readings in turn; the times at
// which the rule said steady.
std::vector<int64_t> FeedRun(SettleRule& rule, int64_t fromMs, int64_t stepMs, const std::vector<int16_t>& readings) {
    std::vector<int64_t> steadyAt;
    int64_t ms = fromMs;
    for (int16_t reading : readings) {
        if (rule.Feed(Poll(ms, reading))) steadyAt.push_back(ms);
        ms += stepMs;
    }
    return steadyAt;
}

std::vector<int16_t> Repeat(const std::vector<int16_t>& pattern, int count) {
    std::vector<int16_t> out;
    for (int i = 0; i < count; ++i) out.push_back(pattern[static_cast<std::size_t>(i) % pattern.size()]);
    return out;
}

}  // namespace

// Band 0.1 bar (one count), 2 s. Readings 50.0 and 50.1 bar in turn every 100 ms:
// within the band; the run reaches back 2 s at the 21st poll, at 2000 ms.
TEST(SettleRule, NoiseInsideTheBandSettlesAfterTheTime) {
    SettleRule rule(0.1, 2000);
    const std::vector<int64_t> steadyAt = FeedRun(rule, 0, 100, Repeat({500, 501}, 26));
    ASSERT_FALSE(steadyAt.empty());
    EXPECT_EQ(steadyAt.front(), 2000);
    EXPECT_EQ(steadyAt.size(), 6u);  // 2000 .. 2500 ms, steady on every poll since
    // Only the last 2 s are kept: 500 .. 2500 ms.
    ASSERT_EQ(rule.Polls().size(), 21u);
    EXPECT_EQ(rule.Polls().front().ms, 500);
    EXPECT_EQ(rule.Polls().back().ms, 2500);
}

// A step of 1.0 bar at 1600 ms drops every poll before it: the wait starts
// again there and ends 2 s later, at 3600 ms, on the new value alone.
TEST(SettleRule, AStepRestartsTheWait) {
    SettleRule rule(0.1, 2000);
    std::vector<int16_t> readings(16, 500);    // 0 .. 1500 ms
    readings.insert(readings.end(), 21, 510);  // 1600 .. 3600 ms
    const std::vector<int64_t> steadyAt = FeedRun(rule, 0, 100, readings);
    EXPECT_EQ(steadyAt, (std::vector<int64_t>{3600}));
    EXPECT_EQ(rule.Polls().front().ms, 1600);
    EXPECT_DOUBLE_EQ(rule.Point().reading, 51.0);
    EXPECT_EQ(rule.Point().polls, 21);
}

// A step exactly as wide as the band stays within it: steady at 2000 ms.
TEST(SettleRule, AStepAsWideAsTheBandDoesNotRestart) {
    SettleRule rule(0.1, 2000);
    std::vector<int16_t> readings(16, 500);
    readings.insert(readings.end(), 5, 501);
    EXPECT_EQ(FeedRun(rule, 0, 100, readings), (std::vector<int64_t>{2000}));
    EXPECT_EQ(rule.Polls().size(), 21u);
}

// 50.0 and 50.2 bar in turn: a spread of two counts against a band of one,
// which the state says; the rule holds the last 2 s of polls.
TEST(SettleRule, NoiseOutsideTheBandNeverSettles) {
    SettleRule rule(0.1, 2000);
    EXPECT_TRUE(FeedRun(rule, 0, 100, Repeat({500, 502}, 101)).empty());
    EXPECT_FALSE(rule.Steady());
    EXPECT_EQ(rule.Polls().size(), 21u);
    const SettleState state = rule.State();
    EXPECT_EQ(state.wait, SettleWait::Spread);
    EXPECT_NEAR(state.spread, 0.2, 1e-12);
    EXPECT_EQ(state.remainingMs, 2000) << "the newest poll alone lies within the band";
}

// Band 0.25 bar: 50.0 and 50.2 bar settle, but a spike to 50.3 bar at 1000 ms
// is 0.3 bar from the 50.0 bar polls. The newest run within the band then
// starts at 1100 ms (the 50.2 bar after the spike; the 50.0 bar at 1200 ms is
// 0.3 from the spike), so the rule is steady at 3100 ms, not at 2000.
TEST(SettleRule, ASpikeOutsideTheBandRestartsFromThePollsAfterIt) {
    SettleRule rule(0.25, 2000);
    std::vector<int16_t> readings = Repeat({500, 502}, 41);  // 0 .. 4000 ms
    readings[10] = 503;
    const std::vector<int64_t> steadyAt = FeedRun(rule, 0, 100, readings);
    ASSERT_FALSE(steadyAt.empty());
    EXPECT_EQ(steadyAt.front(), 3100);
}

// Polls every 400 ms: six polls cover 2 s, and the medians are the mean of the
// middle two. Positions 359.8, 359.9, 0.0, 0.1, 359.9, 0.0 deg are 0, 1, 2, 3, 1, 2
// tenths past 359.8: median 1.5, so 359.95 deg. Readings 50.0 50.1 50.0 50.1 50.1
// 50.0: median 50.05. Currents 1530 1540 1535 1545 1520 1550: (1535 + 1540) / 2 =
// 1537.5 counts, 12.01171875 mA.
TEST(SettleRule, MedianOfAnEvenRunAcrossZeroDegrees) {
    SettleRule rule(0.1, 2000);
    const std::vector<CheckPoll> polls = {
        {3598, 500, 1530, 0}, {3599, 501, 1540, 400},  {0, 500, 1535, 800},
        {1, 501, 1545, 1200}, {3599, 501, 1520, 1600}, {0, 500, 1550, 2000},
    };
    for (const CheckPoll& p : polls) rule.Feed(p);
    ASSERT_TRUE(rule.Steady());
    const SettledPoint point = rule.Point();
    EXPECT_EQ(point.polls, 6);
    EXPECT_DOUBLE_EQ(point.position, 3599.5);
    EXPECT_DOUBLE_EQ(point.reading, 50.05);
    EXPECT_DOUBLE_EQ(point.current, 1537.5 / 128.0);
}

// Five polls at 359.7, 359.8, 359.9, 0.0 and 0.1 deg: the middle one is 359.9 deg
// (sorted as plain numbers the middle would be 359.7).
TEST(SettleRule, MedianPositionOfAnOddRunAcrossZeroDegrees) {
    SettleRule rule(0.1, 2000);
    const uint16_t positions[] = {3597, 3598, 3599, 0, 1};
    for (int i = 0; i < 5; ++i) rule.Feed(Poll(500 * i, 500, positions[i]));
    ASSERT_TRUE(rule.Steady());
    EXPECT_DOUBLE_EQ(rule.Point().position, 3599.0);
    EXPECT_DOUBLE_EQ(rule.Point().reading, 50.0);
    EXPECT_DOUBLE_EQ(rule.Point().current, 12.0);
}

// A poll without a position (the unit's "none", or off the circle) ends the
// run: steady again only 2 s after the next good poll at 1700 ms.
TEST(SettleRule, APollWithoutAPositionRestartsTheWait) {
    struct Case {
        const char* name;
        CheckPoll missing;
    };
    const std::vector<Case> cases = {
        {"no position", CheckPoll{NO_POSITION, 500, 1536, 1600}},
        {"position off the circle", CheckPoll{3600, 500, 1536, 1600}},
    };
    for (const Case& c : cases) {
        SettleRule rule(0.1, 2000);
        FeedRun(rule, 0, 100, std::vector<int16_t>(16, 500));  // 0 .. 1500 ms
        EXPECT_FALSE(rule.Feed(c.missing)) << c.name;
        EXPECT_TRUE(rule.Polls().empty()) << c.name;
        EXPECT_EQ(FeedRun(rule, 1700, 100, std::vector<int16_t>(21, 500)).front(), 3700) << c.name;
    }
}

// A pointer at an end of the span stands outside it now and then: the unit
// gives a position but no reading (or no current). Such polls are counted:
// while they are fewer than half, the point settles as ever and is taken from
// the polls inside the span; at half or more it does not.
TEST(SettleRule, PollsOutsideTheSpanAreCountedAndTheMajorityDecides) {
    struct Case {
        const char* name;
        std::vector<CheckPoll> pattern;  // repeated every 100 ms
        bool steady;
        double outsideShare;  // of the 21 polls held at 2000 ms
    };
    const CheckPoll in{2250, 0, 512, 0};
    const CheckPoll in2{2251, 1, 512, 0};
    const CheckPoll noReading{2249, NO_READING, 384, 0};
    const CheckPoll noCurrent{2249, 0, NO_CURRENT, 0};
    const Case cases[] = {
        {"one in three without a reading", {in, in2, noReading}, true, 7.0 / 21.0},
        {"one in three without a current", {in, noCurrent, in2}, true, 7.0 / 21.0},
        {"every other without a reading", {noReading, in}, false, 11.0 / 21.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettleRule rule(0.1, 2000, 2.0);
        bool steady = false;
        for (int i = 0; i <= 20; ++i) {
            CheckPoll poll = c.pattern[static_cast<std::size_t>(i) % c.pattern.size()];
            poll.ms = 100 * i;
            steady = rule.Feed(poll);
        }
        EXPECT_EQ(steady, c.steady);
        EXPECT_EQ(rule.Polls().size(), 21u);
        const SettledPoint point = rule.Point();
        EXPECT_DOUBLE_EQ(point.outsideShare, c.outsideShare);
        EXPECT_EQ(point.polls, 21 - static_cast<int>(std::lround(c.outsideShare * 21)));
        // The medians are of the polls inside the span: 0.0 or 0.1, 225.0 or 225.1 deg, 4 mA.
        EXPECT_GE(point.reading, 0.0);
        EXPECT_LE(point.reading, 0.1);
        EXPECT_GE(point.position, 2250.0);
        EXPECT_DOUBLE_EQ(point.current, 4.0);
        EXPECT_EQ(rule.State().wait, c.steady ? SettleWait::None : SettleWait::OutsideSpan);
    }
}

// On a stretch where the reading hardly moves, the pointer's position is
// judged too: spread over 0.3 deg against a position band of 0.2 deg.
TEST(SettleRule, ThePositionIsHeldToItsBand) {
    SettleRule rule(0.1, 2000, 2.0);
    int64_t ms = 0;
    bool steady = false;
    for (int i = 0; i <= 30; ++i, ms += 100) steady = rule.Feed(Poll(ms, 500, static_cast<uint16_t>(2700 + i % 4)));
    EXPECT_FALSE(steady);
    EXPECT_EQ(rule.State().wait, SettleWait::Position);
    EXPECT_DOUBLE_EQ(rule.State().positionSpread, 3.0);
    // Within two tenths it settles.
    for (int i = 0; i <= 21; ++i, ms += 100) steady = rule.Feed(Poll(ms, 500, static_cast<uint16_t>(2700 + i % 3)));
    EXPECT_TRUE(steady);
}

// The clock going back (another time base) starts the wait again from that poll.
TEST(SettleRule, AClockThatGoesBackRestartsTheWait) {
    SettleRule rule(0.1, 2000);
    FeedRun(rule, 0, 100, std::vector<int16_t>(16, 500));  // 0 .. 1500 ms
    EXPECT_FALSE(rule.Feed(Poll(1000, 500)));
    EXPECT_EQ(rule.Polls().size(), 1u);
    EXPECT_EQ(FeedRun(rule, 1100, 100, std::vector<int16_t>(20, 500)).front(), 3000);
}

TEST(SettleRule, ResetForgetsTheRun) {
    SettleRule rule(0.1, 2000);
    FeedRun(rule, 0, 100, std::vector<int16_t>(21, 500));
    ASSERT_TRUE(rule.Steady());
    rule.Reset();
    EXPECT_FALSE(rule.Steady());
    EXPECT_TRUE(rule.Polls().empty());
    EXPECT_EQ(rule.Point().polls, 0);
    // The whole time again from the next poll.
    EXPECT_EQ(FeedRun(rule, 2100, 100, std::vector<int16_t>(21, 500)).front(), 4100);
    EXPECT_DOUBLE_EQ(rule.Band(), 0.1);
    EXPECT_EQ(rule.SettleMs(), 2000);
}

// The time is settable: 500 ms of polls every 100 ms is six polls.
TEST(SettleRule, ASettableTime) {
    SettleRule rule(0.1, 500);
    EXPECT_EQ(FeedRun(rule, 0, 100, std::vector<int16_t>(6, 500)), (std::vector<int64_t>{500}));
    EXPECT_EQ(rule.Polls().size(), 6u);
}

namespace {

CalParams Straight(int16_t readingTop, uint16_t fromPos, uint16_t toPos) {
    CalParams p{};
    SetFactoryDefaults(p);
    p.no_of_points = 2;
    p.point_pos[0] = fromPos;
    p.point_pos[1] = toPos;
    p.point_reading[0] = 0;
    p.point_reading[1] = readingTop;
    p.point_current[0] = 512;
    p.point_current[1] = 2560;
    return p;
}

}  // namespace

// The settle band is never narrower than two steps of the reading (0.1 unit)
// and two steps of the pointer (0.1 deg) by the table's slope; the position
// band is the same band as an angle, at least two steps.
TEST(SettleBands, NeverNarrowerThanTheUnitResolves) {
    struct Case {
        const char* name;
        CalParams table;
        double planBand;  // % of the span
        double reading;   // units
        double position;  // tenths
    };
    const Case cases[] = {
        // 0 to 160 bar over 270 deg: the plan's 0.16 bar is below two reading steps.
        {"two reading steps", Straight(1600, 2250, 1350), 0.1, 0.2, 2.0 / (1600.0 / 2700.0)},
        // 0 to 1000 over 160 deg: 6.25 counts per step of the pointer.
        {"two pointer steps", Straight(10000, 1900, 3500), 0.1, 1.25, 2.0},
        // A plan's band wider than both stands: 1 % of 100.
        {"the plan's band", Straight(1000, 2250, 1350), 1.0, 1.0, 10.0 / (1000.0 / 2700.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckPlan plan;
        plan.settleBand = c.planBand;
        const SettleBands bands = SettleBandsAt(plan, c.table, 50.0);
        EXPECT_NEAR(bands.reading, c.reading, 1e-9);
        EXPECT_NEAR(bands.position, c.position, 1e-9);
    }
}
