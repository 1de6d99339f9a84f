#pragma once
// Whether a parameter set about to be written names the unit it goes to. A
// calibration file is often a template for many units, and the form may hold
// a serial number typed on purpose: a set whose serial number or type is not
// the unit's is written only as the technician says, keeping the unit's own
// identity or giving it the set's. Decided here for the window and vornel-cli alike.

#include <optional>
#include <string>

#include "model/unit/CalParams.h"

class CalibrationRecordKeeper;

// What to do with a set that names another unit.
enum class IdentityChoice {
    NotGiven,  // nothing said yet: ask (the window), or refuse (vornel-cli)
    KeepUnit,  // write the set with the unit's serial number and type
    TakeNew,   // write the set's serial number and type into the unit
};

// The unit's parameters as far as the session knows them: what the last write
// since the Read left in it, else what the Read found; none before a Read.
std::optional<CalParams> KnownUnitParams(const CalibrationRecordKeeper& record);

// True when `toWrite`'s serial number or type is not `unit`'s.
bool NamesAnotherUnit(const CalParams& toWrite, const CalParams& unit);

// `toWrite` as it goes to `unit` under `choice`: with the unit's serial number
// and type for KeepUnit, unchanged otherwise.
CalParams WithIdentity(const CalParams& toWrite, const CalParams& unit, IdentityChoice choice);

// "serial no SN4711, type G100" ("none" for an empty text); the
// callers escape it as they show texts from outside.
std::string IdentityText(const CalParams& params);

// The window's three-way question before a Write of a form naming another unit.
std::string IdentityQuestion(const CalParams& form, const CalParams& unit);

// vornel-cli's refusal of `file` naming another unit, with both identities and the options.
std::string IdentityRefusal(const std::string& file, const CalParams& fileParams, const CalParams& unit);
