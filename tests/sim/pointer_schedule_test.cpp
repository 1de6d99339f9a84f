// The simulated pointer moving on a schedule and jittering with seeded noise:
// the schedule's text, the positions between its stops, and how the unit,
// vornel-sim's options and its console use them.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/unit/Angles.h"
#include "sim/PointerSchedule.h"
#include "sim/SimOptions.h"
#include "sim/SimUnit.h"

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros return without a value and
// can't stand in a function that returns one. A text that fails here marks the test failed, and
// the caller goes on with whatever the schedule holds.
PointerSchedule Schedule(const std::string& text) {
    PointerSchedule schedule;
    std::string error;
    EXPECT_TRUE(PointerSchedule::Parse(text, &schedule, &error)) << text << ": " << error;
    return schedule;
}

// The position as the tool shows it (the unit's frame is turned by 180 deg).
uint16_t ToolPosition(const SimUnit& unit) { return AngleDiff(1800, unit.UnitPosition()); }

}  // namespace

// The messages count stops from 1 and quote the stop as written. A comma at the end opens one
// more, empty stop, so "0:0," fails at stop 2, and an empty text is one empty stop. Time and
// position must both be whole numbers in range.
TEST(PointerSchedule, RefusesTextsThatAreNotStopsInOrder) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "stop 1 (\"\") is not MS:TENTHS"},
        {"100", "stop 1 (\"100\") is not MS:TENTHS"},
        {"0:0,", "stop 2 (\"\") is not MS:TENTHS"},
        {"x:10", "stop 1 (\"x:10\"): the time must be 0 to 86400000 ms"},
        {"-5:10", "stop 1 (\"-5:10\"): the time must be 0 to 86400000 ms"},
        {"86400001:10", "stop 1 (\"86400001:10\"): the time must be 0 to 86400000 ms"},
        {"0:3600", "stop 1 (\"0:3600\"): the position must be 0 to 3599 tenths of a degree"},
        {"0:1.5", "stop 1 (\"0:1.5\"): the position must be 0 to 3599 tenths of a degree"},
        {"0:0,1000:", "stop 2 (\"1000:\"): the position must be 0 to 3599 tenths of a degree"},
        {"0:0,1000:10,999:20", "stop 3 (\"999:20\"): the time goes back"},
    };
    for (const Case& c : cases) {
        // Starts from a schedule of one known stop, so a refused text that left its own stops
        // behind shows: "0:0,1000:10,999:20" has two good stops before the bad one, and the size
        // would no longer be 1.
        PointerSchedule schedule = Schedule("0:5");
        std::string error;
        EXPECT_FALSE(PointerSchedule::Parse(c.text, &schedule, &error)) << c.text;
        EXPECT_EQ(error, c.error);
        ASSERT_EQ(schedule.Stops().size(), 1u) << "a refused text leaves the schedule as it was";
    }
}

// The position is held at the first stop before its time and at the last stop after it. In between
// it is linear: 1250 ms is a quarter of the way from 100 to 900, so 300, and 1999 ms gives 899.2,
// read as 899. Two stops at 2000 ms make a step, and at that very moment the later one counts:
// 1500, not 900.
TEST(PointerSchedule, RampsBetweenStopsAndStepsAtOneTime) {
    const PointerSchedule s = Schedule("1000:100,2000:900,2000:1500,4000:1500");
    struct Case {
        int64_t ms;
        uint16_t position;
    };
    const Case cases[] = {
        {0, 100},     {1000, 100},  {1250, 300},  {1500, 500},   {1999, 899},
        {2000, 1500}, {3000, 1500}, {4000, 1500}, {99999, 1500},
    };
    for (const Case& c : cases) EXPECT_EQ(s.PositionAt(c.ms), c.position) << c.ms;
}

// From 3500 to 100 the shorter way is +200 through zero, not -3400, so a quarter of the time gives
// 3550 and half of it 3600, which is 0. Downwards, 100 - 150 = -50 has to wrap to 3550.
TEST(PointerSchedule, TurnsTheShorterWayAcrossZero) {
    const PointerSchedule up = Schedule("0:3500,1000:100");
    EXPECT_EQ(up.PositionAt(250), 3550);
    EXPECT_EQ(up.PositionAt(500), 0);
    EXPECT_EQ(up.PositionAt(750), 50);
    const PointerSchedule down = Schedule("0:100,1000:3500");
    EXPECT_EQ(down.PositionAt(500), 0);
    EXPECT_EQ(down.PositionAt(750), 3550);
}

