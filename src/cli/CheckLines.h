#pragma once
// What vornel-cli check prints: each point's line and the verdict (standard
// output), and the prompt and live reading while a point is waited for
// (standard error).

#include <string>

#include "model/CheckRecord.h"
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
// The gauge units of the run's table ("units" when it names none).
std::string CheckUnits(const CheckRun& run);
