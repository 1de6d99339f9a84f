// The adjustments computed from an as-found check, against numbers worked out
// by hand in each test's comment.

#include <gtest/gtest.h>

#include <vector>

#include "CheckTables.h"
#include "model/adjust/AdjustmentPreview.h"
#include "model/unit/LinTable.h"
#include "model/adjust/TableAdjustment.h"
#include "model/adjust/TrimSearch.h"
#include "model/adjust/ZeroAdjustment.h"

namespace {

// A judged point as the check keeps it: the reference, the pointer's median
// position and the unit's reading there.
PointResult Taken(double reference, double position, double reading, double span = 100.0) {
    PointResult p;
    p.target = reference;
    p.reference = reference;
    p.position = position;
    p.reading = reading;
    p.readingError = RoundedError((reading - reference) * 100.0 / span);
    p.passes = true;
    return p;
}

CheckPlan Plan(std::vector<double> points, bool falling = false) {
    CheckPlan plan;
    plan.points = std::move(points);
    plan.falling = falling;
    return plan;
}

std::vector<uint16_t> Positions(const CalParams& p) {
    return std::vector<uint16_t>(p.point_pos, p.point_pos + p.no_of_points);
}

}  // namespace

// Table 0, 30, 100 bar at 190.0, 250.0, 350.0 deg; measured 0 bar at 191.0,
// 25 at 232.0, 50 at 273.0, 75 at 310.0, 100 at 348.0 deg. Points 1 and 3 lie on
// test points: 1910 and 3480. Point 2 (30 bar) lies between 25 and 50 bar:
// 2320 + (30 - 25) / (50 - 25) x (2730 - 2320) = 2320 + 0.2 x 410 = 2402.
TEST(TableAdjustment, MeasuredPositionsOnTestPointsAndInterpolatedBetween) {
    const CalParams table = MakeTable({1900, 2500, 3500}, {0, 300, 1000}, {512, 1200, 2560});
    const std::vector<PointResult> points{Taken(0, 1910, 0.6), Taken(25, 2320, 26.7), Taken(50, 2730, 52.3),
                                          Taken(75, 3100, 75.0), Taken(100, 3480, 98.5)};
    const TableAdjustment a = AdjustTable(table, Plan({0, 25, 50, 75, 100}), points);
    ASSERT_EQ(a.error, TableAdjustmentError::None) << a.message;
    EXPECT_EQ(Positions(a.table), (std::vector<uint16_t>{1910, 2402, 3480}));
    // Readings and currents are kept.
    EXPECT_EQ(a.table.point_reading[1], 300);
    EXPECT_EQ(a.table.point_current[1], 1200);
    EXPECT_TRUE(a.hysteresis.empty());
}

// Table 0, 20, 40, 100 bar at 300.0, 350.0, 10.0, 90.0 deg; measured 0 bar at
// 301.0, 25 at 356.0, 50 at 14.0, 75 at 52.0, 100 at 88.0 deg.
// 20 bar: 3010 + 20/25 x (3560 - 3010) = 3010 + 440 = 3450.
// 40 bar: from 3560 the shorter way to 140 is +180: 3560 + 15/25 x 180 = 3668,
// past 360 deg: 68. 0 and 100 bar on test points: 3010, 880.
TEST(TableAdjustment, InterpolatesAcrossTheWrap) {
    const CalParams table = MakeTable({3000, 3500, 100, 900}, {0, 200, 400, 1000}, {512, 1024, 1536, 2560});
    ASSERT_EQ(CheckTable(table), TABLE_OK);
    const std::vector<PointResult> points{Taken(0, 3010, 0), Taken(25, 3560, 25), Taken(50, 140, 50),
                                          Taken(75, 520, 75), Taken(100, 880, 100)};
    const TableAdjustment a = AdjustTable(table, Plan({0, 25, 50, 75, 100}), points);
    ASSERT_EQ(a.error, TableAdjustmentError::None) << a.message;
    EXPECT_EQ(Positions(a.table), (std::vector<uint16_t>{3010, 3450, 68, 880}));
}

