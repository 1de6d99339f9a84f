/*
 * Checks new entries for the register of reference standards, builds the log events that add or
 * retire one, and judges the standards named for a check. It works on lists and dates passed in by
 * the caller and keeps no state of its own. IDs typed as one text are split first, then looked up
 * and judged one by one, and the outcome carries both the standards to be used and the reasons
 * against the others. Dates are compared as text, which is right only while they are all
 * YYYY-MM-DD.
 */
#include "files/ReferenceRegister.h"

#include <algorithm>
#include <cctype>

namespace {

// The cast is needed because isalnum is undefined for negative values, which a signed char gives
// from byte 80 up.
bool IdCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.' || c == '/';
}

// Without the cast the bytes of non-ASCII letters could be negative, count as less than 0x20 and
// be refused.
bool PlainText(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// "PR-07 (pressure reference, certificate C-1)": enough to find it on the bench.
std::string Named(const ReferenceStandard& s) {
    std::string said = "reference " + s.id + " (";
    if (!s.kind.empty()) said += s.kind + ", ";
    return said + "certificate " + s.certificate + ")";
}

}  // namespace

// Returns the first fault found, so an entry with several shows them one at a time. The due date
// is not in the length loop, as the date check covers it.
std::string ReferenceEntryFault(const ReferenceStandard& s) {
    if (s.id.empty()) return "the reference needs an ID";
    if (!std::all_of(s.id.begin(), s.id.end(), IdCharacter))
        return "the ID '" + s.id + "' holds more than letters, digits and - _ . /";
    for (const std::string* text : {&s.id, &s.kind, &s.serial, &s.certificate, &s.uncertainty}) {
        if (text->size() > REFERENCE_TEXT_LIMIT)
            return "a text is longer than " + std::to_string(REFERENCE_TEXT_LIMIT) + " bytes";
        if (!PlainText(*text)) return "a text holds a control character";
    }
    if (s.certificate.empty()) return "reference " + s.id + " needs its certificate number (--certificate)";
    if (!IsCalendarDate(s.due))
        return "reference " + s.id + " needs its due date as YYYY-MM-DD (--due), not '" + s.due + "'";
    return "";
}

SessionEvent ReferenceAddedEvent(const ReferenceStandard& s, const Workstation& by) {
    SessionEvent event;
    event.kind = SessionEventKind::ReferenceAdded;
    event.by = by;
    event.Text("reference", s.id)
        .Text("kind", s.kind)
        .Text("serial", s.serial)
        .Text("certificate", s.certificate)
        .Text("due", s.due)
        .Text("uncertainty", s.uncertainty);
    return event;
}

SessionEvent ReferenceRetiredEvent(const std::string& id, const std::string& reason, const Workstation& by) {
    SessionEvent event;
    event.kind = SessionEventKind::ReferenceRetired;
    event.by = by;
    event.Text("reference", id).Text("reason", reason);
    return event;
}

// all_of is true for an empty list, so the first test keeps a choice without problems from
// counting as overdue.
bool ReferenceChoice::OnlyOverdue() const {
    return !problems.empty() && std::all_of(problems.begin(), problems.end(), [](const ReferenceProblem& p) {
        return p.verdict == ReferenceVerdict::Overdue;
    });
}

// The pointer leads into the caller's vector and is valid only until that vector is changed or
// destroyed.
const ReferenceStandard* FindReference(const std::vector<ReferenceStandard>& standards, const std::string& id) {
    for (const ReferenceStandard& s : standards)
        if (s.id == id) return &s;
    return nullptr;
}

ReferenceChoice ChooseReferences(const std::vector<ReferenceStandard>& standards, const std::vector<std::string>& ids,
                                 const std::string& today, bool allowOverdue) {
    ReferenceChoice choice;
    std::vector<std::string> seen;
    for (const std::string& id : ids) {
        // A repeated ID is skipped whatever its verdict was, so an unknown standard named twice
        // gives one problem, not two.
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        const ReferenceStandard* s = FindReference(standards, id);
        if (s == nullptr) {
            choice.problems.push_back({id, ReferenceVerdict::Unknown,
                                       "reference " + id + " is not in the register (vornel-cli references list)"});
            continue;
        }
        // Tested before the due date: a standard both retired and overdue counts as Retired, which
        // allowOverdue cannot lift.
        if (s->retired) {
            choice.problems.push_back(
                {id, ReferenceVerdict::Retired, Named(*s) + " was retired on " + s->retiredAt.substr(0, 10)});
            continue;
        }
        ReferenceUse use{s->id, s->kind, s->serial, s->certificate, s->due, s->uncertainty, false};
        // Due dates and today are both YYYY-MM-DD: they compare as the days do.
        if (today > s->due) {
            // An overdue standard goes into both lists: the problem is noted here, and the marked
            // use is still added below in case it is allowed.
            choice.problems.push_back(
                {id, ReferenceVerdict::Overdue, Named(*s) + " was due " + s->due + ": its certificate has run out"});
            use.overdue = true;
        }
        choice.uses.push_back(std::move(use));
    }
    // With one usable and one overdue standard, allowOverdue gives two uses and one problem;
    // without it the choice is refused and the uses are emptied. One unknown ID among them refuses
    // the choice either way. No IDs at all is allowed, with no uses.
    choice.allowed = choice.problems.empty() || (allowOverdue && choice.OnlyOverdue());
    if (!choice.allowed) choice.uses.clear();
    return choice;
}

std::string ReferenceLine(const ReferenceStandard& s, const std::string& today) {
    std::string line = s.id + "  " + (s.kind.empty() ? "-" : s.kind) + "  serial " +
                       (s.serial.empty() ? "-" : s.serial) + "  certificate " + s.certificate + "  due " + s.due;
    if (!s.uncertainty.empty()) line += "  uncertainty " + s.uncertainty;
    const std::string mark = ReferenceMark(s, today);
    if (!mark.empty()) line += "  " + mark;
    if (s.retired && !s.retiredWhy.empty()) line += " (" + s.retiredWhy + ")";
    return line;
}

// Retirement hides an overdue date, in the same order of precedence as in ChooseReferences.
std::string ReferenceMark(const ReferenceStandard& s, const std::string& today) {
    if (s.retired) return "retired " + s.retiredAt.substr(0, 10);
    if (today > s.due) return "OVERDUE";
    return std::string();
}

// The added comma closes the last ID. For "PR-07, CM-2" the first comma stores PR-07, the space
// finds nothing collected, and the added comma stores CM-2; runs of separators therefore give no
// empty IDs.
std::vector<std::string> SplitReferenceIds(const std::string& text) {
    std::vector<std::string> ids;
    std::string id;
    for (const char c : text + ",") {
        if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c)) != 0) {
            if (!id.empty()) ids.push_back(id);
            id.clear();
        } else {
            id += c;
        }
    }
    return ids;
}

std::string JoinReferenceIds(const std::vector<std::string>& ids) {
    std::string text;
    for (const std::string& id : ids) text += (text.empty() ? "" : ", ") + id;
    return text;
}
