#pragma once
// The questions the calibration history answers, for the window and
// vornel-cli alike: which units are due, a unit's jobs, its drift, one job.
// Every answer is made from the store's events (files/CalibrationJobs.h), so a
// store made again from the log answers the same.
//
// Units: each serial number and type with a job, or with settings of its own.
// A unit's calibration interval is its own ("unit-set"), else its type's
// ("type-set"), else DEFAULT_INTERVAL_DAYS; its tag names the loop or position
// it serves. Its due date is the date of its last job left with a passing
// check (CalibrationJob::LeftWith) plus its interval; a unit without one is
// due now. A last job whose as-found check failed suggests half the interval
// (not set: the technician decides).

#include <optional>
#include <string>
#include <vector>

#include "files/CalibrationJobs.h"
#include "files/HistoryStore.h"

inline constexpr int DUE_SOON_DAYS = 30;

enum class DueState {
    DueNow,   // never left with a passing check
    Overdue,  // its due date has passed
    DueSoon,  // due within DUE_SOON_DAYS
    InDate,
};

// "due now", "overdue", "due soon", "in date".
const char* DueStateName(DueState state);

struct UnitDue {
    std::string serial;
    std::string type;
    std::string tag;
    int intervalDays = DEFAULT_INTERVAL_DAYS;
    std::string lastJob;      // its last job's id, "" when none
    std::string lastDate;     // the date of its last check, "" when none
    std::string lastVerdict;  // of its last job: "pass", "fail", "unchecked" (changed after its check), ""
    std::string dueDate;      // "" when due now
    long long daysLeft = 0;   // to the due date from today (negative: overdue); 0 when due now
    DueState state = DueState::DueNow;
    int suggestedIntervalDays = 0;  // shorter interval suggested (last as-found failed); 0 when none
};

// One error of a point: as found in a job, as left in the job before it, and
// how far it moved in between.
struct ErrorDrift {
    std::optional<double> asFound;
    std::optional<double> leftBefore;
    std::optional<double> drift;  // asFound - leftBefore to 0.0001, when both are known
    double tolerance = 0.0;
};

struct PointDrift {
    double target = 0.0;  // in the check's scale
    ErrorDrift reading;   // % of the gauge span
    ErrorDrift current;   // % of the current span
};

// One job of the unit with an as-found check, against the job it was last left by.
struct DriftStep {
    std::string job;
    std::string date;         // of its as-found check
    std::string previousJob;  // "" for the unit's first job: nothing to drift from
    std::string previousDate;
    std::vector<PointDrift> points;
};

class HistoryQueries {
public:
    explicit HistoryQueries(HistoryStore& store) : m_store(store) {}

    // Every unit, soonest due first, judged on `today` ("YYYY-MM-DD").
    bool Units(const std::string& today, std::vector<UnitDue>& units);
    // The units due within `withinDays` of `today` (0: due now or overdue).
    bool DueList(const std::string& today, int withinDays, std::vector<UnitDue>& units);
    // Every job, oldest first.
    bool AllJobs(std::vector<CalibrationJob>& jobs);
    // The jobs of the unit with serial number `serial` (any type), oldest first.
    bool UnitJobs(const std::string& serial, std::vector<CalibrationJob>& jobs);
    // Drift per test point across the unit's jobs, oldest first.
    bool Drift(const std::string& serial, std::vector<DriftStep>& steps);
    // The job named `id` ("BENCH-3:1042"); none when there is no such job.
    bool JobById(const std::string& id, std::optional<CalibrationJob>& job);
    // The open job of the unit on `station`, if it has one.
    bool OpenJob(const std::string& station, const std::string& serial, const std::string& type,
                 std::optional<CalibrationJob>& job);

    // What went wrong last: the store's message, or that `today` is no date.
    const std::string& Message() const { return m_message; }

private:
    bool Failed();
    // Every unit's job summary, those made stale by new events made again first.
    bool FreshSummaries(std::vector<UnitJobSummary>& rows);

    HistoryStore& m_store;
    std::string m_message;
};

// Drift of `jobs` (one unit's, oldest first).
std::vector<DriftStep> DriftOfJobs(const std::vector<CalibrationJob>& jobs);

// What `jobs` leave for each unit's due date (one row per serial number and type).
std::vector<UnitJobSummary> SummariesOfJobs(const std::vector<CalibrationJob>& jobs);

// The units and due dates of `rows` with the settings among `events` (the
// "unit-set" and "type-set" ones), on `today`'s day number.
std::vector<UnitDue> UnitsOfSummaries(const std::vector<UnitJobSummary>& rows, const std::vector<StoredEvent>& events,
                                      long long today);

// The units and due dates of `jobs` with the settings among `events` (the
// "unit-set" and "type-set" ones), on `today`'s day number.
std::vector<UnitDue> UnitsOfJobs(const std::vector<CalibrationJob>& jobs, const std::vector<StoredEvent>& events,
                                 long long today);
