/*
 * Turns the store's events into due dates, job lists and drift. For due dates, jobs are first
 * reduced to one summary row per serial number and type, then joined with the interval and tag
 * settings and sorted by urgency. The free functions work on plain vectors and need jobs oldest
 * first, because later ones overwrite earlier ones; the HistoryQueries methods fetch the events
 * and pass them on. A method that returns false has set the message, except FreshSummaries, whose
 * failure makes Units work from all job events instead.
 */
#include "files/HistoryQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "files/CalendarDays.h"
#include "files/Json.h"

namespace {

// An empty optional means never set, which differs from a tag set to "": an event that carries
// only one of the two leaves the other as it was.
struct Settings {
    std::optional<int> interval;
    std::optional<std::string> tag;
};

// A whole number of days from 1 to 100 years, as a setting may hold.
std::optional<int> DaysOf(const JsonValue* value) {
    // The whole text must be read as an integer: "90" passes, while "1.5" and "1e2" stop strtol
    // early and are refused. A number too large for a long comes back as the type's limit and
    // fails the range test.
    if (value == nullptr || value->type != JsonType::Number) return std::nullopt;
    char* end = nullptr;
    const long days = std::strtol(value->text.c_str(), &end, 10);
    if (*end != '\0' || days < 1 || days > 36600) return std::nullopt;
    return static_cast<int>(days);
}

struct UnitSettings {
    std::map<std::string, Settings> bySerial;  // the latest of each setting wins
    std::map<std::string, int> byType;

    // Events must come oldest first, since a later value replaces an earlier one. Lines that do
    // not parse as an object are passed over.
    void Take(const StoredEvent& event) {
        JsonValue line;
        if (!ParseJson(event.json, line) || line.type != JsonType::Object) return;
        if (event.kind == "type-set") {
            if (const std::optional<int> days = DaysOf(line.Member("interval_days")); days && !event.unitType.empty())
                byType[event.unitType] = *days;
            return;
        }
        if (event.kind != "unit-set" || event.unitSerial.empty()) return;
        // Makes the entry even when neither setting below is valid, so the serial number still
        // gets a row in the due list. The key has no type: the settings apply to every type with
        // this serial number.
        Settings& s = bySerial[event.unitSerial];
        if (const std::optional<int> days = DaysOf(line.Member("interval_days"))) s.interval = *days;
        if (const JsonValue* tag = line.Member("tag"); tag != nullptr && tag->type == JsonType::String)
            s.tag = tag->text;
    }
};

// Orders by serial number, then type, the same order as `byKey` in UnitsOfSummaries, so rows made
// here arrive there already sorted.
struct UnitKey {
    std::string serial;
    std::string type;
    bool operator<(const UnitKey& o) const { return std::tie(serial, type) < std::tie(o.serial, o.type); }
};

// The point of `check` at the `occurrence`th place with `target`.
const JobPoint* PointAt(const JobCheck& check, double target, int occurrence) {
    // `occurrence` drops only when the target matches. With targets 0, 50, 100, 50, 0, target 50
    // at occurrence 1 gives the fourth point. Null when the check has fewer such points.
    for (const JobPoint& p : check.points)
        if (p.target == target && occurrence-- == 0) return &p;
    return nullptr;
}

// `drift` stays empty unless both errors are known. Found 0.12 and left 0.05 give 0.07, the
// rounding removing the binary remainder of the subtraction.
ErrorDrift DriftOf(std::optional<double> found, std::optional<double> left, double tolerance) {
    ErrorDrift d;
    d.asFound = found;
    d.leftBefore = left;
    d.tolerance = tolerance;
    // Errors are kept to 0.0001: so is what lies between them.
    if (found && left) d.drift = std::round((*found - *left) * 10000.0) / 10000.0;
    return d;
}

}  // namespace

const char* DueStateName(DueState state) {
    switch (state) {
        case DueState::DueNow:
            return "due now";
        case DueState::Overdue:
            return "overdue";
        case DueState::DueSoon:
            return "due soon";
        case DueState::InDate:
            return "in date";
    }
    return "";
}

