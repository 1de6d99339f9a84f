#pragma once
// The procedure file: one calibration procedure (model/adjust/Procedure.h) kept as
// JSON in the user's procedures folder, NAME.json, and chosen by its name.
//
//   {
//     "format": "vornel-procedure",
//     "version": 1,
//     "name": "default",
//     "unit_type": "",
//     "tag_pattern": "",
//     "plan": {"points": [0, 25, 50, 75, 100], "scale": "% of span", ...},
//     "adjust": {"table": "when-as-found-fails", "loop_trim": "never", "zero": "never"},
//     "trim_band_ma": 0.002,
//     "interval_days": 365,
//     "references": ["pressure reference"]
//   }
//
// "plan" has the check file's keys. Loading refuses anything that is not such a
// file: where it stops being JSON (line and column), a key met twice, a value
// missing, of the wrong kind or out of range, a plan the check would refuse, and
// a procedure that would adjust both the table and the zero offset (the table's
// positions already hold the zero).

#include <string>
#include <string_view>
#include <vector>

#include "files/FileAccess.h"
#include "model/adjust/Procedure.h"

inline constexpr char PROCEDURE_FILE_FORMAT[] = "vornel-procedure";
constexpr int PROCEDURE_FILE_VERSION = 1;
inline constexpr char PROCEDURE_FILE_EXTENSION[] = ".json";

enum class ProcedureFileResult {
    Ok,
    CannotOpen,     // load: missing, not a regular file, too large or unreadable
    NotAProcedure,  // load: not JSON, not a procedure file, or a value out of range
    NewerFormat,    // load: written by a later version of the tool
    UnknownName,    // find: no such procedure in the folder (and not the default)
    CannotWrite,    // save: the file cannot be created or written; the old file is kept
};

// The exact bytes SaveProcedure writes (lines end as the system's own files do).
std::string ProcedureFileText(const Procedure& procedure);

// Reads the procedure in `text` into `out`. On anything but Ok `out` is
// untouched and `why` says what is wrong, without a file name.
ProcedureFileResult ProcedureFromText(std::string_view text, Procedure& out, std::string* why);

// Reads the procedure file at `path`; on anything but Ok `out` is untouched and
// `error` names the file and what is wrong with it.
ProcedureFileResult LoadProcedure(const std::string& path, Procedure& out, std::string* error);

// Replaces the file at `path` with the procedure, whole.
ProcedureFileResult SaveProcedure(const std::string& path, const Procedure& procedure, std::string* error);

// The user's procedures folder: "procedures" in the settings folder
// (files/UserFolders.h); "" when the system names none. Not created here.
std::string UserProceduresFolder();

// The file a procedure of `name` is kept in within `folder`.
std::string ProcedurePath(const std::string& folder, const std::string& name);

// The procedure called `name` in `folder`: its file, or, when there is none,
// the default procedure for DEFAULT_PROCEDURE_NAME. A file whose "name" is not
// the one it is kept under is refused, so that a copied file cannot pass for
// another procedure.
ProcedureFileResult FindProcedure(const std::string& folder, const std::string& name, Procedure& out,
                                  std::string* error);

// The names of the procedures kept in `folder` (files NAME.json with a valid
// name), sorted; the default is not listed unless a file holds it.
std::vector<std::string> ProcedureNames(const std::string& folder);

// NAME or FILE, as a command line names a procedure: a path (one holding a
// folder separator, or ending in .json) is loaded as it stands, anything else
// is found by name in `folder`.
ProcedureFileResult ChooseProcedure(const std::string& folder, const std::string& nameOrFile, Procedure& out,
                                    std::string* error);
