/*
 * Settles whether a check read from a file can sit beside the connected unit's record, and holds
 * no state of its own. CheckOfAnotherUnit compares identities and answers with a refusal, while
 * CheckNotes compares parameter digests and answers with remarks. A check without unit data passes
 * the first and is remarked on by the second.
 */
#include "session/CheckIdentity.h"

#include "files/ParameterDigest.h"
#include "model/unit/CalCompare.h"
#include "session/WriteIdentity.h"

namespace {

// The fields as the record's rows name them, or as the record does where no row does.
std::string FieldList(const std::vector<FieldDifference>& differences) {
    // An empty list gives an empty string, which CheckNotes relies on to leave out its clause on
    // differing fields.
    std::string list;
    for (const FieldDifference& d : differences)
        list += (list.empty() ? "" : ", ") + (d.label.empty() ? d.field : d.label);
    return list;
}

}  // namespace

std::optional<std::string> CheckOfAnotherUnit(const std::string& file, const CheckRecord& check,
                                              const CalParams& unit) {
    // The presence test must come first, since the comparison dereferences check.unit.
    if (!check.unit || !NamesAnotherUnit(check.unit->params, unit)) return std::nullopt;
    return file + " is a check of another unit (" + IdentityText(check.unit->params) + ") than the one connected (" +
           IdentityText(unit) + ")";
}

std::vector<std::string> CheckNotes(const std::string& file, const CheckRecord& check, const CalParams& asFound,
                                    const CalParams& asLeft) {
    const std::string named = "The check " + std::string(CheckStageName(check.stage)) + " (" + file + ")";
    if (!check.unit)
        return {named +
                " names no unit: it was saved by an earlier version of the tool, so it is not known to be "
                "of this unit, and its errors could not be worked out again."};
    const std::string digest = ParameterDigest(check.unit->params);
    // A match with either set is enough whatever the stage, so an as-found check judged against
    // the as-left set draws no note.
    if (digest == ParameterDigest(asFound) || digest == ParameterDigest(asLeft)) return {};
    const CalParams& own = check.stage == CheckStage::AsFound ? asFound : asLeft;
    const std::string differs = FieldList(CompareCalParams(own, check.unit->params));
    return {named + " was taken against other parameters (sha256 " + digest +
            ") than the record's as-found or as-left set" +
            (differs.empty()
                 ? std::string(".")
                 : "; it differs from the " + std::string(check.stage == CheckStage::AsFound ? "as-found" : "as-left") +
                       " set in " + differs + ".")};
}
