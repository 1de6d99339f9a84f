#pragma once
// The station's reference standards: each with its identity (an ID the
// technician gives it), kind, serial number, the number and due date of its
// calibration certificate and its uncertainty. The session log keeps the
// register as events ("reference-added" for a standard entered or given a new
// certificate, "reference-retired" for one taken out of use); the calibration
// history builds the register from them (files/ReferenceStore.h).
//
// A check names the standards it is taken with. One that is not in the
// register, retired or past its due date is refused before the unit is
// touched; an overdue one may be used when the technician says so, and the
// check then carries the mark.

#include <string>
#include <vector>

#include "model/check/ReferenceUse.h"
#include "model/record/SessionEvent.h"

struct ReferenceStandard {
    std::string id;
    std::string kind;
    std::string serial;
    std::string certificate;
    std::string due;  // YYYY-MM-DD, the certificate's
    std::string uncertainty;
    std::string certifiedAt;  // when its present certificate was entered (the log's UTC time)
    std::string addedAt;      // when it was first entered
    bool retired = false;
    std::string retiredAt;
    std::string retiredWhy;

    bool operator==(const ReferenceStandard&) const = default;
};

// The longest ID, kind, serial number, certificate number or uncertainty a register takes.
constexpr std::size_t REFERENCE_TEXT_LIMIT = 100;

// What is wrong with `standard` as a new register entry ("" when nothing):
// an ID of letters, digits and - _ . / only, every text at most
// REFERENCE_TEXT_LIMIT bytes without control characters, the certificate
// number given, the due date a date (YYYY-MM-DD).
std::string ReferenceEntryFault(const ReferenceStandard& standard);

// The events that enter a standard (or its new certificate) and retire one,
// without port or unit; `by` did it.
SessionEvent ReferenceAddedEvent(const ReferenceStandard& standard, const Workstation& by);
SessionEvent ReferenceRetiredEvent(const std::string& id, const std::string& reason, const Workstation& by);

enum class ReferenceVerdict {
    Usable,
    Overdue,  // past its due date: usable only when allowed
    Retired,
    Unknown,  // not in the register
};

struct ReferenceProblem {
    std::string id;
    ReferenceVerdict verdict = ReferenceVerdict::Unknown;
    std::string message;  // "reference PR-07 (pressure reference) was due 2026-12-31: ..."
};

struct ReferenceChoice {
    std::vector<ReferenceUse> uses;          // each standard named once, in the order named
    std::vector<ReferenceProblem> problems;  // those refused, or overdue
    bool allowed = false;                    // no problem, or only overdue ones that were allowed
    // Every problem is an overdue standard: allowing them would let the check go on.
    bool OnlyOverdue() const;
};

// Judges the standards named by `ids` against `standards` on `today`
// (YYYY-MM-DD, local): a standard is overdue from the day after its due date.
// With `allowOverdue` an overdue one is used and marked.
ReferenceChoice ChooseReferences(const std::vector<ReferenceStandard>& standards, const std::vector<std::string>& ids,
                                 const std::string& today, bool allowOverdue);

// The standard with `id`, or null.
const ReferenceStandard* FindReference(const std::vector<ReferenceStandard>& standards, const std::string& id);

// The register's one line for a standard: "PR-07  pressure reference  serial 1234  certificate C-1  due 2027-03-31
// +-0.02 %", with "retired 2027-01-02" or "OVERDUE" when so on `today`.
std::string ReferenceLine(const ReferenceStandard& standard, const std::string& today);

// The mark of a standard on `today`: "retired 2027-01-02", "OVERDUE" (past
// its due date), "" when usable.
std::string ReferenceMark(const ReferenceStandard& standard, const std::string& today);

// "PR-07, CM-2" (commas or white space between) as its IDs, and back.
std::vector<std::string> SplitReferenceIds(const std::string& text);
std::string JoinReferenceIds(const std::vector<std::string>& ids);
