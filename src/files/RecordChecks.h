#pragma once
// What the calibration record says of a measured check, cell by cell: its
// verdict, the conditions it was taken under, and one row per point
// (reference, reading, the expected, reported and metered currents, both
// errors, the tolerance and pass or fail). files/CalRecord lays them out as
// text or HTML; the texts here are still raw (not escaped).

#include <string>
#include <vector>

#include "model/check/CheckRecord.h"

// What the record says where a check was not taken.
inline constexpr char NO_MEASURED_CHECK[] = "no measured check";

// "PASS (5 of 5 points pass)" or "FAIL (3 of 5 points pass)".
std::string CheckVerdictText(const CheckRecord& check);

// The tolerances, the settle rule, the test points and whether a meter read
// the current, in one sentence; `units` names the gauge units ("" for none).
std::string CheckConditionsText(const CheckRecord& check, const std::string& units);

// A column heading: its words and the unit of its numbers ("" for none), as
// "Reference (bar)" on one line or the unit on a line of its own.
struct CheckColumnHeading {
    std::string words;
    std::string unit;
};

// The column headings of a check's table, `units` in those that hold readings.
std::vector<CheckColumnHeading> CheckColumns(const std::string& units);
// "Reference (bar)", "Result".
std::string CheckHeadingText(const CheckColumnHeading& heading);

struct CheckRow {
    std::vector<std::string> cells;  // one per column of CheckColumns
    bool passes = false;
};

// One row per point in the order taken, each column with one count of
// decimals (model/CheckPointText): gauge values to 0.01 unit, currents to
// 0.001 mA, errors to 0.0001 % with their sign; a value that is no number is
// "-", and so is the meter column without a meter.
std::vector<CheckRow> CheckRows(const CheckRecord& check);

// The unit a check names and the digest of the set it was judged against, or
// that it names none (a check file of an earlier format).
std::string CheckUnitText(const CheckRecord& check);
std::string CheckParametersText(const CheckRecord& check);

// The reference standards a check was taken with, as they stood then: "PR-07
// (pressure reference, serial 8841, certificate C-1, due 2027-03-31, 0.02 %
// FS); CM-2 (..., due 2026-12-31, USED OVERDUE)"; "" when it names none.
std::string CheckReferencesText(const CheckRecord& check);
