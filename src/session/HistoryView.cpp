/*
 * Turns stored calibration jobs, unit due dates and reference standards into rows, chart data,
 * texts and HTML that a window can draw as they are. HistoryBrowser holds the state in stages:
 * Reload fills the units, SetFilter narrows them to rows, and SelectRow derives jobs, job rows and
 * drift from one row. Refilling a stage clears those after it, so row and job indexes do not
 * outlive a Reload, a SetFilter or a plant answer that was taken. StartPlant begins a second
 * source, and PollPlant must be called until its units and jobs replace the station's; reference
 * standards still come from the station's store.
 */
#include "session/HistoryView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "files/CalRecord.h"
#include "files/CalendarDays.h"
#include "files/HistoryImport.h"
#include "files/PlantSettings.h"
#include "files/ReferenceStore.h"
#include "session/ClosedJobRecord.h"
#include "session/HistoryFeed.h"
#include "session/RecordIssue.h"

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Strips spaces and tabs at both ends. Blank text returns early, since there is no last character
// to measure to; "  ab " has first 2 and last 3, so two characters are taken.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A missing check gives an empty text, which keeps "not checked" apart from "fail".
std::string Verdict(const JobCheck* check) {
    if (check == nullptr) return std::string();
    return check->passes ? "pass" : "fail";
}

std::string Decimal(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// An absent value shows as "-", so that it cannot be read as a measured zero.
std::string Optional(const std::optional<double>& value, int decimals) {
    return value ? Decimal(*value, decimals) : std::string("-");
}

// The title goes into the HTML unescaped and so must be a plain literal; the date comes from the
// data and is escaped.
void CheckTable(std::string& html, const char* title, const JobCheck& check) {
    html += "<h2>" + std::string(title) + "</h2>\n<p>" + HtmlEscape(check.date) + ", " +
            (check.passes ? "passes" : "fails") + "; tolerance " + Decimal(check.readingTolerance, 3) + " (gauge), " +
            Decimal(check.currentTolerance, 3) + " mA</p>\n";
    html +=
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr><th>Target</th><th>Reading error</th>"
        "<th>Current error [mA]</th><th>Verdict</th></tr>\n";
    for (const JobPoint& p : check.points)
        html += "<tr><td>" + Decimal(p.target, 3) + "</td><td>" + Optional(p.readingError, 3) + "</td><td>" +
                Optional(p.currentError, 4) + "</td><td>" + (p.passes ? "pass" : "fail") + "</td></tr>\n";
    html += "</table>\n";
}

}  // namespace

// There is no default case, so a compiler that warns about unhandled enum values can point out a
// newly added state.
std::string DueMark(const UnitDue& unit) {
    switch (unit.state) {
        case DueState::Overdue:
            return "OVERDUE";
        case DueState::DueSoon:
            return "due soon";
        case DueState::DueNow:
            return "due now";
        case DueState::InDate:
            break;
    }
    return std::string();
}

bool UnitMatches(const UnitDue& unit, const std::string& filter) {
    const std::string wanted = Lower(Trimmed(filter));
    if (wanted.empty()) return true;
    // The three fields are searched one by one, so a filter cannot match across two of them:
    // "pt-1" finds the type "PT-100", but a type and a serial number typed together find nothing.
    for (const std::string* field : {&unit.serial, &unit.type, &unit.tag})
        if (Lower(*field).find(wanted) != std::string::npos) return true;
    return false;
}

