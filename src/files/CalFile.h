#pragma once
// The calibration file (*.cal): one record in INI syntax, raw counts in decimal,
// sections HEADER, CAL_TABLE, SWITCH, FILTER, MISC. The date is not stored.

#include <string>

#include "files/FileAccess.h"
#include "model/unit/CalParams.h"

// Texts the windows show for the outcomes below.
inline constexpr const char* MSG_DATA_INCONSISTENT =
    "Some data were incosistent!!\nThey have been reset to the default values";
inline constexpr const char* MSG_CANNOT_OPEN = "Cannot open the selected file";
inline constexpr const char* MSG_ALREADY_EXISTS = "File already existst\nDo you want to overwrite it?";

// Groups CheckCalParams resets to their factory values.
constexpr int CHECK_TABLE_POINTS = 0x01;  // no_of_points outside 2..20
constexpr int CHECK_TABLE_VALUES = 0x02;  // a valid point out of range
constexpr int CHECK_ERROR_CURRENT = 0x04;
constexpr int CHECK_DAMPING = 0x08;
constexpr int CHECK_RELAYS = 0x10;

enum class CalFileResult {
    Ok,
    CannotOpen,   // load: the file cannot be opened for reading; the record is untouched
    CannotWrite,  // save: the file cannot be created or written; the old file is kept
};

// Repairs out-of-range groups in place; returns the bits of the groups reset (0: all fine).
int CheckCalParams(CalParams& params);

std::string DefaultCalFileName(const CalParams& params);

// The exact bytes SaveCalFile writes. A text ends at its NUL and loses its CR and
// LF bytes, so that it can never add a line or a key to the file.
std::string CalFileText(const CalParams& params);

// Replaces the file at `path` with the record, atomically; an existing device,
// FIFO or socket there takes it as a stream instead (files/FileAccess.h).
CalFileResult SaveCalFile(const std::string& path, const CalParams& params, std::string* error,
                          const StreamWait& wait = {});

// Reads the file into `out` field by field, sets the date to not set and runs
// CheckCalParams; `repairBits` gets its result. Missing or unconvertible values
// take their not-set pattern before the check. Only a regular file of at most
// MAX_INPUT_BYTES is read. On CannotOpen `out` is untouched. `calibrationFile`,
// when given, tells whether the file has any of a calibration file's sections: a
// file without them is some other file, not a damaged calibration file.
CalFileResult LoadCalFile(const std::string& path, CalParams& out, int* repairBits, std::string* error,
                          bool* calibrationFile = nullptr);

// For a message about a file that has none of them: "HEADER, CAL_TABLE, SWITCH, FILTER and MISC".
std::string CalFileSectionsText();