std::vector<UnitJobSummary> SummariesOfJobs(const std::vector<CalibrationJob>& jobs) {
    std::map<UnitKey, UnitJobSummary> units;
    for (const CalibrationJob& job : jobs) {
        UnitJobSummary& u = units[{job.serial, job.type}];
        u.serial = job.serial;
        u.type = job.type;
        u.lastJob = job.id;
        // The check that dates the job is the one it was left with, else its as-left check, else
        // its as-found one. A job with no check keeps the date of an earlier job.
        const JobCheck* left = job.LeftWith();
        const JobCheck* last = left;
        if (last == nullptr && job.asLeft) last = &*job.asLeft;
        if (last == nullptr && job.asFound) last = &*job.asFound;
        if (last != nullptr) u.lastDate = last->date;
        // A job that changed the unit after its last check, or without one, left it unchecked.
        const bool changed = last != nullptr || job.lastChangeSeq > 0;
        // The verdict is empty only for a job with neither a check nor a change.
        u.lastVerdict = left != nullptr ? (left->passes ? "pass" : "fail") : changed ? "unchecked" : "";
        // Written only on a pass, so a passing date outlives later jobs that fail or stay
        // unchecked: after a pass and then a fail, the due date still counts from the pass.
        if (left != nullptr && left->passes) u.leftPassingDate = left->date;
        u.asFoundFailed = job.AsFoundFailed();
    }
    std::vector<UnitJobSummary> rows;
    for (auto& [key, u] : units) rows.push_back(std::move(u));
    return rows;
}

std::vector<UnitDue> UnitsOfSummaries(const std::vector<UnitJobSummary>& rows, const std::vector<StoredEvent>& events,
                                      long long today) {
    UnitSettings settings;
    for (const StoredEvent& e : events) settings.Take(e);
    // A vector in key order, not a map: the store gives the rows in that order.
    std::vector<UnitDue> list;
    list.reserve(rows.size());
    for (const UnitJobSummary& row : rows) {
        UnitDue u;
        u.serial = row.serial;
        u.type = row.type;
        u.lastJob = row.lastJob;
        u.lastDate = row.lastDate;
        u.lastVerdict = row.lastVerdict;
        u.dueDate = row.leftPassingDate;  // the date; the interval is added below
        u.suggestedIntervalDays = row.asFoundFailed ? 1 : 0;
        list.push_back(std::move(u));
    }
    const auto byKey = [](const UnitDue& a, const UnitDue& b) {
        return std::tie(a.serial, a.type) < std::tie(b.serial, b.type);
    };
    // Rows from the store or from SummariesOfJobs normally pass the linear test and skip the sort.
    // The search and the merge below both depend on this order.
    if (!std::is_sorted(list.begin(), list.end(), byKey)) std::sort(list.begin(), list.end(), byKey);
    // A unit with settings and no job yet is known all the same.
    const auto withJobs = static_cast<std::ptrdiff_t>(list.size());
    // The map runs in serial order, so the rows appended after `withJobs` are sorted too, as
    // inplace_merge requires. The search covers only the rows before that mark, and its iterators
    // are taken anew each time because push_back may move the list.
    for (const auto& [serial, s] : settings.bySerial) {
        const auto at = std::lower_bound(list.begin(), list.begin() + withJobs, serial,
                                         [](const UnitDue& u, const std::string& key) { return u.serial < key; });
        if (at != list.begin() + withJobs && at->serial == serial) continue;
        UnitDue u;
        u.serial = serial;
        list.push_back(std::move(u));
    }
    std::inplace_merge(list.begin(), list.begin() + withJobs, list.end(), byKey);
    for (UnitDue& u : list) {
        // A row made from settings alone has an empty type, which `byType` never holds, so without
        // an interval of its own it keeps the default.
        const auto own = settings.bySerial.find(u.serial);
        const auto ofType = settings.byType.find(u.type);
        if (own != settings.bySerial.end() && own->second.interval)
            u.intervalDays = *own->second.interval;
        else if (ofType != settings.byType.end())
            u.intervalDays = ofType->second;
        if (own != settings.bySerial.end() && own->second.tag) u.tag = *own->second.tag;
        // Until here the field is only a flag, 1 or 0. An interval of 365 suggests 182, and an
        // interval of 1 stays 1 rather than becoming 0.
        if (u.suggestedIntervalDays != 0) u.suggestedIntervalDays = std::max(1, u.intervalDays / 2);
        long long left = 0;
        if (!u.dueDate.empty() && DayOfDate(u.dueDate, &left)) {
            // Left on day 20000 with 365 days, a unit is due on day 20365. On day 20340 it has 25
            // days left and is due soon, on 20365 it has 0 and still is, and on 20366 it has -1
            // and is overdue.
            const long long due = left + u.intervalDays;
            u.dueDate = DateOfDay(due);
            u.daysLeft = due - today;
            u.state = u.daysLeft < 0                ? DueState::Overdue
                      : u.daysLeft <= DUE_SOON_DAYS ? DueState::DueSoon
                                                    : DueState::InDate;
        } else {
            // A date that cannot be read is treated like none: the unit stays due now with 0 days
            // left.
            u.dueDate.clear();
        }
    }
    // Soonest due first: those due now, then by due date (days left, from the
    // same day), equal ones in key order. The order is sorted, not the units:
    // moving 100 000 of them about is most of the due list's time.
    std::vector<std::tuple<bool, long long, std::size_t>> order;
    order.reserve(list.size());
    // False sorts before true, which puts units due now ahead of one at -3 days although their own
    // `daysLeft` is 0. The index breaks ties, so equal units keep their key order without a stable
    // sort.
    for (std::size_t i = 0; i < list.size(); ++i)
        order.emplace_back(list[i].state != DueState::DueNow, list[i].daysLeft, i);
    std::sort(order.begin(), order.end());
    std::vector<UnitDue> sorted;
    sorted.reserve(list.size());
    for (const auto& [later, days, i] : order) sorted.push_back(std::move(list[i]));
    return sorted;
}