// Rows keep the order of the jobs, so the index of a row is also the index of its job.
std::vector<HistoryJobRow> JobRows(const std::vector<CalibrationJob>& jobs) {
    std::vector<HistoryJobRow> rows;
    for (const CalibrationJob& job : jobs) {
        HistoryJobRow row;
        row.id = job.id;
        // Keeps the date of an ISO 8601 time: "2027-01-04T10:02:00Z" becomes "2027-01-04". A
        // shorter or empty text is taken as it is.
        row.opened = job.opened.substr(0, 10);
        row.user = job.user;
        row.station = job.station;
        row.state = JobStateName(job.state);
        row.asFound = Verdict(job.asFound ? &*job.asFound : nullptr);
        row.asLeft = Verdict(job.LeftWith());
        if (!job.records.empty()) row.certificate = job.records.back().certificate;
        row.revision = job.Revision();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Gathers the drift values of all steps into one line per target, then sorts the lines and lays a
// symmetric axis around them.
DriftChart ComputeDriftChart(const std::vector<DriftStep>& steps, bool current) {
    DriftChart chart;
    chart.current = current;
    // Holds indexes, not pointers, because chart.lines may move its elements as it grows.
    std::map<double, std::size_t> lineOf;  // target -> line
    // Both start at zero, so the zero line counts as part of the range even when all drifts have
    // the same sign.
    double low = 0.0, high = 0.0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        chart.columns.push_back(steps[i].date);
        std::map<double, bool> seen;  // a target checked twice in a job: its first point
        for (const PointDrift& p : steps[i].points) {
            const ErrorDrift& e = current ? p.current : p.reading;
            // Taken before the skip below, so a point without a drift, as when there is nothing
            // earlier to compare with, still counts towards the band.
            chart.tolerance = std::max(chart.tolerance, e.tolerance);
            // A point without a drift does not mark its target as seen, so a later point of the
            // same target in this step can still supply the value.
            if (!e.drift || seen[p.target]) continue;
            seen[p.target] = true;
            auto [at, added] = lineOf.emplace(p.target, chart.lines.size());
            if (added) chart.lines.push_back(DriftLine{p.target, {}, {}});
            DriftLine& line = chart.lines[at->second];
            line.step.push_back(static_cast<int>(i));
            line.drift.push_back(*e.drift);
            low = std::min(low, *e.drift);
            high = std::max(high, *e.drift);
        }
    }
    // Sorting makes the indexes in lineOf stale, so it has to wait until the last point is placed.
    std::sort(chart.lines.begin(), chart.lines.end(),
              [](const DriftLine& a, const DriftLine& b) { return a.target < b.target; });
    // The band is always in view, with a little room around it.
    const double reach = std::max({std::fabs(low) * 1.1, std::fabs(high) * 1.1, chart.tolerance * 1.2, 1e-3});
    // With drifts from -0.2 to 0.5 and a tolerance of 0.5 the reach is the largest of 0.22, 0.55,
    // 0.6 and 0.001, so 0.6. The last term keeps the axis from collapsing when drifts and
    // tolerance are all zero.
    const int decimals = current ? 3 : 2;
    chart.ticks = NiceTicks(-reach, reach, 9, decimals);
    // The axis ends on the outer ticks; without ticks it keeps the default of -1 to 1.
    if (!chart.ticks.empty()) {
        chart.low = chart.ticks.front().value;
        chart.high = chart.ticks.back().value;
    }
    return chart;
}

std::string DueStatusText(const UnitDue& unit) {
    switch (unit.state) {
        case DueState::DueNow:
            return "Due now: no passing calibration in the history";
        case DueState::Overdue:
            return "OVERDUE since " + unit.dueDate;
        case DueState::DueSoon:
            return "Due " + unit.dueDate + " (within " + std::to_string(DUE_SOON_DAYS) + " days)";
        case DueState::InDate:
            break;
    }
    return "Due " + unit.dueDate;
}

// The remainders bound the digits, so the text takes at most ten characters and the terminator,
// whatever the fields hold.
std::string IsoDate(CalDate day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(day.year) % 10000u,
                  static_cast<unsigned>(day.month) % 100u, static_cast<unsigned>(day.day) % 100u);
    return text;
}

std::string StatusWithDue(const std::string& result, const std::string& due) {
    if (due.empty()) return result;
    if (result.empty()) return due;
    return result + "   |   " + due;
}

