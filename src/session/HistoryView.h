#pragma once
// What the history window shows, decided without Qt: the units with their
// last calibration and due date, marked when overdue or due soon, narrowed by
// a filter; the chosen unit's jobs; its drift per test point as a chart's
// data; a job's record as a document. The window only draws these.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/HistoryQueries.h"
#include "files/HistoryStore.h"
#include "model/record/CalRecordInfo.h"
#include "model/form/TransferCurve.h"
#include "session/PlantHistory.h"
#include "session/ReferenceChecks.h"
#include "session/WriteDate.h"

inline constexpr char HISTORY_STORE_UNAVAILABLE[] = "The calibration history cannot be shown:";
inline constexpr char REGISTER_UNAVAILABLE[] = "The reference register cannot be read:";
inline constexpr char HISTORY_OF_STATION[] = "This station's own history";

// "OVERDUE", "due soon", "due now" (never left with a passing check), "" when in date.
std::string DueMark(const UnitDue& unit);

// True when `filter` (trimmed, any case) is empty or part of the unit's
// serial number, type or tag.
bool UnitMatches(const UnitDue& unit, const std::string& filter);

// One row of a unit's jobs.
struct HistoryJobRow {
    std::string id;
    std::string opened;  // date of the opening read (UTC)
    std::string user;
    std::string station;
    std::string state;        // "open", "closed", "unrecorded"
    std::string asFound;      // "pass", "fail", "" (no check)
    std::string asLeft;       // of the check it was left with
    std::string certificate;  // of its latest revision, "" when none
    int revision = 0;
};

std::vector<HistoryJobRow> JobRows(const std::vector<CalibrationJob>& jobs);

// One test point's drift over the unit's jobs.
struct DriftLine {
    double target = 0.0;
    std::vector<int> step;  // the chart's column (index of the job) of each value
    std::vector<double> drift;
};

// The drift chart: per test point, as-found error minus the error left by the
// job before, over the unit's jobs, with the tolerance band around zero.
struct DriftChart {
    bool current = false;              // the output current's drift; else the gauge reading's (both % of span)
    std::vector<std::string> columns;  // each job's as-found date, oldest first
    std::vector<DriftLine> lines;      // one per test point (the first of equal targets)
    double tolerance = 0.0;            // the band: -tolerance .. +tolerance
    double low = -1.0, high = 1.0;     // the axis, on tick values
    std::vector<AxisTick> ticks;
    bool Empty() const { return lines.empty(); }
};

DriftChart ComputeDriftChart(const std::vector<DriftStep>& steps, bool current);

// The main window's status text of the connected unit's due date:
// "Due 2027-05-01", "Due 2027-01-20 (within 30 days)",
// "OVERDUE since 2026-12-01", "Due now: no passing calibration in the history".
std::string DueStatusText(const UnitDue& unit);

// "YYYY-MM-DD".
std::string IsoDate(CalDate day);

// The result text with the due text after it, either one alone when the other is empty.
std::string StatusWithDue(const std::string& result, const std::string& due);

// The due state of one unit on `today` (a "YYYY-MM-DD"), from its own
// events and the type settings. None when the history has no job or
// setting of it; false with `message` when the store cannot answer.
bool DueOfUnit(HistoryStore& store, const std::string& serial, const std::string& type, const std::string& today,
               std::optional<UnitDue>& due, std::string* message);

// The record of a job issued again: the job's certificate, revision, unit,
// technician, station, checks with their points, references and the next due
// date, as one HTML page (UTF-8). The same job gives the same page.
std::string JobRecordHtml(const CalibrationJob& job, const std::optional<UnitDue>& unit);

// The history window's state: the store's units, the filter, the chosen unit.
// A job's document: the issued record, or a summary of the job.
struct JobDocument {
    std::optional<CalRecordInfo> issued;
    std::string summaryHtml;  // when nothing was issued or kept
    std::string note;         // why it is a summary ("" for the issued record)
    std::string summaryTime;  // the summary's date: its job's last event (UTC, ISO 8601)
};

