// The set points a new linearisation table moves in gauge terms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/unit/SetPointShift.h"

namespace {

// The factory record: 225.0 .. 135.0 deg read 0.0 .. 100.0; Time SW at 20 %,
// RE1 at 25 %, RE2 at 75 % of full scale.
CalParams Factory(const char* units) {
    // Value-initialised first, so a field the defaults might not set is zero and two records built
    // here compare alike.
    CalParams p{};
    SetFactoryDefaults(p);
    SetText(p.units, units);
    return p;
}

// Takes the record by value, so the caller's stays as the "before" side. Only positions, readings
// and the point count change; the set points keep their pointer positions. `reading` needs at
// least as many entries as `pos`.
CalParams WithTable(CalParams p, std::vector<uint16_t> pos, std::vector<int16_t> reading) {
    p.no_of_points = static_cast<uint8_t>(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) {
        p.point_pos[i] = pos[i];
        p.point_reading[i] = reading[i];
    }
    return p;
}

std::vector<std::string> Lines(const CalParams& before, const CalParams& after) {
    std::vector<std::string> lines;
    for (const SetPointShift& s : SetPointShifts(before, after)) lines.push_back(SetPointShiftText(s));
    return lines;
}

TEST(SetPointShift, ListsEachSetPointWhoseGaugeValueChanges) {
    const CalParams bar = Factory("bar");
    struct Case {
        const char* what;
        CalParams before, after;
        std::vector<std::string> lines;
    } cases[] = {
        {"the same table", bar, bar, {}},
        {"the same gauge values through more points",
         bar,
         WithTable(bar, {2250, 2925, 0, 675, 1350}, {0, 250, 500, 750, 1000}),
         {}},
        {"a bent table",
         bar,
         WithTable(bar, {2250, 0, 1350}, {0, 400, 1000}),
         {"Time SW: 20.0 -> 16.0 bar", "RE1 setpoint: 25.0 -> 20.0 bar", "RE2 setpoint: 75.0 -> 70.0 bar"}},
        {"a point moved under RE2 only",
         bar,
         WithTable(bar, {2250, 0, 1350}, {0, 500, 1100}),
         {"RE2 setpoint: 75.0 -> 80.0 bar"}},
        {"a set point beyond the new table's end",
         bar,
         WithTable(bar, {2250, 450}, {0, 1000}),
         {"Time SW: 20.0 -> 30.0 bar", "RE1 setpoint: 25.0 -> 37.5 bar", "RE2 setpoint: 75.0 bar -> no reading"}},
        {"no gauge units",
         Factory(""),
         WithTable(Factory(""), {2250, 1350}, {0, 1600}),
         {"Time SW: 20.0 -> 32.0 units", "RE1 setpoint: 25.0 -> 40.0 units", "RE2 setpoint: 75.0 -> 120.0 units"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.before, c.after), c.lines) << c.what;
}

TEST(SetPointShift, TheQuestionNamesEveryShiftAndAsks) {
    const CalParams bar = Factory("bar");
    // The same two positions now read 0.0 to 160.0 bar, so every value grows by 1.6: 20.0 becomes
    // 32.0 and 75.0 becomes 120.0.
    const std::string question = SetPointShiftQuestion(SetPointShifts(bar, WithTable(bar, {2250, 1350}, {0, 1600})));
    EXPECT_EQ(question,
              "The set points stay at their pointer positions, so with the new table they switch at other gauge "
              "values:\nTime SW: 20.0 -> 32.0 bar\nRE1 setpoint: 25.0 -> 40.0 bar\nRE2 setpoint: 75.0 -> 120.0 bar\n"
              "Do you want to take the new table?");
}

}  // namespace