std::vector<UnitDue> UnitsOfJobs(const std::vector<CalibrationJob>& jobs, const std::vector<StoredEvent>& events,
                                 long long today) {
    return UnitsOfSummaries(SummariesOfJobs(jobs), events, today);
}

std::vector<DriftStep> DriftOfJobs(const std::vector<CalibrationJob>& jobs) {
    std::vector<DriftStep> steps;
    const CalibrationJob* before = nullptr;  // the job the unit was last left by
    for (const CalibrationJob& job : jobs) {
        if (job.asFound) {
            DriftStep step;
            step.job = job.id;
            step.date = job.asFound->date;
            // Null until some earlier job was left with a check; the step is then still listed,
            // with errors as found but no drift.
            const JobCheck* left = before != nullptr ? before->LeftWith() : nullptr;
            if (left != nullptr) {
                step.previousJob = before->id;
                step.previousDate = left->date;
            }
            std::map<double, int> seen;
            for (const JobPoint& p : job.asFound->points) {
                // Counts repeats of a target, so that in a run up and down the second 50 is
                // compared with the second 50 of the earlier check, not with its first.
                const int occurrence = seen[p.target]++;
                const JobPoint* q = left != nullptr ? PointAt(*left, p.target, occurrence) : nullptr;
                PointDrift d;
                d.target = p.target;
                d.reading = DriftOf(p.readingError, q != nullptr ? q->readingError : std::nullopt,
                                    job.asFound->readingTolerance);
                d.current = DriftOf(p.currentError, q != nullptr ? q->currentError : std::nullopt,
                                    job.asFound->currentTolerance);
                step.points.push_back(d);
            }
            steps.push_back(std::move(step));
        }
        // Moved on only after the step is made, so a job is not compared with itself. A job
        // without such a check leaves `before` at the older one.
        if (job.LeftWith() != nullptr) before = &job;
    }
    return steps;
}

bool HistoryQueries::Failed() {
    m_message = m_store.Message();
    return false;
}

// Leaves the message alone on failure, because Units can still answer without the summaries.
bool HistoryQueries::FreshSummaries(std::vector<UnitJobSummary>& rows) {
    std::vector<StaleUnit> stale;
    if (!m_store.StaleUnits(stale)) return false;
    if (!stale.empty()) {
        std::vector<UnitJobSummary> made;
        for (const StaleUnit& unit : stale) {
            std::vector<StoredEvent> events;
            if (!m_store.EventsOfUnit(unit.serial, events)) return false;
            for (UnitJobSummary& row : SummariesOfJobs(FormJobs(events))) made.push_back(std::move(row));
        }
        // The stale list goes along with the rows because one serial number may give several rows,
        // one per type, or none.
        if (!m_store.ReplaceUnitSummaries(stale, made)) return false;
    }
    return m_store.UnitSummaries(rows);
}

