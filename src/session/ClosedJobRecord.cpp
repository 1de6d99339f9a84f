/*
 * Looks a job up by its id, then walks the events stored for the job's unit until one matches the
 * job's last record by station and sequence number, and refills the record inputs from that
 * event's JSON. Each failing step writes `why` and returns at once, so the result tells a history
 * that cannot be read from a job that is absent, not issued or not kept.
 */
#include "session/ClosedJobRecord.h"

#include <optional>
#include <vector>

#include "files/HistoryQueries.h"
#include "files/Json.h"
#include "files/RecordInputs.h"
#include "model/text/EscapedText.h"

ClosedJobRecordResult ClosedJobRecord(HistoryStore& store, const std::string& id, CalRecordInfo& info,
                                      std::string* why) {
    HistoryQueries queries(store);
    std::optional<CalibrationJob> job;
    if (!queries.JobById(id, job)) {
        *why = queries.Message();
        return ClosedJobRecordResult::Unreadable;
    }
    const std::string name = EscapedText(id);
    if (!job) {
        *why = "the calibration history holds no job " + name;
        return ClosedJobRecordResult::NoSuchJob;
    }
    // The test for an empty list also protects records.back() below, which needs at least one
    // element.
    if (job->state != JobState::Closed || job->records.empty()) {
        *why = "the job " + name + " is " + JobStateName(job->state) + ": its record was never issued";
        return ClosedJobRecordResult::NotClosed;
    }
    std::vector<StoredEvent> events;
    if (!store.EventsOfUnit(job->serial, events)) {
        *why = store.Message();
        return ClosedJobRecordResult::Unreadable;
    }
    // The first issue of the latest revision: a record issued again unchanged keeps its revision.
    const JobRecord& issued = job->records.back();
    for (const StoredEvent& e : events) {
        // Both must match: an event with the same number from another station is passed over.
        if (e.station != job->station || e.seq != issued.seq) continue;
        JsonValue line;
        std::string kept;
        if (!ParseJson(e.json, line) || line.type != JsonType::Object) {
            kept = "its line is not an event";
        } else if (RecordFromIssueEvent(line, info, &kept) == RecordInputsResult::Ok) {
            return ClosedJobRecordResult::Ok;
        }
        *why = "the record of the job " + name + " (event " + std::to_string(e.seq) + ") cannot be made again: " + kept;
        return ClosedJobRecordResult::NotKept;
    }
    *why = "the calibration history holds no record-issued event of the job " + name;
    return ClosedJobRecordResult::NotKept;
}
