#pragma once
// The check file: one measured check (as found or as left) kept as JSON, so
// that a record made later (vornel-cli record --check) shows it as it was
// taken. Every number is written in the fewest digits that read back as the
// same double, so the file re-renders exactly what the session computed; a
// number that has no value (a point the unit gave no reading for) is null.
//
//   {
//     "format": "vornel-check",
//     "version": 2,
//     "stage": "as-found",
//     "taken_at": "2026-12-16 10:05:00 +01:00",
//     "passes": true,
//     "unit": {"type": "G100", "serial_no": "SN17", "firmware": "Vornel 1.0.7",
//              "parameters_sha256": "3f0c...", "memory": "FFFF...(512 hex digits)"},
//     "plan": {"points": [0, 25, 50, 75, 100], "scale": "% of span", ...},
//     "points": [
//       {"target": 0, "position": 100, "reference": 0, ...},
//       ...
//     ]
//   }
//
// "unit" names the unit the check was taken on and holds the set its points
// were judged against: the unit's memory image and its digest
// (files/ParameterDigest.h). Loading refuses anything that is not such a file,
// names where it stopped being JSON, checks the ranges, that the file holds
// every point of its plan, and judges every point again from its own numbers
// against that set: a target the plan does not give, an error, a verdict or a
// "pass" its numbers do not give is refused.
//
// Format 1 had no "unit": such files are still read (their check names no
// unit, which the record says), their verdicts checked against their errors
// and tolerances but their errors not recomputed, for they hold no table. A
// check without a unit is written in format 1.
//
// Format 3 adds "references": the reference standards the check was taken
// with, as they stood then ({"id", "kind", "serial", "certificate", "due",
// "uncertainty", "overdue"}). Only a check that names a standard is written in
// it, so that a tool that knows format 2 refuses the file rather than make a
// record without its standards; a check that names none is written as before,
// byte for byte, in format 2.

#include <string>
#include <string_view>

#include "files/FileAccess.h"
#include "model/check/CheckRecord.h"

inline constexpr char CHECK_FILE_FORMAT[] = "vornel-check";
constexpr int CHECK_FILE_VERSION = 3;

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

// A check plan as the check file's "plan" object writes it (a procedure keeps its plan the same way).
std::string CheckPlanJson(const CheckPlan& plan);

// Reads the check file at `path` into `out` (a regular file of at most
// MAX_INPUT_BYTES). On anything but Ok `out` is untouched and `error` names
// the file and what is wrong with it.
CheckFileResult LoadCheckRecord(const std::string& path, CheckRecord& out, std::string* error);
