#pragma once
// Field-by-field comparison of two parameter records, as a calibration file and
// the unit hold them.

#include <string>
#include <vector>

#include "model/CalParams.h"

struct FieldDifference {
    std::string field;      // record field name, e.g. "point_pos[3]" or "serial_no"
    std::string fileValue;  // raw count in decimal as the file holds it; texts in quotes
    std::string unitValue;
};

// Every field but the date (a calibration file does not hold one), in record
// order; all 20 table points are compared, since the file holds all of them.
std::vector<FieldDifference> CompareCalParams(const CalParams& file, const CalParams& unit);

// "point_pos[3]: file 1350, unit 1400"
std::string FormatDifference(const FieldDifference& difference);