// Forms the unit's jobs from its own events, then works out its due state with the type settings
// added.
bool DueOfUnit(HistoryStore& store, const std::string& serial, const std::string& type, const std::string& today,
               std::optional<UnitDue>& due, std::string* message) {
    due.reset();
    long long day = 0;
    // No serial number or no valid date means there is nothing to ask: that is success with an
    // empty `due`, not a failure of the store.
    if (serial.empty() || !DayOfDate(today, &day)) return true;
    std::vector<StoredEvent> events, typeSettings;
    if (!store.EventsOfUnit(serial, events) || !store.EventsOfKind("type-set", typeSettings)) {
        if (message != nullptr) *message = store.Message();
        return false;
    }
    // Serial numbers may repeat between types, so events naming another type go; events that name
    // no type are kept.
    std::erase_if(events, [&](const StoredEvent& e) { return !e.unitType.empty() && e.unitType != type; });
    const std::vector<CalibrationJob> jobs = FormJobs(events);
    // Added after FormJobs has run, so that jobs are formed from the unit's own events alone.
    events.insert(events.end(), typeSettings.begin(), typeSettings.end());
    // A unit without a type is accepted too. If several fit, the last one stays in `due`.
    for (UnitDue& u : UnitsOfJobs(jobs, events, day))
        if (u.serial == serial && (u.type == type || u.type.empty())) due = std::move(u);
    return true;
}

// Today's date does not enter the page: it is built from the job and the unit passed in, and
// without a unit the tag is left out and the default interval is used.
std::string JobRecordHtml(const CalibrationJob& job, const std::optional<UnitDue>& unit) {
    // The last record is the latest revision; the pointer leads into `job` and is null when
    // nothing was issued.
    const JobRecord* record = job.records.empty() ? nullptr : &job.records.back();
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Calibration record</title></head><body>\n";
    html += "<h1>Calibration record</h1>\n<table cellpadding=\"2\">\n";
    // Values are escaped here, so callers pass plain text; labels are literals.
    const auto row = [&](const char* label, const std::string& value) {
        html += "<tr><td>" + std::string(label) + "</td><td>" + HtmlEscape(value) + "</td></tr>\n";
    };
    row("Certificate", record != nullptr ? record->certificate : std::string("none (no record issued)"));
    if (record != nullptr) {
        std::string revision = std::to_string(record->revision);
        if (record->corrects > 0) revision += " (corrects revision " + std::to_string(record->corrects) + ")";
        row("Revision", revision);
        row("Issued", record->time);
    }
    row("Job", job.id + " (" + JobStateName(job.state) + ")");
    row("Unit", job.type + ", serial no. " + job.serial);
    if (unit && !unit->tag.empty()) row("Tag", unit->tag);
    row("Technician", job.user);
    row("Station", job.station);
    row("Opened", job.opened);
    row("Writes", std::to_string(job.writes) + ", " + std::to_string(job.writesVerified) + " verified by read-back");
    const std::vector<std::string> references = job.References();
    std::string named;
    for (const std::string& r : references) named += (named.empty() ? "" : ", ") + r;
    row("Reference standards", named.empty() ? std::string("none named") : named);
    // The next date as this job left it: a later job does not change its record.
    const int interval = unit ? unit->intervalDays : DEFAULT_INTERVAL_DAYS;
    const std::string next = NextDueDate(job, interval);
    row("Calibration interval", std::to_string(interval) + " days");
    row("Next calibration", next.empty() ? std::string("due now (not left with a passing check)") : next);
    html += "</table>\n";
    if (job.asFound) CheckTable(html, "As found", *job.asFound);
    if (job.asLeft) CheckTable(html, "As left", *job.asLeft);
    if (!job.asFound && !job.asLeft) html += "<p>No measured check in this job.</p>\n";
    html += "</body></html>\n";
    return html;
}

// Reading waits for Reload, which opens the store and so has to come before rows are chosen.
HistoryBrowser::HistoryBrowser(std::string logFolder, std::string today)
    : m_folder(std::move(logFolder)), m_today(std::move(today)), m_store(HistoryOptionsHere()) {}

// Empties what is shown, so that old units do not stand beside the message, and returns false for
// callers to pass on.
bool HistoryBrowser::Fail(const std::string& why) {
    m_message = std::string(HISTORY_STORE_UNAVAILABLE) + "\n" + why;
    m_units.clear();
    m_rows.clear();
    // With -1 SelectRow returns before it asks the store, so a Fail that came from SelectRow does
    // not come round again.
    SelectRow(-1);
    m_standards.clear();
    m_registerMessage.clear();
    SelectStandard(-1, std::string());
    return false;
}

