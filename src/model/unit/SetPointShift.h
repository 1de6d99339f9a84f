#pragma once
// The relay and damping-switch set points are kept as pointer positions: a new
// linearisation table leaves them where they are on the dial but changes the
// gauge value they switch at. These say which ones move, before a table is taken.

#include <string>
#include <vector>

#include "model/unit/CalParams.h"

// One set point whose gauge value differs between two tables, both values as
// the form shows them: one decimal, or "no reading" where the position lies
// outside a table.
struct SetPointShift {
    std::string label;  // "Time SW", "RE1 setpoint", "RE2 setpoint"
    std::string before;
    std::string after;
    std::string unit;  // the gauge units, or "units"
};

// The set points of `before` whose gauge value changes when its table is
// replaced by the table of `after`, in form order.
std::vector<SetPointShift> SetPointShifts(const CalParams& before, const CalParams& after);

// "RE1 setpoint: 48.0 -> 45.0 bar"; "RE2 setpoint: 120.0 bar -> no reading".
std::string SetPointShiftText(const SetPointShift& shift);

// The question asked before such a table is taken, one line per shift.
std::string SetPointShiftQuestion(const std::vector<SetPointShift>& shifts);