// Schedule time starts at SetPointerSchedule, not with the unit's clock: 5000 ms have already
// passed here, yet the pointer begins at the first stop, 200. The zero offset of 250 must not show
// in the tool position either.
TEST(SimPointer, TheUnitFollowsItsScheduleFromWhenItWasSet) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    unit.SetZeroOffset(250);
    unit.Advance(5000);
    unit.SetSweep(true, 100);
    unit.SetPointerSchedule(Schedule("0:200,1000:1200"));
    EXPECT_FALSE(unit.Sweeping()) << "the schedule moves the pointer alone";
    EXPECT_EQ(ToolPosition(unit), 200);
    // Half way from 200 to 1200 in 1000 ms: 700. The third step of 500 ms runs past the last stop
    // and leaves the pointer at 1200.
    unit.Advance(500);
    EXPECT_EQ(ToolPosition(unit), 700);
    unit.Advance(500);
    EXPECT_EQ(ToolPosition(unit), 1200);
    unit.Advance(500);
    EXPECT_EQ(ToolPosition(unit), 1200);
    // The current follows the position through the unit's table.
    SimUnit still;
    // A second unit is put at 1200 by hand with the same zero offset, so the comparison holds
    // whatever current the factory table gives there.
    still.LoadFactoryDefaults();
    still.SetZeroOffset(250);
    still.SetToolPosition(1200);
    EXPECT_EQ(unit.OutputCurrent(), still.OutputCurrent());

    // Setting an empty schedule replaces the old one. Were the old one still running, the pointer
    // would be back at 1200 after the next Advance.
    unit.SetPointerSchedule(PointerSchedule());
    unit.SetToolPosition(40);
    unit.Advance(500);
    EXPECT_EQ(ToolPosition(unit), 40) << "an empty schedule leaves the pointer alone";
}

// Each Advance gives a position within 3 tenths of the set one. The offsets must not add up from
// step to step, or the pointer would wander out of 2 to 8. Around 5 the range doesn't reach zero,
// so the set needs no wrapping.
TEST(SimPointer, NoiseStaysInItsRangeAndRepeatsWithItsSeed) {
    auto run = [](uint32_t seed) {
        SimUnit unit;
        unit.SetToolPosition(5);
        unit.SetNoise(3, seed);
        std::vector<uint16_t> positions;
        for (int i = 0; i < 200; ++i) {
            unit.Advance(10);
            positions.push_back(ToolPosition(unit));
        }
        return positions;
    };
    const std::vector<uint16_t> a = run(7);
    EXPECT_EQ(a, run(7));
    // A run that ignored its seed would pass the repeat check above but not this one.
    EXPECT_NE(a, run(8));
    const std::set<uint16_t> seen(a.begin(), a.end());
    // 5 +- 3 tenths, each offset met in 200 draws.
    EXPECT_EQ(seen, (std::set<uint16_t>{2, 3, 4, 5, 6, 7, 8}));

    SimUnit quiet;
    quiet.SetToolPosition(5);
    // A range of 0 means no noise, whatever the seed.
    quiet.SetNoise(0, 7);
    quiet.Advance(10);
    EXPECT_EQ(ToolPosition(quiet), 5);
}

TEST(SimPointer, OptionsSetScheduleAndNoise) {
    SimOptions o;
    std::string error;
    ASSERT_EQ(ParseSimOptions({"--pointer", "0:0,1000:900", "--noise", "2", "--noise-seed", "9"}, &o, &error),
              SimOptionsOutcome::Run)
        << error;
    EXPECT_EQ(o.pointer, "0:0,1000:900");
    EXPECT_EQ(o.noise, 2);
    EXPECT_EQ(o.noiseSeed, 9);
    SimUnit unit;
    ConfigureSimUnit(o, unit);
    EXPECT_EQ(unit.Schedule().Stops().size(), 2u);
    unit.Advance(1000);
    // AngleDiff wraps into 0 to 3599, so noise below 900 shows up at the top end: position 898
    // gives 3598 and 902 gives 2. That is why both ends are accepted.
    const int offset = AngleDiff(900, ToolPosition(unit));
    EXPECT_TRUE(offset <= 2 || offset >= 3598) << ToolPosition(unit);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // An error from the schedule's parser is passed on with the option's name in front, so its
    // stop numbers and quotes stay as they are.
    const Case cases[] = {
        {{"--pointer"}, "--pointer needs a value"},
        {{"--pointer", "0:0,5"}, "--pointer: stop 2 (\"5\") is not MS:TENTHS"},
        {{"--noise", "1801"}, "--noise needs 0 to 1800 tenths of a degree"},
        {{"--noise", "-1"}, "--noise needs 0 to 1800 tenths of a degree"},
        {{"--noise-seed", "x"}, "--noise-seed needs 0 to 2147483647"},
        {{"--sweep", "5", "--pointer", "0:0"}, "--sweep and --pointer both move the pointer; give one"},
    };
    for (const Case& c : cases) {
        SimOptions refused;
        EXPECT_EQ(ParseSimOptions(c.args, &refused, &error), SimOptionsOutcome::Error) << c.message;
        EXPECT_EQ(error, c.message);
    }
    const std::string usage = SimUsage();
    for (const char* option : {"--pointer", "--noise", "--noise-seed"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}