bool HistoryBrowser::Reload() {
    m_message.clear();
    m_note.clear();
    if (!m_store.IsOpen() && !m_store.Open(HistoryStorePath(m_folder))) return Fail(m_store.Message());
    std::string behind;
    // Falling behind the log is not fatal: the store's units are still shown, with the note.
    if (!CatchUpFromLog(m_store, m_folder, nullptr, &behind))
        m_note = "The newest events are in the session log only: " + behind;
    HistoryQueries queries(m_store);
    if (!queries.Units(m_today, m_units)) return Fail(queries.Message());
    // The plant's units win over those just read, but the station's store must still answer for
    // Reload to succeed.
    if (m_plant) m_units = m_plant->units;
    // Setting the same filter again rebuilds the rows from the new units and drops the old choice.
    SetFilter(m_filter);
    ReadRegister();
    return true;
}

void HistoryBrowser::StartPlant(PlantTimeouts timeouts) {
    // Drops an earlier reader, so that its answer cannot be taken for the new one. The rows stay
    // as they are until the next Reload, although SelectRow asks the station's store from here on.
    m_reader.reset();
    // Until the server answers again, this station's own is what can be vouched for.
    m_plant.reset();
    HistoryServerSetting setting;
    std::string error;
    long long day = 0;
    if (ReadHistoryServerSetting(m_folder, setting, &error) == SettingOutcome::Refused) {
        // Without a reader PollPlant returns false, so this reason stays as the source text.
        m_source = std::string(HISTORY_OF_STATION) + ": " + error;
    } else if (!setting.set) {
        m_source = std::string(HISTORY_OF_STATION) + ": no history server is set";
    } else if (!DayOfDate(m_today, &day)) {
        m_source = std::string(HISTORY_OF_STATION) + ": \"" + m_today + "\" is no date";
    } else {
        m_serverName = setting.name;
        m_source = std::string(HISTORY_OF_STATION) + " while the plant's is read from the history server " +
                   setting.name + " ...";
        m_reader = std::make_unique<PlantHistoryReader>(setting.conninfo, day, timeouts);
    }
}

// Takes a finished answer once. A failed read also returns true, because the source text has
// changed even though the units have not.
bool HistoryBrowser::PollPlant() {
    if (m_reader == nullptr || !m_reader->Done()) return false;
    if (m_reader->Ok()) {
        m_plant = m_reader->History();
        m_source = "The plant's history on the history server " + m_serverName + ", with each job's station";
        m_units = m_plant->units;
        SetFilter(m_filter);
    } else {
        m_source = std::string(HISTORY_OF_STATION) + ": " + m_reader->Message();
    }
    // Released after its history or message has been taken; the next poll then returns false.
    m_reader.reset();
    return true;
}

void HistoryBrowser::ReadRegister() {
    m_registerMessage.clear();
    std::string error;
    // A failure goes to its own message and not to m_message, so Failed() stays false and the
    // units remain usable.
    if (!ReadReferenceRegister(m_store, m_standards, &error))
        m_registerMessage = std::string(REGISTER_UNAVAILABLE) + " " + error;
    // The old index belongs to the list just replaced.
    SelectStandard(-1, std::string());
}

std::string HistoryBrowser::StandardText(int index) const {
    if (index < 0 || index >= static_cast<int>(m_standards.size())) return std::string();
    return ReferenceLine(m_standards[static_cast<std::size_t>(index)], m_today);
}

std::string HistoryBrowser::StandardMark(int index) const {
    if (index < 0 || index >= static_cast<int>(m_standards.size())) return std::string();
    return ReferenceMark(m_standards[static_cast<std::size_t>(index)], m_today);
}

