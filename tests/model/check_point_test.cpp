#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/check/CheckPoint.h"
#include "model/check/SettleRule.h"
#include "CheckTables.h"

namespace {

PointTaken Taken(double target, double reading, double reportedMa, std::optional<double> meterMa = std::nullopt,
                 std::optional<double> reference = std::nullopt) {
    PointTaken t;
    t.target = target;
    t.reference = reference;
    t.reading = reading;
    t.reportedCurrent = reportedMa;
    t.meterCurrent = meterMa;
    return t;
}

CheckPlan Plan(bool meter = false, double readingTolerance = 0.5, double currentTolerance = 0.5) {
    CheckPlan plan;
    plan.meter = meter;
    plan.readingTolerance = readingTolerance;
    plan.currentTolerance = currentTolerance;
    return plan;
}

}  // namespace

// The current the table assigns to a reference: interpolated between the
// readings and currents of the two points that enclose it, not brought to a
// whole position or to the unit's 1/128 mA step.
TEST(CheckPoint, ExpectedCurrentIsTheTablesCurrentAtTheReference) {
    struct Case {
        const char* name;
        CalParams table;
        double reference;  // bar
        double expectedMa;
    };
    const std::vector<Case> cases = {
        // Plain 0..100 bar over 190.0..350.0 deg, 4..20 mA: 50 bar at 270.0 deg,
        // 512 + 800 * 2048 / 1600 = 1536 = 12 mA; 25 bar at 230.0 deg, 1024 = 8 mA.
        {"plain 0", PlainTable(), 0.0, 4.0},
        {"plain 25", PlainTable(), 25.0, 8.0},
        {"plain 50", PlainTable(), 50.0, 12.0},
        {"plain 100", PlainTable(), 100.0, 20.0},
        // Past the span the table's end stands: 101 bar at 350.0 deg, 20 mA.
        {"plain past the end", PlainTable(), 101.0, 20.0},
        // Kink at 50 bar/16 mA: 25 bar at 230.0 deg, 512 + 400 * 1536 / 800 = 1280 = 10 mA;
        // 75 bar at 310.0 deg, 2048 + 400 * 512 / 800 = 2304 = 18 mA (a straight line would say 8 and 16).
        {"kink 25", KinkTable(), 25.0, 10.0},
        {"kink 50", KinkTable(), 50.0, 16.0},
        {"kink 75", KinkTable(), 75.0, 18.0},
        // 33.3 bar: 4 + 33.3 / 50 * 12 = 11.992 mA (by position and rounded to
        // 1/128 mA it was 11.9765625, 0.1 % of the current span off).
        {"kink 33.3", KinkTable(), 33.3, 11.992},
        // 10.1 bar on 0..100 bar, 4..20 mA: 4 + 0.101 * 16 = 5.616 mA (by the
        // position it was 5.609).
        {"plain 10.1", PlainTable(), 10.1, 5.616},
        // 87.65 bar, between the points' readings' steps: 16 + 37.65 / 50 * 4 = 19.012 mA.
        {"kink 87.65", KinkTable(), 87.65, 19.012},
        // Falling: 33.3 bar is 66.7 % of the span, 4 + 0.667 * 16 = 14.672 mA.
        {"falling 33.3", FallingTable(), 33.3, 14.672},
        // Through 0.0 deg: 45 bar on 20..60 bar, 8..16 mA: 8 + 25 / 40 * 8 = 13 mA;
        // 12.3 bar on 0..20 bar, 4..8 mA: 4 + 12.3 / 20 * 4 = 6.46 mA.
        {"seam kink 45", SeamKinkTable(), 45.0, 13.0},
        {"seam kink 12.3", SeamKinkTable(), 12.3, 6.46},
        // Falling 100..0 bar over 190.0..350.0 deg, 4..20 mA: 25 bar is 75 % of the
        // span, at 1600 * 750 / 1000 = 120.0 deg on, 310.0 deg: 2048 = 16 mA.
        {"falling 100", FallingTable(), 100.0, 4.0},
        {"falling 75", FallingTable(), 75.0, 8.0},
        {"falling 25", FallingTable(), 25.0, 16.0},
        {"falling 0", FallingTable(), 0.0, 20.0},
        // Factory table 225.0 deg through 0.0 deg to 135.0 deg (2700): 25 bar at
        // 292.5 deg, 512 + 675 * 2048 / 2700 = 1024 = 8 mA; 50 bar at 0.0 deg, 12 mA;
        // 75 bar at 67.5 deg, past 0.0 deg, 512 + 2025 * 2048 / 2700 = 2048 = 16 mA.
        {"seam 25", SeamTable(), 25.0, 8.0},
        {"seam 50", SeamTable(), 50.0, 12.0},
        {"seam 75", SeamTable(), 75.0, 16.0},
        // Four points, the segment 350.0 -> 30.0 deg through 0.0 deg (20..60 bar, 8..16 mA):
        // 10 bar at 325.0 deg, 512 + 250 * 512 / 500 = 768 = 6 mA;
        // 30 bar at 350.0 + 10.0 = 0.0 deg, 1024 + 100 * 1024 / 400 = 1280 = 10 mA;
        // 40 bar at 10.0 deg, 1024 + 200 * 1024 / 400 = 1536 = 12 mA;
        // 80 bar at 60.0 deg, 2048 + 300 * 512 / 600 = 2304 = 18 mA.
        {"seam kink 10", SeamKinkTable(), 10.0, 6.0},
        {"seam kink 30", SeamKinkTable(), 30.0, 10.0},
        {"seam kink 40", SeamKinkTable(), 40.0, 12.0},
        {"seam kink 80", SeamKinkTable(), 80.0, 18.0},
    };
    for (const Case& c : cases) {
        const PointResult r = EvaluatePoint(c.table, Plan(), Taken(c.reference, c.reference, c.expectedMa));
        EXPECT_EQ(r.error, PointError::None) << c.name;
        EXPECT_DOUBLE_EQ(r.expectedReading, c.reference) << c.name;
        EXPECT_NEAR(r.expectedCurrent, c.expectedMa, 1e-9) << c.name;
        // The unit that reads and drives exactly that is without error.
        EXPECT_DOUBLE_EQ(r.readingError, 0.0) << c.name;
        EXPECT_DOUBLE_EQ(r.currentError, 0.0) << c.name;
        EXPECT_TRUE(r.passes) << c.name;
    }
}

