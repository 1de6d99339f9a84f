#pragma once
// Issuing a calibration record closes the unit's open job: the record gets a
// certificate number unique per station and year ("VC-BENCH-3-2027-0042"),
// the job's revision and the date of the next calibration, and the session
// log gets a "record-issued" event with them (files/CalibrationJobs.h), the
// same for the window and vornel-cli.
//
// The number is the station's highest of that year, among the records it
// issued, plus one; a correction of a closed job keeps its number with the
// next revision. A record issued again with nothing done to the unit since
// (its last job on the station closed) keeps the number and the revision: the
// job stays as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/CalibrationJobs.h"
#include "files/HistoryStore.h"
#include "model/record/CalRecordInfo.h"
#include "model/record/SessionEvent.h"

class HistoryFeed;

struct RecordIssue {
    std::string job;  // the job it closes; "" when the history knows no job of the unit
    std::string certificate;
    int revision = 1;
    int corrects = 0;     // the revision a correction replaces; 0 for the first issue
    std::string nextDue;  // "YYYY-MM-DD"; "" when the job left no passing check (due now)
    // The job's last event before the record, as the log's chain names it.
    std::int64_t trailSeq = 0;
    std::string trailDigest;
    // The standards the job's checks used, from their events.
    std::vector<RecordReference> references;
};

// What the record prints of the issue.
RecordCertificate CertificateOf(const RecordIssue& issue);

// "VC-<station>-<year>-<n, four digits at least>"; blanks and characters
// other than letters, digits and '-' in the station's name become '-'.
std::string CertificateNumber(const std::string& station, int year, int n);

// The next number of `station` in `year` after the certificates of `issued`
// ("record-issued" events of any stations).
int NextCertificateNumber(const std::vector<StoredEvent>& issued, const std::string& station, int year);

// The next calibration of `job`: the date of the check it was left with,
// when that passed, plus `intervalDays`.
std::string NextDueDate(const CalibrationJob& job, int intervalDays);

// The record to issue now for `unit` on `station` in `year`: its open job
// with a new number, or its closed job again. False with `error` when the history cannot be read at all.
bool PrepareRecordIssue(HistoryFeed& history, const std::string& station, const UnitIdentity& unit, int year,
                        RecordIssue* issue, std::string* error);

// The correction of the closed `job`: its number, the next revision.
RecordIssue CorrectionOf(const CalibrationJob& job, int intervalDays);

// The event's details: "job", "certificate", "revision", "corrects", "next_due".
void AddRecordIssueDetails(const RecordIssue& issue, SessionEvent& event);
