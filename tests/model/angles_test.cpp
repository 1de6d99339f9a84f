#include <gtest/gtest.h>

#include "model/Angles.h"

namespace {

CalParams Factory() {
    CalParams p{};
    SetFactoryDefaults(p);
    return p;
}

TEST(AngleArithmetic, DiffOnTheCircle) {
    struct Case { uint16_t from, to, diff; };
    const Case cases[] = {{2250, 1350, 2700}, {1350, 2250, 900}, {1800, 0, 1800},
                          {700, 700, 0},      {3599, 1, 2},       {0, 3599, 3599}};
    for (const Case& c : cases) EXPECT_EQ(AngleDiff(c.from, c.to), c.diff) << c.from << " -> " << c.to;
}

TEST(AngleArithmetic, SumReducesOnce) {
    struct Case { uint16_t a, b, sum; };
    const Case cases[] = {{2250, 1800, 450}, {1800, 1800, 0}, {3599, 1, 0}, {100, 3550, 50}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(AngleSum(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(Linearisation, FactoryTableBothWays) {
    const CalParams p = Factory();
    struct { uint16_t pos; int16_t reading; } toReading[] = {
        {2250, 0}, {2790, 200}, {0, 500}, {1350, 1000}, {1800, NO_READING}, {0xFFFF, NO_READING}, {3600, NO_READING}};
    for (auto c : toReading) EXPECT_EQ(PosToReading(p, c.pos), c.reading) << c.pos;
    struct { int16_t reading; uint16_t pos; } toPos[] = {{200, 2790}, {750, 675}, {-5, 2250}, {1000, 1350}, {1200, 1350}};
    for (auto c : toPos) EXPECT_EQ(ReadingToPos(p, c.reading), c.pos) << c.reading;
}

TEST(Linearisation, NegativeAndFallingTables) {
    CalParams p = Factory();
    p.point_reading[0] = -200;
    p.point_reading[1] = 1200;
    EXPECT_EQ(PosToReading(p, 2250), -200);

    CalParams f = Factory();
    f.point_reading[0] = 1000;
    f.point_reading[1] = 0;
    EXPECT_EQ(ReadingToPos(f, 600), 3330);
    EXPECT_EQ(PosToReading(f, 3330), 600);
}

TEST(Linearisation, UnusableTablesGiveSentinels) {
    for (uint8_t n : {uint8_t{0}, uint8_t{1}, uint8_t{21}, uint8_t{255}}) {
        CalParams p = Factory();
        p.no_of_points = n;
        EXPECT_EQ(PosToReading(p, 2250), NO_READING);
        EXPECT_EQ(ReadingToPos(p, 100), NO_POSITION);
    }
}

TEST(Linearisation, EqualAdjacentPositionsNeverDivideByZero) {
    CalParams p = Factory();
    p.no_of_points = 3;
    p.point_pos[0] = 2250; p.point_reading[0] = 0;
    p.point_pos[1] = 2250; p.point_reading[1] = 500;
    p.point_pos[2] = 1350; p.point_reading[2] = 1000;
    p.point_current[2] = 2560;
    // The zero-angle segment is taken whole: its reading at its own position is its start reading.
    EXPECT_EQ(PosToReading(p, 2250), 0);
    EXPECT_EQ(PosToReading(p, 0), 750);
    EXPECT_EQ(ReadingToPos(p, 250), 2250);
    EXPECT_EQ(ReadingToPos(p, 750), 0);
}

}  // namespace