// Reference 50 bar on the factory table: expected 50 bar and 12 mA; the gauge
// span is 100 bar, the current span 16 mA, so 0.5 % is 0.5 bar and 0.08 mA.
TEST(CheckPoint, ErrorsInPercentOfSpanAgainstTheTolerances) {
    struct Case {
        const char* name;
        PointTaken taken;
        CheckPlan plan;
        double readingError;
        double currentError;
        bool readingPasses;
        bool currentPasses;
    };
    const std::vector<Case> cases = {
        {"exact", Taken(50, 50.0, 12.0), Plan(), 0.0, 0.0, true, true},
        {"reading 0.4 bar high", Taken(50, 50.4, 12.0), Plan(), 0.4, 0.0, true, true},
        {"reading at the limit", Taken(50, 50.5, 12.0), Plan(), 0.5, 0.0, true, true},
        {"reading 0.6 bar high", Taken(50, 50.6, 12.0), Plan(), 0.6, 0.0, false, true},
        {"reading at the low limit", Taken(50, 49.5, 12.0), Plan(), -0.5, 0.0, true, true},
        {"reading 0.6 bar low", Taken(50, 49.4, 12.0), Plan(), -0.6, 0.0, false, true},
        // A median of two readings falls between counts: 50.55 is 0.55 %.
        {"reading between counts", Taken(50, 50.55, 12.0), Plan(), 0.55, 0.0, false, true},
        // 1546/128 = 12.078125 mA: 0.078125 / 16 = 0.48828125 %, kept as 0.4883.
        {"reported 1546 counts", Taken(50, 50.0, 1546 / 128.0), Plan(), 0.0, 0.4883, true, true},
        // 1547/128 = 12.0859375 mA: 0.537109375 %.
        {"reported 1547 counts", Taken(50, 50.0, 1547 / 128.0), Plan(), 0.0, 0.5371, true, false},
        {"reported 1526 counts", Taken(50, 50.0, 1526 / 128.0), Plan(), 0.0, -0.4883, true, true},
        // A settable tolerance: 0.3 % is 0.3 bar and 0.048 mA.
        {"0.3 % reading at the limit", Taken(50, 50.3, 12.0), Plan(false, 0.3, 0.3), 0.3, 0.0, true, true},
        {"0.3 % reading past it", Taken(50, 50.4, 12.0), Plan(false, 0.3, 0.3), 0.4, 0.0, false, true},
        {"0.3 % current 12.048 mA", Taken(50, 50.0, 12.048), Plan(false, 0.3, 0.3), 0.0, 0.3, true, true},
        {"both 1 %, 1546 counts", Taken(50, 50.9, 1546 / 128.0), Plan(false, 1.0, 1.0), 0.9, 0.4883, true, true},
        // The reference differs from the target: the reference is what the reading
        // is held against, and the table's current for it is expected: 50.5 bar,
        // 4 + 0.505 * 16 = 12.08 mA; the unit's 1546/128 = 12.078125 mA is
        // -0.001875 / 16 = -0.01171875 % off, kept as -0.0117.
        {"reference 50.5 bar", Taken(50, 50.5, 1546 / 128.0, std::nullopt, 50.5), Plan(), 0.0, -0.0117, true, true},
        // 49.9 bar: 11.984 mA expected; 1534/128 = 11.984375 mA is +0.00234375 %.
        {"reference 49.9 bar, reading 50.5", Taken(50, 50.5, 1534 / 128.0, std::nullopt, 49.9), Plan(), 0.6, 0.0023,
         false, true},
        // 10.1 bar: 5.616 mA expected; 719/128 = 5.6171875 mA is +0.007421875 %
        // (against the current at the reference's whole position, 5.609375 mA,
        // it was +0.0488 %).
        {"reference 10.1 bar", Taken(10.1, 10.1, 719 / 128.0), Plan(), 0.0, 0.0074, true, true},
    };
    for (const Case& c : cases) {
        const PointResult r = EvaluatePoint(SeamTable(), c.plan, c.taken);
        ASSERT_EQ(r.error, PointError::None) << c.name;
        EXPECT_DOUBLE_EQ(r.readingError, c.readingError) << c.name;
        EXPECT_DOUBLE_EQ(r.currentError, c.currentError) << c.name;
        EXPECT_EQ(r.readingPasses, c.readingPasses) << c.name;
        EXPECT_EQ(r.currentPasses, c.currentPasses) << c.name;
        EXPECT_EQ(r.passes, c.readingPasses && c.currentPasses) << c.name;
        EXPECT_FALSE(r.meterUsed) << c.name;
        EXPECT_DOUBLE_EQ(r.measuredCurrent, c.taken.reportedCurrent) << c.name;
    }
}

