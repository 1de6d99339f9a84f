#pragma once
// Whether a measured check kept in a file belongs with the record made of the
// unit at the port: a check of another unit is refused, one that names no unit
// or was judged against another set than the record's is kept with a note.

#include <optional>
#include <string>
#include <vector>

#include "model/unit/CalParams.h"
#include "model/check/CheckRecord.h"

// The refusal of `check` (from `file`) when it names another unit than `unit`
// (serial number or type), with both; none when it is of `unit` or names no unit.
// The names are raw: the caller escapes them as it shows texts from outside.
std::optional<std::string> CheckOfAnotherUnit(const std::string& file, const CheckRecord& check, const CalParams& unit);

// What the record says of `check` (from `file`): that it names no unit, or
// that the set it was judged against is neither `asFound` nor `asLeft` (the
// date of the last calibration aside: a calibration file holds none), with
// the fields in which it differs from the set of its own stage. Empty when
// nothing needs saying.
std::vector<std::string> CheckNotes(const std::string& file, const CheckRecord& check, const CalParams& asFound,
                                    const CalParams& asLeft);
