#pragma once
// What vornel-cli check prints: each point's line and the verdict (standard
// output), and the prompt and live reading while a point is waited for
// (standard error).

#include <string>

#include "model/check/CheckRecord.h"
#include "session/CheckRun.h"

// "1/5 0 % rising: reference 0.00 bar, reading 0.00 bar (0.0000 %), current
// 4.000 mA, expected 4.000 mA (0.0000 %): pass" (with gauge-unit points "1/5
// 0 bar rising: ..."; a failing point ends "FAIL reading", "FAIL current" or
// "FAIL reading and current")
std::string CheckPointLine(const CheckRun& run, int index, const PointResult& result);
// "check as found: pass, 5 of 5 points within tolerance"
std::string CheckVerdictLine(const CheckRecord& record);
// "point 2/5: bring the gauge to 25.00 bar (25 % of the span); Enter takes it as
// the reference, or type the reference's value: "
std::string CheckReferencePrompt(const CheckRun& run);
std::string CheckMeterPrompt(const CheckRun& run);
// "reading 24.95 bar, 7.984 mA, 269.5 deg: settling, 1.2 s to go"
std::string CheckLiveLine(const CheckRun& run);
// "the unit reads 120.0 bar for the target 40.0 bar. Is the gauge at 40.0 bar?
// t: take it, r: type the reference, Enter: wait: "
std::string CheckOffTargetPrompt(const CheckRun& run);
// "point 2 (40.0 bar) not reached: the unit reads 120.0 bar"
std::string CheckNotReachedText(const CheckRun& run);
// "the reference 5.0 bar is further from the target 25.0 bar than the window (+-10.0 bar)"
std::string CheckReferenceOffText(const CheckRun& run, double reference);
// "Enter: next point, r: take this point again: "
std::string CheckAfterPointPrompt();
// "point 2/5 25 % rising fails; type a point's number to take it again, or
// Enter to finish: " (every failing point listed; "every point passes; ..." when none)
std::string CheckRetakePrompt(const CheckRun& run);
// The gauge units of the run's table ("units" when it names none).
std::string CheckUnits(const CheckRun& run);
