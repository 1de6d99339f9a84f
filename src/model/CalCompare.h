#pragma once
// Field-by-field comparison of two parameter records: a calibration file's with
// the unit's, and a record written with the one read back.

#include <string>
#include <vector>

#include "model/CalParams.h"

struct FieldDifference {
    std::string field;      // record field name, e.g. "point_pos[3]" or "serial_no"
    std::string fileValue;  // raw count in decimal as the file holds it; texts in quotes, escaped (EscapedText)
    std::string unitValue;
};

// Every field but the date (a calibration file does not hold one), in record
// order; all 20 table points are compared, since the file holds all of them.
std::vector<FieldDifference> CompareCalParams(const CalParams& file, const CalParams& unit);

// The date fields (cal_day, cal_month, cal_year), appended to `out`.
void CompareCalDate(const CalParams& file, const CalParams& unit, std::vector<FieldDifference>& out);

// "point_pos[3]: file 1350, unit 1400"
std::string FormatDifference(const FieldDifference& difference);
// A write about to change the unit: "point_pos[1]: 10 -> 0" (unit value first).
std::string FormatChange(const FieldDifference& difference);
// A write read back: "time_1: written 77, read back 76".
std::string FormatReadBackDifference(const FieldDifference& difference);