bool HistoryQueries::Units(const std::string& today, std::vector<UnitDue>& units) {
    units.clear();
    long long day = 0;
    // The length test holds `today` to ten characters, whatever longer text DayOfDate may accept.
    if (!DayOfDate(today, &day) || today.size() != 10) {
        m_message = "\"" + today + "\" is no date (YYYY-MM-DD)";
        return false;
    }
    std::vector<StoredEvent> settings;
    std::vector<StoredEvent> types;
    if (!m_store.EventsOfKind("unit-set", settings) || !m_store.EventsOfKind("type-set", types)) return Failed();
    // The two kinds may simply be joined, as Take keeps them in separate maps; only the order
    // within a kind matters.
    settings.insert(settings.end(), types.begin(), types.end());
    std::vector<UnitJobSummary> rows;
    if (FreshSummaries(rows)) {
        units = UnitsOfSummaries(rows, settings, day);
        return true;
    }
    // A store that cannot keep the summaries now (locked, read-only) is asked for every event.
    std::vector<StoredEvent> events;
    if (!m_store.JobEvents(events)) return Failed();
    units = UnitsOfJobs(FormJobs(events), events, day);
    return true;
}

bool HistoryQueries::DueList(const std::string& today, int withinDays, std::vector<UnitDue>& units) {
    if (!Units(today, units)) return false;
    // Units due exactly `withinDays` from now are kept, so 0 includes those due today. The order
    // from Units is preserved.
    std::erase_if(units, [&](const UnitDue& u) { return u.state != DueState::DueNow && u.daysLeft > withinDays; });
    return true;
}

bool HistoryQueries::AllJobs(std::vector<CalibrationJob>& jobs) {
    jobs.clear();
    std::vector<StoredEvent> events;
    if (!m_store.JobEvents(events)) return Failed();
    jobs = FormJobs(events);
    return true;
}

bool HistoryQueries::UnitJobs(const std::string& serial, std::vector<CalibrationJob>& jobs) {
    jobs.clear();
    std::vector<StoredEvent> events;
    if (!m_store.EventsOfUnit(serial, events)) return Failed();
    jobs = FormJobs(events);
    return true;
}

bool HistoryQueries::Drift(const std::string& serial, std::vector<DriftStep>& steps) {
    steps.clear();
    std::vector<CalibrationJob> jobs;
    if (!UnitJobs(serial, jobs)) return false;
    steps = DriftOfJobs(jobs);
    return true;
}

// True with `job` empty means no such job, a malformed `id` included; false means the store
// failed.
bool HistoryQueries::JobById(const std::string& id, std::optional<CalibrationJob>& job) {
    job.reset();
    std::string station;
    std::int64_t seq = 0;
    if (!ParseJobId(id, &station, &seq)) return true;
    std::optional<StoredEvent> opening;
    // The id names an event by station and number. That event gives the serial number, and the
    // unit's jobs are then formed to find the one with this id; an event that opened no job
    // matches none.
    if (!m_store.EventAt(station, seq, opening)) return Failed();
    if (!opening || opening->unitSerial.empty()) return true;
    std::vector<CalibrationJob> jobs;
    if (!UnitJobs(opening->unitSerial, jobs)) return false;
    for (CalibrationJob& j : jobs)
        if (j.id == id) job = std::move(j);
    return true;
}

bool HistoryQueries::OpenJob(const std::string& station, const std::string& serial, const std::string& type,
                             std::optional<CalibrationJob>& job) {
    job.reset();
    std::vector<CalibrationJob> jobs;
    if (!UnitJobs(serial, jobs)) return false;
    // UnitJobs returns jobs of all types and stations for the serial number, hence the tests here.
    // If several match, the last one is returned; if none does, `job` stays empty and the result
    // is still true.
    for (CalibrationJob& j : jobs)
        if (j.station == station && j.type == type && j.state == JobState::Open) job = std::move(j);
    return true;
}