// Rising 0, 50, 100 bar at 190.4, 270.0, 349.0 deg, falling 50 at 272.0 and 0
// at 191.0 deg: averaged 1907 and 3490. At 50 bar the unit read 50.0 rising and
// 51.3 falling: 1.3 % of the 100 bar span, above 0.5 %; at 0 bar 0.3 and 0.6,
// 0.3 %, within it. The relay at 270.0 deg (50 bar) moves to 1907 + floor(1583 x
// 500 / 1000) = 2698; its hysteresis of 80 (5 % of 1600) becomes 80 x 1583 /
// 1600 = 79.15, 79.
TEST(TableAdjustment, AveragesRisingAndFallingAndNamesTheHysteresis) {
    CalParams table = PlainTable();
    table.switch_0_pos = 2700;
    table.switch_0_hys = 80;
    const std::vector<PointResult> points{Taken(0, 1904, 0.3), Taken(50, 2700, 50.0), Taken(100, 3490, 99.4),
                                          Taken(50, 2720, 51.3), Taken(0, 1910, 0.6)};
    const TableAdjustment a = AdjustTable(table, Plan({0, 50, 100}, true), points);
    ASSERT_EQ(a.error, TableAdjustmentError::None) << a.message;
    EXPECT_EQ(Positions(a.table), (std::vector<uint16_t>{1907, 3490}));
    ASSERT_EQ(a.hysteresis.size(), 1u);
    EXPECT_DOUBLE_EQ(a.hysteresis[0].target, 50.0);
    EXPECT_DOUBLE_EQ(a.hysteresis[0].hysteresis, 1.3);
    EXPECT_EQ(HysteresisText(a.hysteresis[0], table, 0.5),
              "Hysteresis at 50 bar is 1.3 % of the span, above the tolerance of 0.5 %: the table cannot remove it.");
    EXPECT_EQ(a.table.switch_0_pos, 2698);
    EXPECT_EQ(a.table.switch_0_hys, 79);

    // After it, over 1583 tenths: 0 rising at 190.4 deg lies before the new
    // 190.7 deg, outside the span; 50 rising at 270.0 reads 793 x 1000 / 1583 =
    // 500.9 -> 50.1 bar (0.1 %); 50 falling at 272.0 reads 813 x 1000 / 1583 =
    // 513.6 -> 51.4 bar (1.4 %, the hysteresis left); 0 falling at 191.0 reads
    // 3 x 1000 / 1583 = 1.9 -> 0.2 bar.
    const std::vector<ExpectedPoint> after = ExpectedAfter(a.table, Plan({0, 50, 100}, true), points);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_TRUE(after[0].outsideSpan);
    EXPECT_FALSE(after[0].passes);
    EXPECT_DOUBLE_EQ(after[1].readingError, 0.1);
    EXPECT_DOUBLE_EQ(after[2].readingError, 0.0);
    EXPECT_DOUBLE_EQ(after[3].readingError, 1.4);
    EXPECT_FALSE(after[3].passes);
    EXPECT_DOUBLE_EQ(after[4].reading, 0.2);
}

// A table whose readings fall with the angle: 100 bar at 190.0 deg, 0 bar at
// 350.0. The 0 % test point (100 bar) measured at 190.5 deg, 50 % (50 bar) at
// 271.0, 100 % (0 bar) at 349.5: the table's ends take 1905 and 3495.
TEST(TableAdjustment, AFallingTableRunsFromItsZeroPercentEnd) {
    const std::vector<PointResult> points{Taken(100, 1905, 99.7), Taken(50, 2710, 49.4), Taken(0, 3495, 0.3)};
    const TableAdjustment a = AdjustTable(FallingTable(), Plan({0, 50, 100}), points);
    ASSERT_EQ(a.error, TableAdjustmentError::None) << a.message;
    EXPECT_EQ(Positions(a.table), (std::vector<uint16_t>{1905, 3495}));
}

// Each table the rules refuse, with the rule's own message.
TEST(TableAdjustment, RefusedWithTheTableRulesMessage) {
    struct Case {
        const char* name;
        CalParams table;
        std::vector<PointResult> points;
        int code;
    };
    const Case cases[] = {
        // 50 bar measured at 340.0 deg, 100 bar at 330.0: the positions turn back.
        {"folds back",
         KinkTable(),
         {Taken(0, 1900, 0), Taken(50, 3400, 50), Taken(100, 3300, 100)},
         TABLE_POS_PAST_START},
        // 0 % at 175.0 deg and 100 % at 350.0 deg: the span crosses 180.0 deg.
        {"crosses 180", PlainTable(), {Taken(0, 1750, 0), Taken(100, 3500, 100)}, TABLE_FS_CROSSES_180},
        {"equal ends", PlainTable(), {Taken(0, 2000, 0), Taken(100, 2000, 100)}, TABLE_POS_EQUAL},
    };
    for (const Case& c : cases) {
        const TableAdjustment a = AdjustTable(
            c.table, Plan(c.points.size() == 3 ? std::vector<double>{0, 50, 100} : std::vector<double>{0, 100}),
            c.points);
        EXPECT_EQ(a.error, TableAdjustmentError::TableRule) << c.name;
        EXPECT_EQ(a.tableCode, c.code) << c.name;
        EXPECT_EQ(a.message, CheckTableMessage(c.code)) << c.name;
    }
}

