#pragma once
// Checking a write: what was written against what the unit returns when its
// pages are read back.

#include <optional>
#include <string>
#include <vector>

#include "link/DeviceImage.h"
#include "session/RunKind.h"
#include "model/unit/CalCompare.h"
#include "model/unit/CalParams.h"

// How the pages read back (`readBack`, pages FIRST_PAGE to LAST_PAGE) differ from
// the pages `written` packs into: every field, the date included, named and shown
// as the form shows it (model/FieldInForm.h); then every other byte written that
// came back otherwise, in memory order, as "page 02, byte 33" (the page as the
// line trace numbers it, the byte's offset in the 256-byte memory, values in hex).
std::vector<FieldDifference> ReadBackDifferences(const CalParams& written, const DeviceImage& readBack);

// "2 field(s)", "1 byte(s) outside the fields", "1 field(s) and 2 byte(s) outside the fields".
std::string ReadBackDifferenceCount(const std::vector<FieldDifference>& differences);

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
