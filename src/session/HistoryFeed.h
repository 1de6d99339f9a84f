#pragma once
// The calibration history fed from the session log: each event the log has
// just taken goes on to the store beside it. The store is opened at the first
// event (so that starting a program never waits for it), and a new store then
// takes the whole log. A store that cannot be used (damaged, another program's,
// newer, not writable) is left alone for the rest of the session; one locked
// for longer than the busy timeout or on a full disk is tried again at the next
// event, which then takes from the log all that was missed. Either way the event is in the
// log, the failure is reported once, and the work goes on.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/CalibrationJobs.h"
#include "files/HistoryStore.h"

// The store's options on this computer: a line that names no station (written
// before events named it) is this computer's (ThisWorkstation).
HistoryStoreOptions HistoryOptionsHere();

class HistoryFeed {
public:
    explicit HistoryFeed(std::string logFolder, HistoryStoreOptions options = HistoryOptionsHere());

    // Called once, at the first failure, with what went wrong.
    void SetFailureReport(std::function<void(const std::string& message)> report) { m_report = std::move(report); }

    // `line`: the line the log has just written (SessionLog::LastLine).
    void Follow(const std::string& line);

    // The open calibration job of the unit on `station`, if it has one: asked
    // of the store, or, when the store cannot answer, of the log itself. False
    // when neither can be read.
    bool OpenJob(const std::string& station, const UnitIdentity& unit, std::optional<CalibrationJob>& job);
    // The events of the unit `serial`, and those of `kind`, the same way.
    bool UnitEvents(const std::string& serial, std::vector<StoredEvent>& events);
    bool EventsOfKind(const std::string& kind, std::vector<StoredEvent>& events);
    // The station events are keyed by: `station`, or this computer's when it is "".
    std::string StationHere(const std::string& station) const;

    // The store could not be opened: nothing goes to it in this session.
    bool Unavailable() const { return m_unavailable; }
    // Events the store missed wait in the log for the next try.
    bool Behind() const { return m_behind; }
    // The last failure, "" while there has been none.
    const std::string& Problem() const { return m_problem; }
    const HistoryStore& Store() const { return m_store; }
    // The session log's folder; the store is beside it.
    const std::string& Folder() const { return m_folder; }

private:
    void Report(const std::string& problem);
    bool CatchUp();
    bool Opened();
    bool Events(const std::function<bool(HistoryStore&, std::vector<StoredEvent>&)>& fromStore,
                const std::function<bool(const SessionLogEntry&)>& wanted, std::vector<StoredEvent>& events);

    std::string m_folder;
    HistoryStore m_store;
    std::function<void(const std::string&)> m_report;
    bool m_opened = false;
    bool m_unavailable = false;
    bool m_behind = false;
    bool m_reported = false;
    std::string m_problem;
};
