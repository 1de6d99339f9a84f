/*
 * Groups logged events into calibration jobs and answers questions about a job once formed.
 * FormJobs sorts the events by station and number and feeds them one at a time to a Former, which
 * keeps at most one open job for each station, serial number and type. The order matters, because
 * opening, idling and closing depend on what came before. The number of the last change is
 * gathered on the side and copied into the jobs at the end, where LeftWith reads it.
 */
#include "files/CalibrationJobs.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "files/CalendarDays.h"
#include "files/Json.h"

namespace {

// Gives no value for an absent member, another JSON type or a text from which strtod takes
// nothing, so callers choose their own default with value_or.
std::optional<double> NumberOf(const JsonValue* value) {
    if (value == nullptr || value->type != JsonType::Number) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(value->text.c_str(), &end);
    if (end == value->text.c_str()) return std::nullopt;
    return v;
}

bool FlagOf(const JsonValue* value) {
    return value != nullptr && value->type == JsonType::Bool && value->text == "true";
}

std::vector<std::string> TextsOf(const JsonValue* list) {
    std::vector<std::string> texts;
    if (list == nullptr || list->type != JsonType::Array) return texts;
    for (const JsonValue& item : list->items) {
        if (item.type == JsonType::String) texts.push_back(item.text);
        // A reference kept as an object names itself by its "id".
        if (item.type == JsonType::Object && !item.MemberText("id").empty()) texts.push_back(item.MemberText("id"));
    }
    return texts;
}

JobCheck CheckOf(const StoredEvent& event, const JsonValue& line) {
    JobCheck check;
    check.seq = event.seq;
    check.time = event.time;
    const std::string takenAt = line.MemberText("taken_at");
    long long day = 0;
    // The first ten characters of "taken_at" count only when they are a real date; otherwise the
    // date part of the event's own time stands in.
    check.date = DayOfDate(takenAt, &day) ? takenAt.substr(0, 10) : event.time.substr(0, 10);
    check.passes = line.MemberText("verdict") == "pass";
    if (const JsonValue* conditions = line.Member("conditions")) {
        check.readingTolerance = NumberOf(conditions->Member("reading_tolerance")).value_or(0.0);
        check.currentTolerance = NumberOf(conditions->Member("current_tolerance")).value_or(0.0);
    }
    if (const JsonValue* points = line.Member("points"); points != nullptr && points->type == JsonType::Array) {
        for (const JsonValue& p : points->items) {
            JobPoint point;
            // "target_gauge" is looked at when "target" is absent or no number, and 0 is the last
            // resort.
            point.target = NumberOf(p.Member("target")).value_or(NumberOf(p.Member("target_gauge")).value_or(0.0));
            point.readingError = NumberOf(p.Member("reading_error"));
            point.currentError = NumberOf(p.Member("current_error"));
            point.passes = FlagOf(p.Member("pass"));
            check.points.push_back(point);
        }
    }
    check.references = TextsOf(line.Member("references"));
    return check;
}

int IntOf(const JsonValue* value, int otherwise) {
    const std::optional<double> v = NumberOf(value);
    // The range test comes before the cast, which would be undefined for a value an int cannot
    // hold. A fraction is cut off: 2.7 gives 2.
    return v && *v >= 0 && *v < 1e9 ? static_cast<int>(*v) : otherwise;
}

// Events that say nothing of a job: the unit's identification, settings of the history.
bool OutsideJobs(const std::string& kind) {
    return kind == "identified" || kind == "unit-set" || kind == "type-set" || kind == "link-fault" ||
           kind == "file-loaded";
}

// Events after which the unit holds what it did not hold before.
bool ChangesUnit(const std::string& kind) {
    return kind == "written" || kind == "factory-reset" || kind == "zero-shift" || kind == "loop-trim-written";
}

struct UnitKey {
    std::string station;
    std::string serial;
    std::string type;
    bool operator<(const UnitKey& o) const {
        return std::tie(station, serial, type) < std::tie(o.station, o.serial, o.type);
    }
};

// The maps hold indexes into `jobs` and not pointers, because push_back may move the jobs. A job
// is in `open` exactly while its state is Open, so each change of state also erases the entry.
struct Former {
    std::vector<CalibrationJob> jobs;
    std::map<UnitKey, std::size_t> open;      // the open job of each unit
    std::map<std::string, std::size_t> byId;  // every job
    std::map<std::string, std::int64_t> lastChange;

