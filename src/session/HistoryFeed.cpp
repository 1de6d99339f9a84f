/*
 * Keeps a history store in step with the session log and answers queries from it, falling back to
 * the log itself when the store cannot be used. Opened() opens the store on first need, CatchUp()
 * brings in what the log holds, and Follow() adds a single event when nothing is missing. They
 * share m_behind, which is set whenever the store may lack events and makes Follow() catch up
 * instead.
 */
#include "session/HistoryFeed.h"

#include <utility>

#include "files/HistoryImport.h"
#include "files/SessionLog.h"
#include "session/Workstation.h"

HistoryStoreOptions HistoryOptionsHere() {
    HistoryStoreOptions options;
    options.localStation = ThisWorkstation().station;
    return options;
}

HistoryFeed::HistoryFeed(std::string logFolder, HistoryStoreOptions options)
    : m_folder(std::move(logFolder)), m_store(std::move(options)) {}

void HistoryFeed::Report(const std::string& problem) {
    // The latest problem is kept each time, but the callback hears only the first.
    m_problem = problem;
    if (m_reported) return;
    m_reported = true;
    if (m_report) m_report(problem + "; the session log keeps every event, and the history takes them from it later");
}

bool HistoryFeed::CatchUp() {
    std::string error;
    m_behind = !CatchUpFromLog(m_store, m_folder, nullptr, &error);
    if (m_behind) Report(error);
    return !m_behind;
}

bool HistoryFeed::Opened() {
    if (m_unavailable) return false;
    if (m_opened) return true;
    m_opened = true;
    if (!m_store.Open(HistoryStorePath(m_folder))) {
        // Locked for a while or a full disk may pass: opened again at the next event.
        const StoreFault fault = m_store.Fault();
        m_opened = false;
        // Busy and Full leave the way open for another try; after any other fault later calls
        // return false at once.
        m_unavailable = fault != StoreFault::Busy && fault != StoreFault::Full;
        m_behind = true;
        Report(m_store.Message());
        return false;
    }
    // A new store takes the whole log.
    m_behind = true;
    return true;
}

bool HistoryFeed::Events(const std::function<bool(HistoryStore&, std::vector<StoredEvent>&)>& fromStore,
                         const std::function<bool(const SessionLogEntry&)>& wanted, std::vector<StoredEvent>& events) {
    events.clear();
    // Other programs may have logged since: the store takes their events first.
    if (Opened() && CatchUp()) {
        if (fromStore(m_store, events)) return true;
        Report(m_store.Message());
    }
    // The log has every event the store would have.
    std::vector<SessionLogEntry> entries;
    int skipped = 0;
    std::string error;
    // A store query that failed may have left events behind, which would mix with those from the
    // log.
    events.clear();
    if (ReadSessionLog(m_folder, entries, &skipped, &error) == SessionLogRead::Failed) return false;
    for (const SessionLogEntry& entry : entries)
        if (wanted(entry)) events.push_back(StoredEventOf(entry, m_store.Options().localStation));
    return true;
}

bool HistoryFeed::UnitEvents(const std::string& serial, std::vector<StoredEvent>& events) {
    return Events(
        [&](HistoryStore& store, std::vector<StoredEvent>& found) { return store.EventsOfUnit(serial, found); },
        [&](const SessionLogEntry& entry) { return entry.unit.serial == serial; }, events);
}

bool HistoryFeed::EventsOfKind(const std::string& kind, std::vector<StoredEvent>& events) {
    return Events([&](HistoryStore& store, std::vector<StoredEvent>& found) { return store.EventsOfKind(kind, found); },
                  [&](const SessionLogEntry& entry) { return entry.event == kind; }, events);
}

std::string HistoryFeed::StationHere(const std::string& station) const {
    return station.empty() ? m_store.Options().localStation : station;
}

bool HistoryFeed::OpenJob(const std::string& station, const UnitIdentity& unit, std::optional<CalibrationJob>& job) {
    job.reset();
    // Without a serial number there is nothing to search by; that counts as success with no job.
    if (unit.serial.empty()) return true;
    std::vector<StoredEvent> events;
    if (!UnitEvents(unit.serial, events)) return false;
    const std::string here = StationHere(station);
    for (CalibrationJob& j : FormJobs(events))
        if (j.station == here && j.type == unit.type && j.state == JobState::Open) job = std::move(j);
    return true;
}

void HistoryFeed::Follow(const std::string& line) {
    // A store opened now takes the whole log, this event included.
    if (!Opened()) return;
    if (m_behind) {
        // Adding only this line would leave a gap before it, so the store catches up from the log
        // instead.
        CatchUp();
        return;
    }
    SessionLogEntry entry;
    if (!ParseSessionLogLine(line, entry)) return;
    if (!m_store.AddFollowing(entry)) {
        // The event was not stored, so the next one starts a catch-up that brings in both.
        m_behind = true;
        Report(m_store.Message());
    }
}
