#pragma once
// How a measured check's numbers and verdicts read wherever a technician or an
// auditor sees them (the check window, vornel-cli's lines, the record in text,
// HTML and PDF), so that one point reads the same everywhere. Each kind of
// number has one count of decimals: gauge values 2 (the unit reads to a tenth,
// a median of two polls falls on a twentieth), currents 3 (a thousandth of a
// mA, finer than any meter's reading), errors 4 with their sign (the steps
// the verdict is judged in). A value that is no number reads "-".

#include <string>

#include "model/check/CheckPlan.h"
#include "model/check/CheckPoint.h"

inline constexpr int CHECK_GAUGE_DECIMALS = 2;
inline constexpr int CHECK_CURRENT_DECIMALS = 3;
inline constexpr int CHECK_ERROR_DECIMALS = 4;

// "50.20", "-0.05".
std::string CheckGaugeText(double value);
// "12.032", "4.000".
std::string CheckCurrentText(double value);
// "+0.8000", "-0.6250", "0.0000".
std::string CheckErrorText(double value);
// A number of the plan as it was given: up to four decimals, trailing zeros
// dropped ("12.5", "0.25", "45").
std::string CheckPlanNumberText(double value);
// A test point in the plan's own scale: "12.5 %" or "45 bar" (`units` the
// gauge units).
std::string CheckPlanPointText(const CheckPlan& plan, double value, const std::string& units);

// "pass", "FAIL reading", "FAIL current", "FAIL reading and current", or "no
// verdict" for a point that has none (its message says why).
std::string CheckResultText(const PointResult& point);