TEST(TableAdjustment, NeverGuessesATablePointOutsideTheMeasuredReferences) {
    const std::vector<PointResult> points{Taken(25, 2300, 25), Taken(75, 3100, 75)};
    const TableAdjustment a = AdjustTable(PlainTable(), Plan({25, 75}), points);
    EXPECT_EQ(a.error, TableAdjustmentError::PointNotMeasured);
    EXPECT_EQ(a.message,
              "Table point 1 (0 bar) lies outside the measured references (25 to 75 bar); add a test point there.");
}

TEST(TableAdjustment, RefusesUnjudgedAndUnsortedPoints) {
    std::vector<PointResult> points{Taken(0, 1900, 0), Taken(100, 3500, 100)};
    points[1].error = PointError::ReadingNotANumber;
    points[1].message = "The unit gave no reading at this point.";
    EXPECT_EQ(AdjustTable(PlainTable(), Plan({0, 100}), points).error, TableAdjustmentError::PointUnjudged);
    const std::vector<PointResult> unsorted{Taken(100, 1900, 0), Taken(0, 3500, 100)};
    EXPECT_EQ(AdjustTable(PlainTable(), Plan({0, 100}), unsorted).error, TableAdjustmentError::ReferencesUnsorted);
}

// The change list in the form's terms, and the expected errors: with the table
// of the first test (1910, 2402, 3480), 25 bar at 232.0 deg reads 0 + (2320 -
// 1910) x 300 / (2402 - 1910) = 250.0 -> 25.0 bar, error 0; 75 bar at 310.0 deg
// reads 300 + (3100 - 2402) x 700 / (3480 - 2402) = 753.2 -> 75.3 bar, 0.3 %.
TEST(AdjustmentPreview, ChangesInTheFormsTermsAndTheExpectedErrors) {
    const CalParams table = MakeTable({1900, 2500, 3500}, {0, 300, 1000}, {512, 1200, 2560});
    const std::vector<PointResult> points{Taken(0, 1910, 0.6), Taken(25, 2320, 26.7), Taken(50, 2730, 52.3),
                                          Taken(75, 3100, 75.0), Taken(100, 3480, 98.5)};
    const CheckPlan plan = Plan({0, 25, 50, 75, 100});
    const TableAdjustment a = AdjustTable(table, plan, points);
    ASSERT_EQ(a.error, TableAdjustmentError::None);
    const std::vector<std::string> lines = AdjustmentChangeLines(table, a.table);
    // The three positions, then the factory set points and hysteresis kept at
    // their readings and share of full scale (in whole counts).
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Point 1 position [point_pos[0]]: 190.0 -> 191.0 deg");
    EXPECT_EQ(lines[1], "Point 2 position [point_pos[1]]: 250.0 -> 240.2 deg");
    EXPECT_EQ(lines[2], "Point 3 position [point_pos[2]]: 350.0 -> 348.0 deg");
    EXPECT_EQ(lines[3], "Time SW [sw_pos]: 50.3 % FS (count 2790) -> 50.3 % FS (count 2714)");
    const std::vector<ExpectedPoint> expected = ExpectedAfter(a.table, plan, points);
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_DOUBLE_EQ(expected[1].reading, 25.0);
    EXPECT_DOUBLE_EQ(expected[1].readingError, 0.0);
    EXPECT_DOUBLE_EQ(expected[3].reading, 75.3);
    EXPECT_DOUBLE_EQ(expected[3].readingError, 0.3);
    EXPECT_TRUE(expected[3].passes);
}