// With a meter its value is the measured current; the unit's report is kept
// beside it and judged by nothing. 12.08 mA is exactly 0.5 % of 16 mA above
// 12 mA, yet (12.08 - 12.0) * 100 / 16 comes out a hair above 0.5 in doubles.
TEST(CheckPoint, MeterCurrentIsTheMeasuredOneAndExactlyAtTheLimitPasses) {
    ASSERT_GT((12.08 - 12.0) * 100.0 / 16.0, 0.5);  // the noise the rounding must absorb
    struct Case {
        const char* name;
        double reportedMa;
        double meterMa;
        double currentError;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"meter at the limit", 12.0, 12.08, 0.5, true},
        {"meter at the low limit", 12.0, 11.92, -0.5, true},
        {"meter a step past the limit", 12.0, 12.0800160, 0.5001, false},
        {"meter past the limit, the unit's report right", 12.0, 12.09, 0.5625, false},
        {"meter right, the unit's report far off", 12.5, 12.0, 0.0, true},
    };
    for (const Case& c : cases) {
        const PointResult r = EvaluatePoint(SeamTable(), Plan(true), Taken(50, 50.0, c.reportedMa, c.meterMa));
        ASSERT_EQ(r.error, PointError::None) << c.name;
        EXPECT_TRUE(r.meterUsed) << c.name;
        EXPECT_DOUBLE_EQ(r.measuredCurrent, c.meterMa) << c.name;
        EXPECT_DOUBLE_EQ(r.reportedCurrent, c.reportedMa) << c.name;
        EXPECT_DOUBLE_EQ(r.currentError, c.currentError) << c.name;
        EXPECT_EQ(r.currentPasses, c.passes) << c.name;
        EXPECT_EQ(r.passes, c.passes) << c.name;
    }
}

