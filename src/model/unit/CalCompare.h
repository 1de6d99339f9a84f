#pragma once
// Field-by-field comparison of two parameter records: a calibration file's with
// the unit's, and a record written with the one read back.

#include <string>
#include <vector>

#include "model/unit/CalParams.h"

struct FieldDifference {
    std::string field;      // record field name, e.g. "point_pos[3]" or "serial_no"; a memory
                            // byte that holds no field's value: "page 02, byte 33"
    std::string fileValue;  // raw count in decimal as the file holds it; texts in quotes, escaped
                            // (EscapedText); a byte in hex
    std::string unitValue;
    // The field as the window's form names and shows it (model/FieldInForm.h);
    // empty where nothing says it so (a file compared, a memory byte).
    std::string label = {};     // "RE1 setpoint", the record's row
    std::string fileText = {};  // "25.0 % FS"
    std::string unitText = {};
    bool memoryByte = false;  // a byte of the unit's memory that holds no field's value
};

// Every field but the date (a calibration file does not hold one), in record
// order; all 20 table points are compared, since the file holds all of them.
std::vector<FieldDifference> CompareCalParams(const CalParams& file, const CalParams& unit);

// The date fields (cal_day, cal_month, cal_year), appended to `out`.
void CompareCalDate(const CalParams& file, const CalParams& unit, std::vector<FieldDifference>& out);

// "point_pos[3]: file 1350, unit 1400"; a difference described in the form's terms
// (model/FieldInForm.h) as "Point 4 position [point_pos[3]]: file 135.0, unit 140.0 deg".
std::string FormatDifference(const FieldDifference& difference);
// A write about to change the unit, unit value first: "point_pos[1]: 10 -> 0", or
// described in the form's terms "RE1 setpoint [switch_0_pos]: 25.0 -> 24.1 % FS"
// (a unit both values share is written once).
std::string FormatChange(const FieldDifference& difference);
// A write read back, for scripts and the session log: the form's name with the
// record's in brackets, values in the form's units:
// "Time 0 [time_1]: written 0.77 s, read back 0.76 s"; a field the form does not
// name, or a memory byte: "page 02, byte 33: written FF, read back FE".
std::string FormatReadBackDifference(const FieldDifference& difference);
// The same for a reader of the window or the record: "Time 0: written 0.77 s, read back 0.76 s".
std::string ReadBackDifferenceText(const FieldDifference& difference);
