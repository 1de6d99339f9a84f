#pragma once
// The check file: one measured check (as found or as left) kept as JSON, so
// that a record made later (vornel-cli record --check) shows it as it was
// taken. Every number is written in the fewest digits that read back as the
// same double, so the file re-renders exactly what the session computed; a
// number that has no value (a point the unit gave no reading for) is null.
//
//   {
//     "format": "vornel-check",
//     "version": 1,
//     "stage": "as-found",
//     "taken_at": "2026-12-16 10:05:00 +01:00",
//     "passes": true,
//     "plan": {"points": [0, 25, 50, 75, 100], "scale": "% of span", ...},
//     "points": [
//       {"target": 0, "position": 100, "reference": 0, ...},
//       ...
//     ]
//   }
//
// Loading refuses anything that is not such a file, names where it stopped
// being JSON, and checks the ranges and that every verdict follows from the
// numbers and the tolerances, so a hand-edited "pass" is never shown.

#include <string>
#include <string_view>

#include "files/FileAccess.h"
#include "model/CheckRecord.h"

inline constexpr char CHECK_FILE_FORMAT[] = "vornel-check";
constexpr int CHECK_FILE_VERSION = 1;

enum class CheckFileResult {
    Ok,
    CannotOpen,   // load: missing, not a regular file, too large or unreadable
    NotACheck,    // load: not JSON, not a check file, or a value out of range
    NewerFormat,  // load: written by a later version of the tool
    CannotWrite,  // save: the file cannot be created or written; the old file is kept
};

// The exact bytes SaveCheckRecord writes (lines end as the system's own files do).
std::string CheckFileText(const CheckRecord& check);

// Replaces the file at `path` with the check, whole; an existing device, FIFO
// or socket there takes it as a stream instead (files/FileAccess.h).
CheckFileResult SaveCheckRecord(const std::string& path, const CheckRecord& check, std::string* error,
                                const StreamWait& wait = {});

// Reads the check in `text` into `out`. On anything but Ok `out` is untouched
// and `why` says what is wrong, without a file name.
CheckFileResult CheckRecordFromText(std::string_view text, CheckRecord& out, std::string* why);

// Reads the check file at `path` into `out` (a regular file of at most
// MAX_INPUT_BYTES). On anything but Ok `out` is untouched and `error` names
// the file and what is wrong with it.
CheckFileResult LoadCheckRecord(const std::string& path, CheckRecord& out, std::string* error);
