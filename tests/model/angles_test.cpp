/*
 * Exercises the angle arithmetic and the table interpolation that turn a pointer position into a
 * reading or an output current. Positions are tenths of a degree on a circle of 3600, so a table
 * may run through 0 and distances are taken in the rising direction from its first point. Tests
 * start from the factory record and overwrite single points, then compare against literal results.
 * Bad input is told apart by its result: sentinels for an unusable table, the record's own error
 * current for a position outside a usable one.
 */
#include <gtest/gtest.h>

#include <utility>

#include "model/unit/Angles.h"
#include "support/SampleRecords.h"

namespace {

// The difference is directional, from the first angle up to the second. From 2250 to 1350 it is
// 1350 - 2250 + 3600 = 2700, while the reverse is 900.
TEST(AngleArithmetic, DiffOnTheCircle) {
    struct Case {
        uint16_t from, to, diff;
    };
    const Case cases[] = {{2250, 1350, 2700}, {1350, 2250, 900}, {1800, 0, 1800},
                          {700, 700, 0},      {3599, 1, 2},      {0, 3599, 3599}};
    for (const Case& c : cases) EXPECT_EQ(AngleDiff(c.from, c.to), c.diff) << c.from << " -> " << c.to;
}

// A sum that reaches 3600 wraps to 0: 2250 + 1800 = 4050 becomes 450, and 1800 + 1800 becomes 0
// rather than 3600.
TEST(AngleArithmetic, SumReducesOnce) {
    struct Case {
        uint16_t a, b, sum;
    };
    const Case cases[] = {{2250, 1800, 450}, {1800, 1800, 0}, {3599, 1, 0}, {100, 3550, 50}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(AngleSum(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(AngleArithmetic, TenthsTextHasOneDecimal) {
    struct Case {
        unsigned tenths;
        const char* text;
    };
    const Case cases[] = {{0, "0.0"}, {7, "0.7"}, {2250, "225.0"}, {3599, "359.9"}, {65535, "6553.5"}};
    for (const Case& c : cases) EXPECT_EQ(TenthsText(c.tenths), c.text) << c.tenths;
}

// The factory span is 2700 tenths for readings 0 to 1000. Position 2790 lies 540 past the start,
// so its reading is 540 * 1000 / 2700 = 200. Position 1800 lies 3150 past it, beyond the span, and
// has no reading.
TEST(Linearisation, FactoryTableBothWays) {
    const CalParams p = FactoryRecord();
    struct {
        uint16_t pos;
        int16_t reading;
    } toReading[] = {{2250, 0},          {2790, 200},          {0, 500},          {1350, 1000},
                     {1800, NO_READING}, {0xFFFF, NO_READING}, {3600, NO_READING}};
    for (auto c : toReading) EXPECT_EQ(PosToReading(p, c.pos), c.reading) << c.pos;
    // The inverse clamps instead of refusing: -5 gives the start position and 1200 the end
    // position. Reading 750 is 2025 past the start, and 2250 + 2025 wraps to 675.
    struct {
        int16_t reading;
        uint16_t pos;
    } toPos[] = {{200, 2790}, {750, 675}, {-5, 2250}, {1000, 1350}, {1200, 1350}};
    for (auto c : toPos) EXPECT_EQ(ReadingToPos(p, c.reading), c.pos) << c.reading;
}

TEST(Linearisation, NegativeAndFallingTables) {
    CalParams p = FactoryRecord();
    p.point_reading[0] = -200;
    p.point_reading[1] = 1200;
    EXPECT_EQ(PosToReading(p, 2250), -200);

    // With falling readings, 600 is 400 of 1000 down from the start, so 1080 tenths on from 2250,
    // which is 3330.
    CalParams f = FactoryRecord();
    f.point_reading[0] = 1000;
    f.point_reading[1] = 0;
    EXPECT_EQ(ReadingToPos(f, 600), 3330);
    EXPECT_EQ(PosToReading(f, 3330), 600);
}

TEST(Linearisation, UnusableTablesGiveSentinels) {
    // Counts just outside the usable range, 1 and 21, are tried along with the extremes of the
    // byte.
    for (uint8_t n : {uint8_t{0}, uint8_t{1}, uint8_t{21}, uint8_t{255}}) {
        CalParams p = FactoryRecord();
        p.no_of_points = n;
        EXPECT_EQ(PosToReading(p, 2250), NO_READING);
        EXPECT_EQ(ReadingToPos(p, 100), NO_POSITION);
    }
}

TEST(Linearisation, EqualAdjacentPositionsNeverDivideByZero) {
    CalParams p = FactoryRecord();
    p.no_of_points = 3;
    p.point_pos[0] = 2250;
    p.point_reading[0] = 0;
    p.point_pos[1] = 2250;
    p.point_reading[1] = 500;
    p.point_pos[2] = 1350;
    p.point_reading[2] = 1000;
    p.point_current[2] = 2560;
    // The zero-angle segment is taken whole: its reading at its own position is its start reading.
    EXPECT_EQ(PosToReading(p, 2250), 0);
    // Position 0 is halfway along the second segment, 1350 of 2700, so the reading is midway
    // between 500 and 1000.
    EXPECT_EQ(PosToReading(p, 0), 750);
    EXPECT_EQ(ReadingToPos(p, 250), 2250);
    EXPECT_EQ(ReadingToPos(p, 750), 0);
}

// The factory table runs from 2250 through the seam at 0 to 1350: 4 mA to 20 mA.
TEST(OutputCurrent, FactoryTableAcrossTheSeam) {
    const CalParams p = FactoryRecord();
    // Currents are counts, 512 for 4 mA and 2560 for 20 mA, rounded to the nearest. At 2790 the
    // value is 512 + 540 * 2048 / 2700 = 921.6, hence 922.
    struct {
        uint16_t pos;
        uint16_t current;
    } cases[] = {{2250, 512},
                 {2790, 922},
                 {3599, 1535},
                 {0, 1536},
                 {1349, 2559},
                 {1350, 2560},
                 // beyond the span and off the circle: the error current
                 {1351, 384},
                 {1800, 384},
                 {2249, 384},
                 {3600, 384},
                 {NO_POSITION, 384}};
    for (auto c : cases) EXPECT_EQ(PosToCurrent(p, c.pos), c.current) << c.pos;
}

TEST(OutputCurrent, RisingFallingAndHalfwayRounding) {
    CalParams p = FactoryRecord();
    p.no_of_points = 3;
    p.point_pos[0] = 100;
    p.point_current[0] = 512;
    p.point_pos[1] = 200;
    p.point_current[1] = 1024;
    p.point_pos[2] = 400;
    p.point_current[2] = 2560;
    struct {
        uint16_t pos;
        uint16_t current;
    } rising[] = {{100, 512}, {150, 768}, {200, 1024}, {300, 1792}, {399, 2552}, {400, 2560}, {99, 384}, {401, 384}};
    for (auto c : rising) EXPECT_EQ(PosToCurrent(p, c.pos), c.current) << c.pos;

    CalParams falling = p;
    falling.point_current[0] = 2560;
    falling.point_current[2] = 512;
    EXPECT_EQ(PosToCurrent(falling, 150), 1792);
    EXPECT_EQ(PosToCurrent(falling, 300), 768);

    // Halfway between two counts rounds up, whichever way the table runs.
    CalParams half = FactoryRecord();
    half.point_pos[0] = 0;
    half.point_current[0] = 512;
    half.point_pos[1] = 2;
    half.point_current[1] = 513;
    EXPECT_EQ(PosToCurrent(half, 1), 513);
    std::swap(half.point_current[0], half.point_current[1]);
    EXPECT_EQ(PosToCurrent(half, 1), 513);
}

TEST(OutputCurrent, TablesThatCannotDriveAnOutput) {
    for (uint8_t n : {uint8_t{0}, uint8_t{1}, uint8_t{21}, uint8_t{255}}) {
        CalParams p = FactoryRecord();
        p.no_of_points = n;
        EXPECT_EQ(PosToCurrent(p, 2250), NO_CURRENT) << int{n};
    }
    CalParams offCircle = FactoryRecord();
    offCircle.point_pos[1] = 3600;
    CalParams noCurrent = FactoryRecord();
    noCurrent.point_current[0] = NOT_SET_16;
    CalParams samePlace = FactoryRecord();
    samePlace.point_pos[1] = samePlace.point_pos[0];
    for (const CalParams& p : {offCircle, noCurrent, samePlace}) {
        EXPECT_EQ(PosToCurrent(p, 2250), NO_CURRENT);
        // A usable table answers NO_POSITION with the error current, so NO_CURRENT here shows that
        // the table is judged before the position.
        EXPECT_EQ(PosToCurrent(p, NO_POSITION), NO_CURRENT);
    }
    // Points past the count are not looked at.
    CalParams unusedPoints = FactoryRecord();
    unusedPoints.point_pos[5] = 3600;
    EXPECT_EQ(PosToCurrent(unusedPoints, 2250), 512);
}

}  // namespace