bool HistoryBrowser::SelectStandard(int index, const std::string& since) {
    m_standard = -1;
    m_standardChecks.clear();
    m_checksMessage.clear();
    if (index < 0 || index >= static_cast<int>(m_standards.size())) return true;
    // Set before the date is checked: after a bad date the standard stays chosen, with no checks
    // and a message.
    m_standard = index;
    const std::string from = Trimmed(since);
    if (!from.empty() && !IsCalendarDate(from)) {
        m_checksMessage = "From needs a date as YYYY-MM-DD, not '" + from + "'";
        return false;
    }
    const std::string& id = m_standards[static_cast<std::size_t>(index)].id;
    std::string error;
    if (!ReferenceCheckRows(m_store, id, from, m_standardChecks, &error)) {
        m_checksMessage = "The checks taken with " + id + " cannot be shown: " + error;
        return false;
    }
    return true;
}

// The pointer leads into m_standards and lasts until the register is read again.
const ReferenceStandard* HistoryBrowser::SelectedStandard() const {
    return m_standard < 0 ? nullptr : &m_standards[static_cast<std::size_t>(m_standard)];
}

const std::string& HistoryBrowser::ReferenceMessage() const {
    return m_registerMessage.empty() ? m_checksMessage : m_registerMessage;
}

void HistoryBrowser::SetFilter(const std::string& filter) {
    // Reload and PollPlant pass m_filter itself, which is harmless, as assigning a string to
    // itself leaves it unchanged.
    m_filter = filter;
    m_rows.clear();
    for (const UnitDue& u : m_units)
        if (UnitMatches(u, filter)) m_rows.push_back(u);
    SelectRow(-1);
}

bool HistoryBrowser::SelectRow(int row) {
    m_selected.reset();
    m_jobs.clear();
    m_jobRows.clear();
    m_drift.clear();
    // A row out of range counts as choosing none, which succeeds with everything cleared.
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return true;
    // A copy, so the choice does not depend on m_rows staying in place.
    m_selected = m_rows[static_cast<std::size_t>(row)];
    if (m_plant) {
        for (const CalibrationJob& j : m_plant->jobs)
            if (j.serial == m_selected->serial) m_jobs.push_back(j);
        // Several stations' jobs: oldest first, as the station's store gives its own.
        std::stable_sort(m_jobs.begin(), m_jobs.end(),
                         [](const CalibrationJob& a, const CalibrationJob& b) { return a.opened < b.opened; });
    } else {
        // If the store cannot answer, Fail clears the units and rows as well, not just this
        // choice.
        HistoryQueries queries(m_store);
        if (!queries.UnitJobs(m_selected->serial, m_jobs)) return Fail(queries.Message());
    }
    // Another type with the same serial number is another unit.
    std::erase_if(m_jobs, [&](const CalibrationJob& j) { return j.type != m_selected->type; });
    // Rows and drift are derived after the other types are removed, so both match m_jobs, and
    // drift does not compare jobs of different units.
    m_jobRows = JobRows(m_jobs);
    m_drift = DriftOfJobs(m_jobs);
    return true;
}

const UnitDue* HistoryBrowser::Selected() const { return m_selected ? &*m_selected : nullptr; }

JobDocument HistoryBrowser::DocumentOfJob(int index) {
    JobDocument document;
    if (index < 0 || index >= static_cast<int>(m_jobs.size())) return document;
    CalRecordInfo info;
    std::string why;
    // Looked up by job id in the station's store, even while the plant's jobs are shown; any
    // result but Ok falls through to the summary, with the reason as its note.
    if (ClosedJobRecord(m_store, m_jobs[static_cast<std::size_t>(index)].id, info, &why) == ClosedJobRecordResult::Ok) {
        document.issued = std::move(info);
        return document;
    }
    document.summaryHtml = RecordOfJob(index);
    document.note = why;
    document.summaryTime = m_jobs[static_cast<std::size_t>(index)].last;
    return document;
}

std::string HistoryBrowser::RecordOfJob(int index) const {
    if (index < 0 || index >= static_cast<int>(m_jobs.size())) return std::string();
    return JobRecordHtml(m_jobs[static_cast<std::size_t>(index)], m_selected);
}
