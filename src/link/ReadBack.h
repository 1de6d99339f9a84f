#pragma once
// Checking a write: what was written against what the unit returns when its
// pages are read back.

#include <optional>
#include <string>
#include <vector>

#include "link/RunKind.h"
#include "model/CalCompare.h"
#include "model/CalParams.h"

// The fields, the date included, in which `readBack` differs from `written` as
// the unit's memory would hold it (both taken through the memory image, so that
// only what the unit stored wrongly counts).
std::vector<FieldDifference> ReadBackDifferences(const CalParams& written, const CalParams& readBack);

// What the check of a write came to.
enum class WriteCheck {
    None,         // no write checked (yet, or since the last transfer started)
    Verified,     // read back equal
    Differs,      // read back, and some fields differ
    NotReadBack,  // the read-back did not complete (or was not asked for)
};

// As the session log says it: "equal", "differs", "not read back"; "" for None.
const char* WriteCheckLogName(WriteCheck check);

// A write or factory reset and what its check found.
struct CheckedWrite {
    RunKind kind = RunKind::None;  // Write or FactoryReset
    CalParams written{};           // the record sent, as its pages held it
    WriteCheck check = WriteCheck::None;
    std::vector<FieldDifference> differences;  // Differs: the fields the unit did not store as written
    // The fields it changed against what the unit held before ("time_1: 77 -> 10");
    // none when that was not known.
    std::optional<std::vector<std::string>> changes;
};