TEST(CheckPoint, LimitsAreComparedInTenThousandthsOfAPercent) {
    EXPECT_TRUE(WithinTolerance(0.5000000000000004, 0.5));
    EXPECT_TRUE(WithinTolerance(-0.5000000000000004, 0.5));
    EXPECT_TRUE(WithinTolerance(0.50004, 0.5));   // rounds to 0.5000
    EXPECT_FALSE(WithinTolerance(0.50006, 0.5));  // rounds to 0.5001
    EXPECT_FALSE(WithinTolerance(1e300, 0.5));
    EXPECT_FALSE(WithinTolerance(-1e300, 0.5));
    EXPECT_DOUBLE_EQ(RoundedError(0.48828125), 0.4883);
    EXPECT_DOUBLE_EQ(RoundedError(-0.48828125), -0.4883);
}

// Falling 100..0 bar, 4..20 mA: 25 bar expects 16 mA; errors stay reading minus
// reference over the 100 bar span, whichever way the table runs.
TEST(CheckPoint, FallingTableErrors) {
    const PointResult low = EvaluatePoint(FallingTable(), Plan(), Taken(25, 24.5, 16.08));
    EXPECT_DOUBLE_EQ(low.expectedCurrent, 16.0);
    EXPECT_DOUBLE_EQ(low.readingError, -0.5);
    EXPECT_DOUBLE_EQ(low.currentError, 0.5);
    EXPECT_TRUE(low.passes);
    const PointResult high = EvaluatePoint(FallingTable(), Plan(), Taken(25, 25.6, 16.0));
    EXPECT_DOUBLE_EQ(high.readingError, 0.6);
    EXPECT_FALSE(high.readingPasses);
    EXPECT_FALSE(high.passes);
}

// A table whose currents fall (20 to 4 mA over 20 to 120 bar) still has a
// 16 mA span: 70 bar expects 12 mA, and 11.9 mA is 0.625 % low.
TEST(CheckPoint, FallingCurrentsKeepAPositiveSpan) {
    const CalParams table = MakeTable({1900, 3500}, {200, 1200}, {2560, 512});
    const PointResult r = EvaluatePoint(table, Plan(), Taken(70, 70.0, 11.9));
    EXPECT_DOUBLE_EQ(r.expectedCurrent, 12.0);
    EXPECT_DOUBLE_EQ(r.currentError, -0.625);
    EXPECT_FALSE(r.currentPasses);
}

