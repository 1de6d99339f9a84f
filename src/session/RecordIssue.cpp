/*
 * Works out the number, revision, due date and evidence a calibration record is issued with.
 * PrepareRecordIssue() drives it: it picks the next certificate number from the "record-issued"
 * events, forms the unit's jobs from its own events and takes the last one of this station and
 * type. An open job gets the new number, while a closed one goes through CorrectionOf() and is
 * then set back to its current revision. The trail and the references are looked up in the same
 * events, matched by station and sequence number.
 */
#include "session/RecordIssue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "files/CalendarDays.h"
#include "files/HistoryQueries.h"
#include "files/Json.h"
#include "files/SessionLog.h"
#include "session/HistoryFeed.h"

// "BENCH 3", 2027 and 42 give "VC-BENCH-3-2027-0042". Stations whose names differ only in replaced
// characters share one text, and so one sequence of numbers.
std::string CertificateNumber(const std::string& station, int year, int n) {
    std::string name;
    for (char c : station) name += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' ? c : '-';
    char tail[32];
    std::snprintf(tail, sizeof tail, "-%04d-%04d", year, n);
    return "VC-" + name + tail;
}

int NextCertificateNumber(const std::vector<StoredEvent>& issued, const std::string& station, int year) {
    // The number's text before its last part: "VC-BENCH-3-2027-".
    const std::string number = CertificateNumber(station, year, 0);
    // Zero is printed as "0000", so dropping four characters leaves the text that all numbers of
    // this station and year begin with.
    const std::string prefix = number.substr(0, number.size() - 4);
    int highest = 0;
    for (const StoredEvent& e : issued) {
        JsonValue line;
        if (!ParseJson(e.json, line) || line.type != JsonType::Object) continue;
        const std::string certificate = line.MemberText("certificate");
        if (certificate.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = certificate.substr(prefix.size());
        // Nine digits at most keep std::stoi within a 32-bit int. More than four are accepted,
        // since numbers above 9999 print wider.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        highest = std::max(highest, std::stoi(digits));
    }
    // Gaps are not filled: 0001 and 0007 lead to 8, and no earlier certificate leads to 1.
    return highest + 1;
}

// A passing check of 2027-01-04 with 365 days gives 2028-01-04. No check, a failed one or an
// unreadable date gives "".
std::string NextDueDate(const CalibrationJob& job, int intervalDays) {
    const JobCheck* left = job.LeftWith();
    long long day = 0;
    if (left == nullptr || !left->passes || !DayOfDate(left->date, &day)) return "";
    return DateOfDay(day + intervalDays);
}

namespace {

// The unit's interval, as the history's settings give it.
int IntervalOf(HistoryFeed& history, const std::vector<StoredEvent>& unitEvents, const CalibrationJob& job) {
    // Settings of the unit come from its own events and those of its type from the "type-set"
    // events. If the latter cannot be read, the unit's events alone decide.
    std::vector<StoredEvent> settings = unitEvents;
    std::vector<StoredEvent> types;
    if (history.EventsOfKind("type-set", types)) settings.insert(settings.end(), types.begin(), types.end());
    // Day 0 will do for today, as only the interval is taken from the result.
    for (const UnitDue& u : UnitsOfJobs({job}, settings, 0))
        if (u.serial == job.serial && u.type == job.type) return u.intervalDays;
    return DEFAULT_INTERVAL_DAYS;
}

// The digest of the job's last event, from the bytes the store keeps of its line.
void TakeTrail(const std::vector<StoredEvent>& unitEvents, const CalibrationJob& job, RecordIssue& issue) {
    if (job.events.empty()) return;
    for (const StoredEvent& e : unitEvents) {
        // Sequence numbers are counted per station, so the number alone could match another
        // station's event.
        if (e.station != job.station || e.seq != job.events.back()) continue;
        issue.trailSeq = e.seq;
        issue.trailDigest = SessionLogDigest(e.json);
        return;
    }
}

// The standards named by the job's last check of each stage, as their events keep them.
void TakeReferences(const std::vector<StoredEvent>& unitEvents, const CalibrationJob& job, RecordIssue& issue) {
    const std::pair<const std::optional<JobCheck>*, const char*> checks[] = {{&job.asFound, "as found"},
                                                                             {&job.asLeft, "as left"}};
    for (const auto& [check, stage] : checks) {
        if (!*check) continue;
        for (const StoredEvent& e : unitEvents) {
            JsonValue line;
            if (e.station != job.station || e.seq != (*check)->seq || !ParseJson(e.json, line)) continue;
            const JsonValue* list = line.Member("references");
            if (list == nullptr || list->type != JsonType::Array) continue;
            for (const JsonValue& item : list->items) {
                if (item.type != JsonType::Object) continue;
                const JsonValue* overdue = item.Member("overdue");
                const ReferenceUse use{item.MemberText("id"),
                                       item.MemberText("kind"),
                                       item.MemberText("serial"),
                                       item.MemberText("certificate"),
                                       item.MemberText("due"),
                                       item.MemberText("uncertainty"),
                                       overdue != nullptr && overdue->text == "true"};
                // A standard used alike in both stages becomes one entry with "as found, as left";
                // a use that differs, say by its certificate, gets an entry of its own.
                auto same = std::find_if(issue.references.begin(), issue.references.end(),
                                         [&use](const RecordReference& r) { return r.use == use; });
                if (same == issue.references.end())
                    issue.references.push_back({use, stage});
                else
                    same->stages += std::string(", ") + stage;
            }
        }
    }
}

}  // namespace

RecordCertificate CertificateOf(const RecordIssue& issue) {
    return {issue.certificate, issue.job,      issue.revision,   issue.corrects,
            issue.nextDue,     issue.trailSeq, issue.trailDigest};
}

// Returns true with just a certificate number when the unit has no serial number, its events
// cannot be read, or no recorded job of this station and type is found. False is kept for a
// history that cannot list the issued records, since a number chosen then might already be taken.
bool PrepareRecordIssue(HistoryFeed& history, const std::string& station, const UnitIdentity& unit, int year,
                        RecordIssue* issue, std::string* error) {
    *issue = {};
    std::vector<StoredEvent> issued;
    if (!history.EventsOfKind("record-issued", issued)) {
        *error = "the calibration history and the session log cannot be read";
        return false;
    }
    const std::string here = history.StationHere(station);
    issue->certificate = CertificateNumber(here, year, NextCertificateNumber(issued, here, year));
    std::vector<StoredEvent> events;
    if (unit.serial.empty() || !history.UnitEvents(unit.serial, events)) return true;
    const std::vector<CalibrationJob> jobs = FormJobs(events);
    const CalibrationJob* last = nullptr;
    // No break here: the last match in the order of FormJobs() wins.
    for (const CalibrationJob& job : jobs)
        if (job.station == here && job.type == unit.type) last = &job;
    if (last == nullptr || last->state == JobState::Unrecorded) return true;
    if (last->state == JobState::Closed) {
        // Nothing done to the unit since its record: the same record again.
        *issue = CorrectionOf(*last, IntervalOf(history, events, *last));
        // CorrectionOf() has moved on to the next revision. For a job at revision 2 it gives 3
        // correcting 2, and these two lines return to 2 and to whatever that record corrected.
        issue->revision = last->Revision();
        issue->corrects = last->records.back().corrects;
        TakeTrail(events, *last, *issue);
        TakeReferences(events, *last, *issue);
        return true;
    }
    // Revision 1 and corrects 0 stay from the reset at the top, which marks a first issue.
    issue->job = last->id;
    issue->nextDue = NextDueDate(*last, IntervalOf(history, events, *last));
    TakeTrail(events, *last, *issue);
    TakeReferences(events, *last, *issue);
    return true;
}

// Leaves the trail and the references empty; a caller that needs them fills them in, as
// PrepareRecordIssue() does.
RecordIssue CorrectionOf(const CalibrationJob& job, int intervalDays) {
    RecordIssue issue;
    issue.job = job.id;
    issue.certificate = job.records.empty() ? std::string() : job.records.front().certificate;
    issue.corrects = job.Revision();
    issue.revision = job.Revision() + 1;
    issue.nextDue = NextDueDate(job, intervalDays);
    return issue;
}

// "job" and "corrects" are left out when there is nothing to name, whereas "next_due" is written
// even when empty.
void AddRecordIssueDetails(const RecordIssue& issue, SessionEvent& event) {
    if (!issue.job.empty()) event.Text("job", issue.job);
    event.Text("certificate", issue.certificate).Number("revision", issue.revision);
    if (issue.corrects > 0) event.Number("corrects", issue.corrects);
    event.Text("next_due", issue.nextDue);
}
