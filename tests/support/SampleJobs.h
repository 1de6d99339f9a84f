/*
 * Builds session-log events from a few arguments and appends them to a real SessionLog in the
 * caller's folder, so that code reading the log meets entries made by the production event
 * builders. The unit helpers start from one common event, add the details of their kind and pass
 * it to Append with the caller's time; the register helpers take their events from
 * ReferenceRegister. Each helper returns what the log's Append returned, so a test can assert on
 * every step.
 */
#pragma once
// A unit's calibration as the session log keeps it, for the history's tests:
// reads, checks with their points' errors and the reference standards they
// were taken with, writes, records issued, the units' settings and the
// register's standards, each logged at a chosen moment.

#include <ctime>
#include <string>
#include <vector>

#include "files/CalendarDays.h"
#include "files/ReferenceRegister.h"
#include "files/SessionLog.h"
#include "model/record/SessionEvent.h"

// 2027-01-04 10:00:00 UTC
inline constexpr std::time_t JOB_DAY = 1799056800;
inline constexpr std::time_t HOUR = 3600;
inline constexpr std::time_t DAY = 24 * HOUR;

// One point of a check: its target and its reading and current errors.
struct SamplePoint {
    double target;
    double readingError;
    double currentError;
};

class JobLog {
public:
    // A test that needs the entries to count as this computer's own passes its station name, as
    // the check dialog's test does with ThisWorkstation().
    explicit JobLog(const std::string& folder, std::string station = "BENCH-3") : m_log(folder) {
        m_by = {"anna", std::move(station)};
    }

    SessionEvent Event(SessionEventKind kind, const std::string& serial, const std::string& type = "G100") const {
        SessionEvent e;
        e.kind = kind;
        e.port = "COM1";
        e.unit = {type, "Vornel 1.0.7", serial};
        e.by = m_by;
        return e;
    }
    bool Append(const SessionEvent& e, std::time_t when) { return m_log.Append(e, when); }
    std::int64_t LastSeq() const { return m_log.LastSeq(); }
    const SessionLog& Log() const { return m_log; }

    bool Read(const std::string& serial, std::time_t when) {
        return Append(Event(SessionEventKind::Read, serial), when);
    }
    bool Write(const std::string& serial, std::time_t when) {
        return Append(Event(SessionEventKind::Written, serial).Text("verified", "equal"), when);
    }
    // The kind chooses the stage of the check. Only the reading error decides a point, limits
    // included: at tolerance 0.5, errors of 0.5 and -0.5 pass and 0.6 fails. One failing point
    // fails the check, and an empty list of points passes. The current error is logged but not
    // judged.
    bool Check(SessionEventKind kind, const std::string& serial, std::time_t when,
               const std::vector<SamplePoint>& points, double tolerance = 0.5,
               const std::vector<ReferenceUse>& references = {}) {
        std::vector<std::vector<SessionDetail>> groups;
        bool pass = true;
        for (const SamplePoint& p : points) {
            const bool ok = p.readingError <= tolerance && p.readingError >= -tolerance;
            pass = pass && ok;
            groups.push_back({DecimalDetail("target", p.target), DecimalDetail("reading_error", p.readingError),
                              DecimalDetail("current_error", p.currentError), FlagDetail("pass", ok)});
        }
        // Local time as UTC: the date is what the history takes from it.
        const std::string takenAt = DateOfDay(when / DAY) + " 12:00:00 +00:00";
        SessionEvent e = Event(kind, serial);
        std::vector<std::vector<SessionDetail>> used;
        for (const ReferenceUse& r : references) {
            used.push_back({TextDetail("id", r.id), TextDetail("kind", r.kind), TextDetail("serial", r.serial),
                            TextDetail("certificate", r.certificate), TextDetail("due", r.due),
                            TextDetail("uncertainty", r.uncertainty)});
            // The flag is written only for an overdue standard, so its absence means in date.
            if (r.overdue) used.back().push_back(FlagDetail("overdue", true));
        }
        // A check taken without standards carries no references member at all, not an empty one.
        if (!used.empty()) e.Groups("references", used);
        e.Text("verdict", pass ? "pass" : "fail")
            .Text("taken_at", takenAt)
            .Group("conditions",
                   {DecimalDetail("reading_tolerance", tolerance), DecimalDetail("current_tolerance", 0.05)})
            .Groups("points", groups);
        return Append(e, when);
    }
    // An empty job and a corrects of 0 mean none, and are left out of the event.
    bool Record(const std::string& serial, std::time_t when, const std::string& certificate, int revision = 1,
                const std::string& job = "", int corrects = 0) {
        SessionEvent e = Event(SessionEventKind::RecordIssued, serial);
        e.Text("certificate", certificate).Number("revision", revision);
        if (!job.empty()) e.Text("job", job);
        if (corrects > 0) e.Number("corrects", corrects);
        return Append(e, when);
    }

    // Not built on Event(), since a standard belongs to no unit or port; its remaining fields keep
    // their defaults.
    bool Standard(const std::string& id, const std::string& kind, const std::string& certificate,
                  const std::string& due, std::time_t when) {
        ReferenceStandard standard;
        standard.id = id;
        standard.kind = kind;
        standard.certificate = certificate;
        standard.due = due;
        return Append(ReferenceAddedEvent(standard, m_by), when);
    }
    bool Retire(const std::string& id, std::time_t when) {
        return Append(ReferenceRetiredEvent(id, "dropped", m_by), when);
    }

private:
    SessionLog m_log;
    Workstation m_by;
};