TEST(CheckPoint, NoVerdictWithoutTheValuesItNeeds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        PointTaken taken;
        bool meter;
        PointError error;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"reference NaN", Taken(50, 50, 12, std::nullopt, nan), false, PointError::ReferenceNotANumber,
         "The reference value is not a number."},
        {"reference infinite", Taken(50, 50, 12, std::nullopt, std::numeric_limits<double>::infinity()), false,
         PointError::ReferenceNotANumber, "The reference value is not a number."},
        {"reference past any reading", Taken(50, 50, 12, std::nullopt, 3276.8), false,
         PointError::ReferenceOutsideRange, "The reference value is beyond any reading the unit can give."},
        {"reading NaN", Taken(50, nan, 12), false, PointError::ReadingNotANumber,
         "The unit gave no reading at this point."},
        {"current NaN", Taken(50, 50, nan), false, PointError::CurrentNotANumber,
         "The unit reported no output current at this point."},
        {"meter missing", Taken(50, 50, 12), true, PointError::MeterMissing,
         "The meter's current is missing for this point."},
        {"meter NaN", Taken(50, 50, 12, nan), true, PointError::MeterMissing,
         "The meter's current is missing for this point."},
    };
    for (const Case& c : cases) {
        const PointResult r = EvaluatePoint(SeamTable(), Plan(c.meter), c.taken);
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_FALSE(r.passes) << c.name;
        EXPECT_FALSE(CheckPasses({r})) << c.name;
    }
    // The largest reference a reading can hold is still judged.
    EXPECT_EQ(EvaluatePoint(SeamTable(), Plan(), Taken(50, 50, 12, std::nullopt, 3276.7)).error, PointError::None);
    // A table that drives no output gives no expected current.
    CalParams broken = SeamTable();
    broken.point_current[1] = NOT_SET_16;
    const PointResult r = EvaluatePoint(broken, Plan(), Taken(50, 50, 12));
    EXPECT_EQ(r.error, PointError::TableUnusable);
    EXPECT_EQ(r.message, "The linearisation table gives no output current for the reference.");
}

TEST(CheckPoint, TheCheckPassesWhenEveryPointPasses) {
    const PointResult pass = EvaluatePoint(SeamTable(), Plan(), Taken(50, 50.5, 12.0));
    const PointResult fail = EvaluatePoint(SeamTable(), Plan(), Taken(50, 50.6, 12.0));
    ASSERT_TRUE(pass.passes);
    ASSERT_FALSE(fail.passes);
    EXPECT_TRUE(CheckPasses({pass}));
    EXPECT_TRUE(CheckPasses({pass, pass, pass}));
    EXPECT_FALSE(CheckPasses({pass, fail, pass}));
    EXPECT_FALSE(CheckPasses({}));
}

// A point as the check takes it: the settled polls' medians judged. Polls every
// 100 ms at 292.5 deg on the factory table (25 bar, 8 mA expected); readings
// 25.4 and 25.5 bar alternating, currents 1031 and 1032 counts.
TEST(CheckPoint, ASettledRunIsJudgedByItsMedians) {
    SettleRule rule(0.1, 2000);
    for (int i = 0; i <= 20; ++i)
        rule.Feed(CheckPoll{2925, static_cast<int16_t>(i % 2 == 0 ? 254 : 255),
                            static_cast<uint16_t>(i % 2 == 0 ? 1031 : 1032), 100 * i});
    ASSERT_TRUE(rule.Steady());
    const SettledPoint point = rule.Point();
    // 11 polls of 254 and 1031, 10 of 255 and 1032: the medians are 25.4 bar and
    // 1031/128 = 8.0546875 mA; errors 0.4 % and 0.0546875 / 16 = 0.341796875 %.
    PointTaken taken;
    taken.target = 25.0;
    taken.position = point.position;
    taken.reading = point.reading;
    taken.reportedCurrent = point.current;
    const PointResult r = EvaluatePoint(SeamTable(), Plan(), taken);
    EXPECT_DOUBLE_EQ(r.position, 2925.0);
    EXPECT_DOUBLE_EQ(r.expectedCurrent, 8.0);
    EXPECT_DOUBLE_EQ(r.readingError, 0.4);
    EXPECT_DOUBLE_EQ(r.currentError, 0.3418);
    EXPECT_TRUE(r.passes);
}