    void Take(const StoredEvent& event) {
        if (event.unitSerial.empty() || OutsideJobs(event.kind)) return;
        // Only the events whose details a job keeps are taken apart.
        const bool write = event.kind == "written" || event.kind == "factory-reset";
        const bool check = event.kind == "check-as-found" || event.kind == "check-as-left";
        JsonValue line;
        // An event of these kinds whose line does not parse to an object is passed over before it
        // can open or change a job.
        if ((write || check || event.kind == "record-issued") &&
            (!ParseJson(event.json, line) || line.type != JsonType::Object))
            return;
        if (event.kind == "record-issued") {
            Record(event, line);
            return;
        }
        CalibrationJob* found = JobFor(event);
        if (found == nullptr) return;
        CalibrationJob& job = *found;
        job.events.push_back(event.seq);
        job.last = event.time;
        if (ChangesUnit(event.kind)) lastChange[job.id] = event.seq;
        if (write) {
            ++job.writes;
            job.lastWriteTime = event.time;
            if (line.MemberText("verified") == "equal") ++job.writesVerified;
        }
        if (event.kind == "check-as-found") job.asFound = CheckOf(event, line);
        if (event.kind == "check-as-left") job.asLeft = CheckOf(event, line);
    }

    // The unit's open job, or a new one; none for an event that opens no job.
    CalibrationJob* JobFor(const StoredEvent& event) {
        const UnitKey key{event.station, event.unitSerial, event.unitType};
        const auto found = open.find(key);
        if (found != open.end()) {
            CalibrationJob& job = jobs[found->second];
            long long last = 0, now = 0;
            // A time that does not parse counts as not idle, so the job goes on. The limit itself
            // still belongs to the job: after a last event at 08:00:00, a read at 20:00:00 joins
            // it and one at 20:00:01 does not.
            const bool idle = SecondsOfUtcTime(job.last, &last) && SecondsOfUtcTime(event.time, &now) &&
                              now - last > JOB_IDLE_HOURS * 3600;
            // Only a read ends an idle job; a check or write that comes days later still joins it.
            // After the erase below, control runs on to open the next job for the same read.
            if (!(idle && event.kind == "read")) return &job;
            job.state = JobState::Unrecorded;
            open.erase(found);
        }
        // A file saved is part of a job, but does nothing to the unit.
        if (event.kind == "file-saved") return nullptr;
        CalibrationJob job;
        job.id = event.station + ":" + std::to_string(event.seq);
        job.station = event.station;
        job.serial = event.unitSerial;
        job.type = event.unitType;
        job.user = event.user;
        job.opened = event.time;
        // Both indexes are taken before the push_back, when the size is the place the new job will
        // get.
        byId[job.id] = jobs.size();
        open[key] = jobs.size();
        jobs.push_back(std::move(job));
        return &jobs.back();
    }