// 0, 50, 100 bar measured at 192.0, 272.5, 351.5 deg where the table puts them
// at 190.0, 270.0, 350.0: errors 20, 25, 15, mean 20; the shift is -20, 3580.
// An offset of 10.0 deg becomes 100 + 3580 - 3600 = 80. After it 50 bar stands
// at 270.5 deg and reads 805 x 1000 / 1600 = 503.1 -> 50.3 bar, 0.3 %.
TEST(ZeroAdjustment, ShiftsByTheMeanPositionError) {
    const std::vector<PointResult> points{Taken(0, 1920, 1.3), Taken(50, 2725, 51.6), Taken(100, 3515, 100)};
    const ZeroAdjustment z = AdjustZero(PlainTable(), points);
    ASSERT_FALSE(z.refused) << z.message;
    EXPECT_DOUBLE_EQ(z.meanError, 20.0);
    EXPECT_EQ(z.shift, 3580);
    EXPECT_EQ(ShiftedZeroOffset(100, z.shift), 80);
    EXPECT_EQ(ShiftedZeroOffset(NOT_SET_16, z.shift), 3580);
    const std::vector<ExpectedPoint> expected = ExpectedAfter(PlainTable(), Plan({0, 50, 100}), points, z.shift);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_DOUBLE_EQ(expected[1].position, 2705);
    EXPECT_DOUBLE_EQ(expected[1].reading, 50.3);
}

// Across the wrap: the factory table's 0 % at 225.0 deg measured at 359.0 deg
// of the next turn is not an error of 13400 tenths but of -10.
TEST(ZeroAdjustment, ErrorsTheShorterWayRound) {
    const std::vector<PointResult> points{Taken(0, 2240, 0), Taken(100, 1340, 100)};
    const ZeroAdjustment z = AdjustZero(SeamTable(), points);
    ASSERT_FALSE(z.refused);
    EXPECT_DOUBLE_EQ(z.meanError, -10.0);
    EXPECT_EQ(z.shift, 10);
}

namespace {

// A DAC 1 % steep and 0.03 mA high: code c gives 1.01 x c / 200 + 0.03 mA.
double Meter(uint16_t code) { return 1.01 * code / 200.0 + 0.03; }

}  // namespace

// By hand: 4 mA at 800 reads 4.07, 200 codes/mA: 800 - 14 = 786 reads 3.9993,
// within 0.002. 8 mA from 786 + 4.0007 x 200 = 1586 reads 8.0393; the slope from
// (786, 3.9993) is 800 / 4.04 = 198.02: 1586 - 7.78 = 1578 reads 7.9989. 12 mA:
// 1578 + 4.0011 x 792 / 3.9996 = 2370 reads 11.9985. 16 mA: 3162 reads 15.9981.
// 20 mA: 3954 reads 19.9977 (0.0023 off); 3955 reads 20.00275 (0.00275 off): the
// DAC comes no nearer, 3954 stands.
TEST(TrimSearch, FindsEachTrimFromTheNeighbouringSlope) {
    TrimSearch search;
    TrimStep step = search.Start();
    std::vector<uint16_t> driven;
    while (step.kind == TrimStepKind::Drive) {
        driven.push_back(step.code);
        step = search.Measured(Meter(step.code));
    }
    ASSERT_EQ(step.kind, TrimStepKind::Done) << step.why;
    EXPECT_EQ(driven, (std::vector<uint16_t>{800, 786, 1586, 1578, 2370, 3162, 3954, 3955}));
    EXPECT_EQ(search.Trims(), (std::array<uint16_t, TRIM_POINTS>{786, 1578, 2370, 3162, 3954}));
}

TEST(TrimSearch, GivesUpAfterItsTriesAndOnANonsenseReading) {
    TrimSearch search(TRIM_BAND_MA, 3);
    TrimStep step = search.Start();
    // A loop that does not follow the DAC at all.
    for (int i = 0; i < 3; ++i) step = search.Measured(2.0);
    EXPECT_EQ(step.kind, TrimStepKind::GaveUp);
    EXPECT_EQ(step.why, "trim point 1 (4 mA): the meter read 2.0000 mA after 3 tries");
    TrimSearch other;
    other.Start();
    const TrimStep nonsense = other.Measured(-1.0);
    EXPECT_EQ(nonsense.kind, TrimStepKind::GaveUp);
    EXPECT_EQ(nonsense.why, "trim point 1 (4 mA): the meter's current is not one a 4 to 20 mA loop gives");
}
