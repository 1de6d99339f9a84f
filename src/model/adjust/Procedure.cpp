/*
 * Decides whether a procedure fits a unit and which adjustments follow its as-found check.
 * ProcedureApplies narrows by type text, then by tag wildcard; Propose puts the table, loop trim
 * and zero settings through the same AdjustmentDue test. Nothing is kept between calls.
 */
#include "model/adjust/Procedure.h"

#include <cstddef>

namespace {

constexpr std::size_t NAME_LIMIT = 64;

// '*' any run of characters, '?' any one character.
bool Matches(const std::string& pattern, const std::string& text) {
    std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string::npos) {
            // After a mismatch the last '*' takes one more character and matching resumes behind
            // it: "*-1" on "A-2-1" fails at '2', then matches from the second '-'.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over here means the text ended too soon.
    return p == pattern.size();
}

}  // namespace

Procedure DefaultProcedure() { return Procedure{}; }

bool IsProcedureName(const std::string& name) {
    // The empty test comes first, so name[0] is read only when there is a character.
    if (name.empty() || name.size() > NAME_LIMIT || name[0] == '.') return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.'))
            return false;
    return true;
}

bool ProcedureApplies(const Procedure& procedure, const std::string& unitType, const std::string& tag) {
    if (!procedure.unitType.empty() && procedure.unitType != unitType) return false;
    return procedure.tagPattern.empty() || Matches(procedure.tagPattern, tag);
}

bool AdjustmentDue(AdjustWhen when, bool asFoundPasses) {
    return when == AdjustWhen::Always || (when == AdjustWhen::WhenAsFoundFails && !asFoundPasses);
}

ProposedAdjustments Propose(const Procedure& procedure, bool asFoundPasses) {
    ProposedAdjustments out;
    out.table = AdjustmentDue(procedure.table, asFoundPasses);
    out.loopTrim = AdjustmentDue(procedure.loopTrim, asFoundPasses);
    out.zero = AdjustmentDue(procedure.zero, asFoundPasses);
    return out;
}
