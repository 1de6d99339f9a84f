/*
 * Turns the check events that used a given reference standard into rows, and rows into text lines.
 * The store selects the events; each row takes its identity from the stored event's own fields and
 * the verdict, job and certificate from the event's JSON line. A line that cannot be parsed still
 * yields a row, with those JSON details left empty.
 */
#include "session/ReferenceChecks.h"

#include "files/ReferenceStore.h"
#include "files/SessionLog.h"
#include "model/text/EscapedText.h"

namespace {

// The standard `id` as a check event's "references" names it.
const JsonValue* UseIn(const JsonValue& line, const std::string& id) {
    // The result points into `line` and is valid only as long as that value lives, so callers copy
    // the texts out.
    const JsonValue* references = line.Member("references");
    if (references == nullptr || references->type != JsonType::Array) return nullptr;
    for (const JsonValue& item : references->items)
        if (item.type == JsonType::Object && item.MemberText("id") == id) return &item;
    return nullptr;
}

std::string OrDash(const std::string& text) { return text.empty() ? std::string("-") : EscapedText(text); }

}  // namespace

std::string StageText(const ReferenceCheckRow& row) { return row.asLeft ? "as left" : "as found"; }

ReferenceCheckRow ReferenceCheckOf(const StoredEvent& check, const std::string& id) {
    ReferenceCheckRow row;
    row.time = check.time;
    row.asLeft = check.kind == "check-as-left";
    row.unitType = check.unitType;
    row.unitSerial = check.unitSerial;
    row.station = check.station;
    row.seq = check.seq;
    row.user = check.user;
    SessionLogEntry entry;
    // The verdict stays "" here, which ReferenceCheckLine() prints as "?".
    if (!ParseSessionLogLine(check.json, entry)) return row;
    // A readable event with a missing or unknown verdict counts as failed, so that it is not
    // mistaken for a pass.
    row.verdict = entry.line.MemberText("verdict") == "pass" ? "pass" : "fail";
    row.job = entry.line.MemberText("job");
    if (const JsonValue* use = UseIn(entry.line, id)) {
        row.certificate = use->MemberText("certificate");
        row.due = use->MemberText("due");
        const JsonValue* overdue = use->Member("overdue");
        row.overdue = overdue != nullptr && overdue->text == "true";
    }
    return row;
}

bool ReferenceCheckRows(HistoryStore& store, const std::string& id, const std::string& since,
                        std::vector<ReferenceCheckRow>& rows, std::string* error) {
    // Cleared before the query, so a failure leaves no rows of an earlier one.
    rows.clear();
    std::vector<StoredEvent> checks;
    if (!ChecksWithReference(store, id, since, checks, error)) return false;
    for (const StoredEvent& check : checks) rows.push_back(ReferenceCheckOf(check, id));
    return true;
}

std::string ReferenceCheckLine(const ReferenceCheckRow& row) {
    // The verdicts are all four characters wide, and the stages below eight, to keep the columns
    // aligned.
    const std::string verdict = row.verdict.empty() ? "?   " : row.verdict == "pass" ? "pass" : "FAIL";
    std::string line = row.time + "  " + (row.asLeft ? "as left " : "as found") + "  " + verdict + "  " +
                       OrDash(row.unitType) + " " + OrDash(row.unitSerial);
    if (!row.job.empty()) line += "  job " + EscapedText(row.job);
    line += "  " + OrDash(row.station) + " #" + std::to_string(row.seq) + "  " + OrDash(row.user);
    if (!row.certificate.empty() || !row.due.empty()) {
        line += "  certificate " + EscapedText(row.certificate) + " due " + EscapedText(row.due);
        if (row.overdue) line += " (used OVERDUE)";
    }
    return line;
}
