#pragma once
// A parameter record's field as the window's form names and shows it: the
// label of the calibration record's row and the value in the form's units, so
// that a read-back difference reads as the technician typed the field.

#include <cstdint>
#include <string>
#include <vector>

#include "model/unit/CalCompare.h"
#include "model/unit/CalParams.h"

// "off (2 points)" or "on (6 points)": the Lin.correction box of a record.
std::string LinCorrectionText(const CalParams& params);
// "NO", "NC" or "OFF" for a relay's radio index.
std::string RelayContactText(int radioIndex);

enum class PointValue { Position, Reading, Current };
// A table point's value as the table shows it (deg, gauge units, mA), with
// `extraDecimals` more than the form; no unit.
std::string PointText(const CalParams& params, int index, PointValue what, uint8_t extraDecimals = 0);

// Gives `difference` (of the record field it names, between `written` and
// `readBack`) the form's label and both values as the form shows them with their
// unit; with up to three more decimals where the form's own do not tell them
// apart, and the counts in brackets where none do. A value the form cannot show
// (a set point outside the table's span) is its count: "count 1701". A field
// the form does not show is left as it is.
void DescribeInForm(FieldDifference& difference, const CalParams& written, const CalParams& readBack);
// CompareCalParams of `file` and `unit`, each difference described as the form
// shows it (file side: `file`), for the command line's change lists.
std::vector<FieldDifference> CompareInForm(const CalParams& file, const CalParams& unit);
