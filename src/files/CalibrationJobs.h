#pragma once
// Calibration jobs, formed from the session log's events alone (so that a
// store made again from the log has the same jobs).
//
// The rule, per station and unit (serial number and type):
// - an event about the unit opens a job when the unit has no open job on that
//   station: as a rule its first read (the as-found set), or a check or a
//   write of a command that logs no read; every later event of the unit on
//   that station belongs to it (checks, writes with their read-back, zero
//   shifts, files saved); a file saved opens no job;
// - a "record-issued" event closes it; later events of the unit never change
//   it (the next read opens a new job), but a "record-issued" naming the
//   closed job with a higher revision adds that revision (a correction: it
//   names the revision it corrects, and both stay);
// - a job nobody recorded ends, unrecorded, when the unit is read again on
//   that station more than JOB_IDLE_HOURS after the job's last event: that
//   read opens the next job.
// A job is named by its station and the number of the read that opened it:
// "BENCH-3:1042".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/HistoryStore.h"

inline constexpr long long JOB_IDLE_HOURS = 12;
inline constexpr int DEFAULT_INTERVAL_DAYS = 365;

// One test point of a check as its event keeps it. An error is missing for a
// point without a verdict.
struct JobPoint {
    double target = 0.0;  // in the plan's scale
    std::optional<double> readingError;
    std::optional<double> currentError;
    bool passes = false;
};

struct JobCheck {
    std::int64_t seq = 0;
    std::string time;  // UTC, as logged
    std::string date;  // the local date it was taken (from its "taken_at"), else the UTC date
    bool passes = false;
    double readingTolerance = 0.0;
    double currentTolerance = 0.0;
    std::vector<JobPoint> points;
    std::vector<std::string> references;  // as the check's event names them
};

// One issue of the job's record.
struct JobRecord {
    std::int64_t seq = 0;
    std::string time;
    std::string certificate;  // "VC-BENCH-3-2027-0042"
    int revision = 1;
    int corrects = 0;  // the revision this one corrects; 0 for the first
};

enum class JobState {
    Open,        // no record yet
    Closed,      // its record was issued
    Unrecorded,  // ended without a record (the unit read again long after)
};

// "open", "closed", "unrecorded".
const char* JobStateName(JobState state);

struct CalibrationJob {
    std::string id;  // "<station>:<seq of the opening read>"
    std::string station;
    std::string serial;
    std::string type;
    std::string user;    // who opened it
    std::string opened;  // the opening read's time (UTC)
    std::string last;    // the time of its last event
    JobState state = JobState::Open;
    std::vector<std::int64_t> events;  // its events' numbers on its station, in order
    std::optional<JobCheck> asFound;   // the last of each (a check retaken replaces it)
    std::optional<JobCheck> asLeft;
    int writes = 0;
    int writesVerified = 0;          // read back equal to what was written
    std::int64_t lastChangeSeq = 0;  // its last write, factory reset, zero shift or trim
    std::string lastWriteTime;       // of its last write or factory reset
    std::vector<JobRecord> records;

    // The check the unit was left with: the as-left check, or, when nothing
    // was written after it, the as-found check (the unit left as found).
    const JobCheck* LeftWith() const;
    bool AsFoundFailed() const { return asFound && !asFound->passes; }
    int Revision() const { return records.empty() ? 0 : records.back().revision; }
    // Every reference named by its checks, each once, in the order first named.
    std::vector<std::string> References() const;
};

// The jobs among `events` (any stations and units, in any order), oldest first.
std::vector<CalibrationJob> FormJobs(const std::vector<StoredEvent>& events);

// "<station>:<seq>" taken apart; false when `id` is no job's name.
bool ParseJobId(const std::string& id, std::string* station, std::int64_t* seq);