class HistoryBrowser {
public:
    // `logFolder`: the session log's, the history beside it; `today`: "YYYY-MM-DD".
    HistoryBrowser(std::string logFolder, std::string today);

    // Opens the store, takes from the log what it lacks and takes its units
    // again; false with Message() when it cannot be opened or asked.
    bool Reload();
    // The store could not take what the log has: it shows what it holds, and Note() says so.
    const std::string& Note() const { return m_note; }
    // Reads the plant's history from the history server when one is set, on a
    // thread: the station's own is shown (after the next Reload) until
    // PollPlant() has the plant's.
    // `timeouts` bound the server's answers.
    void StartPlant(PlantTimeouts timeouts = {});
    // True when the plant's answer came and what is shown changed.
    bool PollPlant();
    bool PlantLoading() const { return m_reader != nullptr; }
    bool ShowsPlant() const { return m_plant.has_value(); }
    // Which history is shown and why, for the top of the window.
    const std::string& Source() const { return m_source; }

    // The store could not be opened or asked: Message() says why.
    bool Failed() const { return !m_message.empty(); }
    const std::string& Message() const { return m_message; }

    void SetFilter(const std::string& filter);
    const std::string& Filter() const { return m_filter; }
    // The units that pass the filter, soonest due first.
    const std::vector<UnitDue>& Rows() const { return m_rows; }
    // Every unit of the store.
    const std::vector<UnitDue>& AllUnits() const { return m_units; }

    // Chooses the unit of row `row` (-1: none) and takes its jobs and drift.
    bool SelectRow(int row);
    const UnitDue* Selected() const;
    const std::vector<CalibrationJob>& Jobs() const { return m_jobs; }
    const std::vector<HistoryJobRow>& JobRowsOfUnit() const { return m_jobRows; }
    const std::vector<DriftStep>& Drift() const { return m_drift; }
    DriftChart Chart(bool current) const { return ComputeDriftChart(m_drift, current); }
    // The record of job `index` of the chosen unit, "" when there is none.
    std::string RecordOfJob(int index) const;
    // What the window writes for the job at `index`: the record as it was
    // issued (files kept by the record-issued event), or, where none was kept
    // (a job not closed, or closed by an earlier version), the summary above
    // with a note saying so.
    JobDocument DocumentOfJob(int index);

    // The register of reference standards, read with the units. One that
    // cannot be read leaves the units as they are; ReferenceMessage() says why.
    const std::vector<ReferenceStandard>& Standards() const { return m_standards; }
    // The register's line of the standard at `index` (kind, serial number,
    // certificate, due date, marks), and its mark alone: "retired 2027-01-02",
    // "OVERDUE" or "" today.
    std::string StandardText(int index) const;
    std::string StandardMark(int index) const;
    // Chooses the standard at `index` (-1: none) and takes every check made
    // with it from `since` on ("" for all, else YYYY-MM-DD); false with
    // ReferenceMessage() when `since` is no date or the store cannot answer.
    bool SelectStandard(int index, const std::string& since);
    const ReferenceStandard* SelectedStandard() const;
    const std::vector<ReferenceCheckRow>& StandardChecks() const { return m_standardChecks; }
    // Why the register or the chosen standard's checks cannot be shown, "" when they can.
    const std::string& ReferenceMessage() const;

private:
    bool Fail(const std::string& why);
    void ReadRegister();

    std::string m_folder;
    std::string m_today;
    std::string m_source;
    std::unique_ptr<PlantHistoryReader> m_reader;
    std::string m_serverName;
    std::optional<PlantHistory> m_plant;
    std::string m_note;
    HistoryStore m_store;
    std::string m_message;
    std::string m_filter;
    std::vector<UnitDue> m_units;
    std::vector<UnitDue> m_rows;
    std::optional<UnitDue> m_selected;
    std::vector<CalibrationJob> m_jobs;
    std::vector<HistoryJobRow> m_jobRows;
    std::vector<DriftStep> m_drift;
    std::vector<ReferenceStandard> m_standards;
    std::string m_registerMessage;
    int m_standard = -1;
    std::vector<ReferenceCheckRow> m_standardChecks;
    std::string m_checksMessage;
};
