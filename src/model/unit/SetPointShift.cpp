/*
 * Finds the set points whose gauge value changes under a new table, and words the question put to
 * the user. SetPointShifts looks up each fixed position in both tables and keeps the pairs whose
 * texts differ; SetPointShiftQuestion joins them, one line each, through SetPointShiftText.
 */
#include "model/unit/SetPointShift.h"

#include "model/unit/Angles.h"
#include "model/form/FormBinding.h"
#include "model/text/NumberText.h"

namespace {

// Also the marker by which IsNumber tells a missing value from a number, so both must use this
// same constant.
constexpr const char* NO_READING_TEXT = "no reading";

struct SetPoint {
    const char* label;
    uint16_t CalParams::*pos;
};
// The order here is the order of the shifts and of the lines in the question.
constexpr SetPoint SET_POINTS[] = {
    {"Time SW", &CalParams::sw_pos},
    {"RE1 setpoint", &CalParams::switch_0_pos},
    {"RE2 setpoint", &CalParams::switch_1_pos},
};

// The gauge value at `pos` through the table of `table`, as the form's gauge fields show it.
std::string GaugeText(const CalParams& table, uint16_t pos) {
    const int16_t reading = PosToReading(table, pos);
    if (reading == NO_READING) return NO_READING_TEXT;
    return FormatFixed(reading * 0.1, 1);
}

bool IsNumber(const std::string& text) { return text != NO_READING_TEXT; }

}  // namespace

std::vector<SetPointShift> SetPointShifts(const CalParams& before, const CalParams& after) {
    const std::string unit = UnitLabel(TextOf(before.units));
    std::vector<SetPointShift> shifts;
    for (const SetPoint& s : SET_POINTS) {
        // The set point stays at its position; only the table under it changes.
        const uint16_t pos = before.*s.pos;
        const std::string was = GaugeText(before, pos);
        const std::string now = GaugeText(after, pos);
        // Texts are compared, so a position outside both tables gives "no reading" twice and is
        // not a shift. The unit shown is that of `before`, even if `after` has another.
        if (was != now) shifts.push_back({s.label, was, now, unit});
    }
    return shifts;
}

std::string SetPointShiftText(const SetPointShift& shift) {
    const std::string unit = " " + shift.unit;
    if (IsNumber(shift.before) && IsNumber(shift.after))
        return shift.label + ": " + shift.before + " -> " + shift.after + unit;
    // With one side missing, the unit goes to the number alone, so "no reading" never carries one.
    const auto shown = [&unit](const std::string& value) { return IsNumber(value) ? value + unit : value; };
    return shift.label + ": " + shown(shift.before) + " -> " + shown(shift.after);
}

// An empty list still yields the question, without any lines, so the caller should check for
// shifts first.
std::string SetPointShiftQuestion(const std::vector<SetPointShift>& shifts) {
    std::string text =
        "The set points stay at their pointer positions, so with the new table they switch at other gauge values:";
    for (const SetPointShift& shift : shifts) text += "\n" + SetPointShiftText(shift);
    text += "\nDo you want to take the new table?";
    return text;
}
