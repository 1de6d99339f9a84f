/*
 * These tests pin down how a check plan is validated against a calibration table and turned into
 * the ordered list of points to visit. A plan and a table built by the helpers of CheckTables.h go
 * into ValidatePlan, which answers with an error code and the exact text for the user, or into
 * PlanTargets, which gives each point in gauge units and in percent of span. ValidatePlanAlone
 * judges what needs no table and names the point at fault. The tests share no state: each builds
 * its own plan, mostly by altering the defaults, so a changed default shifts expected values well
 * beyond the test of the defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/check/CheckPlan.h"
#include "model/unit/LinTable.h"
#include "model/unit/TableSpan.h"
#include "CheckTables.h"

namespace {

// Plain aggregate, so that an expected point can be written as a brace triple: {45, 25, false} is
// 45 gauge units, 25 % of the span, on the way up.
struct Target {
    double target;
    double percent;
    bool descending;
};

// Runs PlanTargets and copies the three compared fields of each point, keeping the order, since
// the order of the points is part of what the tests check.
std::vector<Target> Targets(const CheckPlan& plan, const CalParams& table) {
    std::vector<Target> out;
    for (const CheckTarget& t : PlanTargets(plan, table)) out.push_back(Target{t.target, t.percent, t.descending});
    return out;
}

// Compares point by point in order. The 1e-9 margin absorbs rounding in the conversion between
// percent and units; the direction flag must match exactly. The index in a failure text counts
// from 0, unlike the point numbers in the plan's own messages.
void ExpectTargets(const std::vector<Target>& got, const std::vector<Target>& want) {
    // Has to be ASSERT: on unequal lengths the loop below would index past the end of got. It
    // leaves only this helper, so the calling test runs on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].target, want[i].target, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].percent, want[i].percent, 1e-9) << "point " << i;
        EXPECT_EQ(got[i].descending, want[i].descending) << "point " << i;
    }
}

// Everything but the scale and the points stays at its default, so a test using this plan can only
// be refused for its points or its table.
CheckPlan UnitsPlan(std::vector<double> points) {
    CheckPlan plan;
    plan.scale = PointScale::GaugeUnits;
    plan.points = std::move(points);
    return plan;
}

}  // namespace

// Guards the other tests: were one of these tables invalid, a plan judged against it could be
// refused for the table instead of for what the test is about.
TEST(CheckPlan, TheTablesTheChecksUseAreValidTables) {
    for (const CalParams& table :
         {PlainTable(), SeamTable(), KinkTable(), FallingTable(), SeamKinkTable(), OffsetTable()})
        EXPECT_EQ(::CheckTable(table), TABLE_OK);
}

TEST(CheckPlan, DefaultIsFivePointsRisingHalfAPercentTwoSecondsNoMeter) {
    const CheckPlan plan;
    EXPECT_EQ(plan.points, (std::vector<double>{0, 25, 50, 75, 100}));
    EXPECT_EQ(plan.scale, PointScale::PercentOfSpan);
    EXPECT_FALSE(plan.falling);
    EXPECT_DOUBLE_EQ(plan.readingTolerance, 0.5);
    EXPECT_DOUBLE_EQ(plan.currentTolerance, 0.5);
    EXPECT_FALSE(plan.meter);
    EXPECT_DOUBLE_EQ(plan.settleBand, 0.1);
    EXPECT_EQ(plan.settleMs, 2000);
    // The defaults must be usable as they stand, because other tests change one field and expect
    // any refusal to come from that field alone.
    EXPECT_EQ(ValidatePlan(plan, SeamTable()).error, PlanError::None);
    EXPECT_EQ(ValidatePlan(plan, SeamTable()).message, "");
}

TEST(CheckPlan, PercentagesBecomeGaugeUnitsFromTheZeroEndOfTheSpan) {
    // 0..100 bar: the percentages are the units.
    ExpectTargets(Targets(CheckPlan{}, SeamTable()),
                  {{0, 0, false}, {25, 25, false}, {50, 50, false}, {75, 75, false}, {100, 100, false}});
    // 20..120 bar: 20 + p % of 100.
    ExpectTargets(Targets(CheckPlan{}, OffsetTable()),
                  {{20, 0, false}, {45, 25, false}, {70, 50, false}, {95, 75, false}, {120, 100, false}});
    // Falling 100..0 bar: 0 % is 100 bar, 25 % is 75 bar.
    ExpectTargets(Targets(CheckPlan{}, FallingTable()),
                  {{100, 0, false}, {75, 25, false}, {50, 50, false}, {25, 75, false}, {0, 100, false}});
}

TEST(CheckPlan, FallingAddsTheSamePointsBackDownWithoutTheTopOneAgain) {
    CheckPlan plan;
    // This is the direction of the check, not of the table: after the way up the points are
    // visited again in reverse. Five points give 5 + 4 = 9 targets, and 95 bar stays 75 % on the
    // way down because percentages always count from the 0 % end.
    plan.falling = true;
    ExpectTargets(Targets(plan, OffsetTable()), {{20, 0, false},
                                                 {45, 25, false},
                                                 {70, 50, false},
                                                 {95, 75, false},
                                                 {120, 100, false},
                                                 {95, 75, true},
                                                 {70, 50, true},
                                                 {45, 25, true},
                                                 {20, 0, true}});
    // A single point has no way back down.
    plan.points = {50};
    ExpectTargets(Targets(plan, OffsetTable()), {{70, 50, false}});
}

TEST(CheckPlan, PointsInGaugeUnitsKeepTheirValueAndGetTheirPercentage) {
    // 20..120 bar: 30 bar is 10 %, 120 bar 100 %.
    ExpectTargets(Targets(UnitsPlan({20, 30, 120}), OffsetTable()),
                  {{20, 0, false}, {30, 10, false}, {120, 100, false}});
    // Falling 100..0 bar: from the 0 % end the units go down; 60 bar is 40 %.
    const CheckPlan falling = UnitsPlan({100, 60, 20});
    // The units drop from 100 to 20, yet as percentages they run 0, 40, 80, and it is the
    // percentages that must rise.
    EXPECT_EQ(ValidatePlan(falling, FallingTable()).error, PlanError::None);
    ExpectTargets(Targets(falling, FallingTable()), {{100, 0, false}, {60, 40, false}, {20, 80, false}});
}

TEST(CheckPlan, TwentyOnePointsAreTaken) {
    CheckPlan plan;
    plan.points.clear();
    // 0, 5, 10 up to 100 %: exactly the 21 points that are the most a plan may hold.
    for (int i = 0; i <= 20; ++i) plan.points.push_back(5.0 * i);
    plan.falling = true;
    EXPECT_EQ(ValidatePlan(plan, SeamTable()).error, PlanError::None);
    // 21 on the way up and 20 back down, the top one not repeated. The limit of 21 therefore
    // applies to the points given, not to the targets made from them.
    EXPECT_EQ(PlanTargets(plan, SeamTable()).size(), 41u);
}

TEST(CheckPlan, SettleBandIsTakenFromTheGaugeSpan) {
    CheckPlan plan;
    EXPECT_DOUBLE_EQ(SettleBandUnits(plan, SeamTable()), 0.1);  // 0.1 % of 100 bar
    plan.settleBand = 0.25;
    EXPECT_DOUBLE_EQ(SettleBandUnits(plan, FallingTable()), 0.25);  // of 100 bar, falling
    plan.settleBand = 0.5;
    // Readings are in tenths, so the table runs from -50 to 150 bar; 0.5 % of those 200 bar is 1
    // bar. A span taken from the upper end alone would give 0.75.
    EXPECT_DOUBLE_EQ(SettleBandUnits(plan, MakeTable({1900, 3500}, {-500, 1500}, {512, 2560})), 1.0);  // of 200
}

TEST(CheckPlan, SpanOfTheTableComesFromItsFirstAndLastPoints) {
    // The bend inside this table must not matter: only the two end points set the span.
    const TableSpan kink = SpanOfTable(KinkTable());
    EXPECT_DOUBLE_EQ(kink.reading0, 0.0);
    EXPECT_DOUBLE_EQ(kink.reading100, 100.0);
    EXPECT_DOUBLE_EQ(kink.current0, 4.0);
    EXPECT_DOUBLE_EQ(kink.current100, 20.0);
    EXPECT_DOUBLE_EQ(GaugeSpan(kink), 100.0);
    EXPECT_DOUBLE_EQ(CurrentSpan(kink), 16.0);
    // Falling readings and falling currents still give positive spans.
    const TableSpan down = SpanOfTable(MakeTable({1900, 2500, 3500}, {1200, 700, 200}, {2560, 1000, 512}));
    // Table readings are tenths and currents 1/128 mA, so 1200 is 120.0 bar and 2560 is 20 mA. The
    // 0 % end is the first point, even though it holds the larger reading.
    EXPECT_DOUBLE_EQ(down.reading0, 120.0);
    EXPECT_DOUBLE_EQ(down.reading100, 20.0);
    EXPECT_DOUBLE_EQ(GaugeSpan(down), 100.0);
    EXPECT_DOUBLE_EQ(CurrentSpan(down), 16.0);
    // 30 % of the 100 bar span, counted down from 120 bar, is 90 bar; the next line takes the same
    // pair back the other way.
    EXPECT_DOUBLE_EQ(PercentToReading(down, 30.0), 90.0);
    EXPECT_DOUBLE_EQ(ReadingToPercent(down, 90.0), 30.0);
}

TEST(CheckPlan, RefusesWhatCannotBeCheckedWithAClearMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One refusal: change spoils a good plan, its table or both, and error and message are what
    // ValidatePlan must then answer. Points in the messages count from 1, so spoiling points[2] is
    // reported as point 3.
    struct Case {
        const char* name;
        std::function<void(CheckPlan&, CalParams&)> change;
        PlanError error;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no points", [](CheckPlan& p, CalParams&) { p.points.clear(); }, PlanError::NoPoints,
         "A check needs at least one test point."},
        {"22 points",
         [](CheckPlan& p, CalParams&) {
             p.points.clear();
             // The values 0 to 21 rise and lie within 0 to 100 %, which leaves the count as the
             // only fault.
             for (int i = 0; i < 22; ++i) p.points.push_back(i);
         },
         PlanError::TooManyPoints, "A check takes at most 21 test points; 22 were given."},
        {"NaN point", [nan](CheckPlan& p, CalParams&) { p.points[2] = nan; }, PlanError::PointNotANumber,
         "Test point 3 is not a number."},
        {"infinite point", [](CheckPlan& p, CalParams&) { p.points[4] = std::numeric_limits<double>::infinity(); },
         PlanError::PointNotANumber, "Test point 5 is not a number."},
        {"over 100 %", [](CheckPlan& p, CalParams&) { p.points[4] = 100.5; }, PlanError::PercentOutOfRange,
         "Test point 5 (100.5 %) is outside 0 to 100 % of the span."},
        {"below 0 %", [](CheckPlan& p, CalParams&) { p.points[0] = -1; }, PlanError::PercentOutOfRange,
         "Test point 1 (-1 %) is outside 0 to 100 % of the span."},
        {"units outside the span",
         [](CheckPlan& p, CalParams&) {
             // 20 and 50 are fine on the 0 to 100 bar table, so the message has to name the third
             // point.
             p = UnitsPlan({20, 50, 130});
         },
         PlanError::PointOutsideSpan, "Test point 3 (130 bar) is outside the span, 0 bar to 100 bar."},
        {"units outside a falling span",
         [](CheckPlan& p, CalParams& t) {
             // The points run the right way for a falling table, so only the range is at fault:
             // -0.25 lies just beyond the 0 bar end. The message gives the span from its 0 % end,
             // hence 100 bar to 0 bar.
             p = UnitsPlan({100, 50, -0.25});
             t = FallingTable();
         },
         PlanError::PointOutsideSpan, "Test point 3 (-0.25 bar) is outside the span, 100 bar to 0 bar."},
        {"units without a units text",
         [](CheckPlan& p, CalParams& t) {
             p = UnitsPlan({101});
             SetText(t.units, "");
         },
         PlanError::PointOutsideSpan, "Test point 1 (101 units) is outside the span, 0 units to 100 units."},
        {"percent not rising",
         [](CheckPlan& p, CalParams&) {
             // All three are within range; 40 fails only against the point before it.
             p.points = {0, 50, 40};
         },
         PlanError::PointsNotRising,
         "Test points must run from the 0 % end of the span towards the 100 % end: point 3 (40 %) is not past "
         "point 2 (50 %)."},
        {"a repeated point",
         [](CheckPlan& p, CalParams&) {
             // Equal is not enough: each point must lie strictly past the one before.
             p.points = {25, 25};
         },
         PlanError::PointsNotRising,
         "Test points must run from the 0 % end of the span towards the 100 % end: point 2 (25 %) is not past "
         "point 1 (25 %)."},
        {"units rising on a falling table",
         [](CheckPlan& p, CalParams& t) {
             // On the 100 to 0 bar table 20 bar is 80 % and 60 bar is 40 %, so rising units run
             // backwards here.
             p = UnitsPlan({20, 60});
             t = FallingTable();
         },
         PlanError::PointsNotRising,
         "Test points must run from the 0 % end of the span towards the 100 % end: point 2 (60 bar) is not past "
         "point 1 (20 bar)."},
        {"zero reading tolerance", [](CheckPlan& p, CalParams&) { p.readingTolerance = 0; },
         PlanError::ReadingToleranceNotPositive, "The reading tolerance must be a number above 0 % of the span."},
        {"NaN reading tolerance", [nan](CheckPlan& p, CalParams&) { p.readingTolerance = nan; },
         PlanError::ReadingToleranceNotPositive, "The reading tolerance must be a number above 0 % of the span."},
        {"negative current tolerance", [](CheckPlan& p, CalParams&) { p.currentTolerance = -0.5; },
         PlanError::CurrentToleranceNotPositive,
         "The current tolerance must be a number above 0 % of the current span."},
        {"zero settle band", [](CheckPlan& p, CalParams&) { p.settleBand = 0; }, PlanError::SettleBandNotPositive,
         "The settle band must be a number above 0 % of the span."},
        {"zero settle time", [](CheckPlan& p, CalParams&) { p.settleMs = 0; }, PlanError::SettleTimeNotPositive,
         "The settle time must be above 0 s."},
        {"table without a span",
         [](CheckPlan&, CalParams& t) {
             // Both ends read 50.0 bar, which leaves a span of zero and nothing to take a
             // percentage of.
             t = MakeTable({1900, 3500}, {500, 500}, {512, 2560});
         },
         PlanError::TableUnusable,
         "The linearisation table cannot be checked against: Gauge radings can have positive or negative trend "
         "only!! Please, check the data"},
        // The tool's 180.0 deg, where its angles start (the unit's own 0.0 deg).
        {"table across 180.0 deg",
         [](CheckPlan&, CalParams& t) {
             // Positions are tenths of a degree: 150.0 to 210.0 deg, with 180.0 deg in between.
             t = MakeTable({1500, 2100}, {0, 1000}, {512, 2560});
         },
         PlanError::TableUnusable,
         "The linearisation table cannot be checked against: FS must be within one revolution (pointer position 0% "
         "FS and 100% must be within 180.0deg and 179.9deg)!! Zero point cal may be wrong. Do the zero "
         "calibration!"},
        {"table with a point count of 0", [](CheckPlan&, CalParams& t) { t.no_of_points = 0; },
         PlanError::TableUnusable, "The linearisation table holds 0 points; a check needs a table of 2 to 20."},
        {"table with a point count of 21", [](CheckPlan&, CalParams& t) { t.no_of_points = 21; },
         PlanError::TableUnusable, "The linearisation table holds 21 points; a check needs a table of 2 to 20."},
        {"table point without a current", [](CheckPlan&, CalParams& t) { t.point_current[1] = NOT_SET_16; },
         PlanError::TableUnusable,
         "The linearisation table cannot be checked against: a point has no position or no current."},
    };
    for (const Case& c : cases) {
        // Plan and table are made afresh for each case, so that no change carries over into the
        // next.
        CheckPlan plan;
        CalParams table = SeamTable();
        c.change(plan, table);
        const PlanCheck check = ValidatePlan(plan, table);
        EXPECT_EQ(check.error, c.error) << c.name;
        EXPECT_EQ(check.message, c.message) << c.name;
    }
}

TEST(CheckPlan, TheLimitsThemselvesAreTaken) {
    // 0 % and 100 % exactly, the ends of the span in units, tiny positive conditions.
    CheckPlan plan;
    // Both ends count as inside the span, and two points are enough.
    plan.points = {0, 100};
    plan.readingTolerance = 0.0001;
    plan.currentTolerance = 0.0001;
    plan.settleBand = 0.0001;
    plan.settleMs = 1;
    EXPECT_EQ(ValidatePlan(plan, SeamTable()).error, PlanError::None);
    EXPECT_EQ(ValidatePlan(UnitsPlan({0, 100}), SeamTable()).error, PlanError::None);
    EXPECT_EQ(ValidatePlan(UnitsPlan({100, 0}), FallingTable()).error, PlanError::None);
    // 1.5 to 4.4 bar: (4.4 - 1.5) * 100 / (4.4 - 1.5) is a hair above 100 in
    // doubles, yet 4.4 bar is the span's own end.
    const CalParams narrow = MakeTable({1900, 3500}, {15, 44}, {512, 2560});
    EXPECT_EQ(ValidatePlan(UnitsPlan({1.5, 3, 4.4}), narrow).error, PlanError::None);
    // Compared exactly, not within a margin: the end of the span must come out as 100 % itself,
    // without the rounding noise described above.
    EXPECT_EQ(PlanTargets(UnitsPlan({1.5, 3, 4.4}), narrow).back().percent, 100.0);
    // Only noise is forgiven: 4.41 bar is (4.41 - 1.5) / 2.9, about 100.3 %, and is refused. The
    // next line holds the lower end to the same rule.
    EXPECT_EQ(ValidatePlan(UnitsPlan({1.5, 4.41}), narrow).error, PlanError::PointOutsideSpan);
    EXPECT_EQ(ValidatePlan(UnitsPlan({1.49, 4.4}), narrow).error, PlanError::PointOutsideSpan);
}

// Before a table is read, what holds for any table is judged, with the point
// at fault; targets in gauge units wait for the table's span.
TEST(CheckPlan, WithoutATableTheTargetsInPercentAreJudgedAndThePointNamed) {
    CheckPlan plan;
    EXPECT_EQ(ValidatePlanAlone(plan).error, PlanError::None);
    // A percentage has the same limits on any table, so 150 % can be refused before one is read.
    plan.points = {0, 50, 150};
    EXPECT_EQ(ValidatePlanAlone(plan).error, PlanError::PercentOutOfRange);
    // The index counts from 0: 2 is the third point.
    EXPECT_EQ(ValidatePlanAlone(plan).point, 2);
    plan.points = {0, 50, 25};
    EXPECT_EQ(ValidatePlanAlone(plan).error, PlanError::PointsNotRising);
    EXPECT_EQ(ValidatePlanAlone(plan).point, 2);
    // Valid points again, so that the settle time is the only fault left.
    plan.points = {0, 50};
    plan.settleMs = 0;
    EXPECT_EQ(ValidatePlanAlone(plan).error, PlanError::SettleTimeNotPositive);
    // -1 stands for a fault that belongs to no single point.
    EXPECT_EQ(ValidatePlanAlone(plan).point, -1);
    // 5000 bar and back down is for the table to judge.
    EXPECT_EQ(ValidatePlanAlone(UnitsPlan({5000, 20})).error, PlanError::None);
    // Not being a number needs no table to judge, so it is refused in gauge units too.
    EXPECT_EQ(ValidatePlanAlone(UnitsPlan({std::nan(""), 20})).error, PlanError::PointNotANumber);
}
