/*
 * Settles whose serial number and type a write carries. The unit's side of the comparison comes
 * from the session's records, not from a new Read. A caller compares the two sets, gets a choice
 * through the question or the refusal text, and then builds the set to send from that choice.
 */
#include "session/WriteIdentity.h"

#include "session/CalibrationRecordKeeper.h"

namespace {

std::string Shown(const std::string& text) { return text.empty() ? std::string("none") : text; }

}  // namespace

// The as-left record comes first because a write may have changed the identity since the Read; the
// as-found one would then name the unit wrongly.
std::optional<CalParams> KnownUnitParams(const CalibrationRecordKeeper& record) {
    if (record.AsLeft()) return *record.AsLeft();
    if (record.AsFound()) return record.AsFound()->params;
    return std::nullopt;
}

// Either difference is enough. The fields are compared as text, so an empty serial number differs
// from a filled one, while two empty ones match.
bool NamesAnotherUnit(const CalParams& toWrite, const CalParams& unit) {
    return TextOf(toWrite.serial_no) != TextOf(unit.serial_no) || TextOf(toWrite.type) != TextOf(unit.type);
}

CalParams WithIdentity(const CalParams& toWrite, const CalParams& unit, IdentityChoice choice) {
    CalParams written = toWrite;
    // NotGiven passes through here like TakeNew, so the caller has to ask or refuse before it
    // writes the result.
    if (choice != IdentityChoice::KeepUnit) return written;
    // Only these two fields are taken from the unit; the rest stays as in the set to write.
    SetText(written.serial_no, TextOf(unit.serial_no));
    SetText(written.type, TextOf(unit.type));
    return written;
}

std::string IdentityText(const CalParams& params) {
    return "serial no " + Shown(TextOf(params.serial_no)) + ", type " + Shown(TextOf(params.type));
}

std::string IdentityQuestion(const CalParams& form, const CalParams& unit) {
    return "The form names another unit than the one connected:\n"
           "    the unit (as read): " +
           IdentityText(unit) +
           "\n"
           "    the form (as loaded or typed): " +
           IdentityText(form) +
           "\n\n"
           "Yes: write the form, keeping the unit's serial no and type.\n"
           "No: write the form's serial no and type into the unit.\n"
           "Cancel: write nothing.";
}

std::string IdentityRefusal(const std::string& file, const CalParams& fileParams, const CalParams& unit) {
    return "write: " + file + " names another unit (" + IdentityText(fileParams) + ") than the one connected (" +
           IdentityText(unit) +
           "); nothing was written. Add --keep-identity to write the file with the unit's serial no and type, "
           "or --new-identity to write the file's";
}