    void Record(const StoredEvent& event, const JsonValue& line) {
        JobRecord record;
        record.seq = event.seq;
        record.time = event.time;
        record.certificate = line.MemberText("certificate");
        record.revision = IntOf(line.Member("revision"), 1);
        record.corrects = IntOf(line.Member("corrects"), 0);
        CalibrationJob* job = nullptr;
        // The job the event names comes first; the unit's open job is used when that name is
        // unknown.
        const auto named = byId.find(line.MemberText("job"));
        if (named != byId.end()) {
            job = &jobs[named->second];
        } else {
            const auto found = open.find({event.station, event.unitSerial, event.unitType});
            if (found != open.end()) job = &jobs[found->second];
        }
        if (job == nullptr) return;
        if (job->state == JobState::Open) {
            job->state = JobState::Closed;
            // Erased by the job's own unit, since a job found by its name need not match the unit
            // given in the event.
            open.erase({job->station, job->serial, job->type});
        } else if (job->records.empty() || record.revision <= job->Revision()) {
            // An issue again of what is issued: the job stays as it is.
            return;
        }
        job->events.push_back(event.seq);
        job->records.push_back(record);
    }
};

}  // namespace

const char* JobStateName(JobState state) {
    switch (state) {
        case JobState::Open:
            return "open";
        case JobState::Closed:
            return "closed";
        case JobState::Unrecorded:
            return "unrecorded";
    }
    return "";
}

// Picks the check with the higher number and gives it up when the unit was changed later. With
// as-found 10, a write 12 and as-left 15 the result is the as-left check; a zero shift at 17 makes
// it null.
const JobCheck* CalibrationJob::LeftWith() const {
    const JobCheck* latest = nullptr;
    if (asFound) latest = &*asFound;
    if (asLeft && (latest == nullptr || asLeft->seq > latest->seq)) latest = &*asLeft;
    if (latest == nullptr) return nullptr;
    // A change after the check leaves the unit unchecked.
    return lastChangeSeq > latest->seq ? nullptr : latest;
}

std::vector<std::string> CalibrationJob::References() const {
    std::vector<std::string> all;
    for (const std::optional<JobCheck>* check : {&asFound, &asLeft}) {
        if (!*check) continue;
        for (const std::string& ref : (*check)->references)
            if (std::find(all.begin(), all.end(), ref) == all.end()) all.push_back(ref);
    }
    return all;
}

std::vector<CalibrationJob> FormJobs(const std::vector<StoredEvent>& events) {
    std::vector<const StoredEvent*> ordered;
    ordered.reserve(events.size());
    for (const StoredEvent& e : events) ordered.push_back(&e);
    // Each station's events in the order it logged them.
    std::stable_sort(ordered.begin(), ordered.end(), [](const StoredEvent* a, const StoredEvent* b) {
        // Numbers are compared only within a station, as each station counts its own events.
        return std::tie(a->station, a->seq) < std::tie(b->station, b->seq);
    });
    Former former;
    for (const StoredEvent* e : ordered) former.Take(*e);
    for (CalibrationJob& job : former.jobs) {
        const auto change = former.lastChange.find(job.id);
        // 0 stands for no change, which lies below the number of a logged check.
        job.lastChangeSeq = change == former.lastChange.end() ? 0 : change->second;
    }
    // Oldest first across stations.
    std::stable_sort(former.jobs.begin(), former.jobs.end(),
                     [](const CalibrationJob& a, const CalibrationJob& b) { return a.opened < b.opened; });
    // `former.jobs` is a member and not a local variable, so without std::move it would be copied.
    return std::move(former.jobs);
}

bool ParseJobId(const std::string& id, std::string* station, std::int64_t* seq) {
    // The last colon splits the id, so a station name may hold colons itself: "A:B:7" gives "A:B"
    // and 7.
    const std::size_t colon = id.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= id.size()) return false;
    std::int64_t n = 0;
    for (std::size_t i = colon + 1; i < id.size(); ++i) {
        // Tested before the multiplication, so that n * 10 + 9 still fits in 64 bits. The outputs
        // are written only after the whole number has passed.
        if (id[i] < '0' || id[i] > '9' || n > (INT64_MAX - 9) / 10) return false;
        n = n * 10 + (id[i] - '0');
    }
    if (n < 1) return false;
    *station = id.substr(0, colon);
    *seq = n;
    return true;
}
