#include "session/HistoryFeed.h"

#include <utility>

#include "files/HistoryImport.h"
#include "files/HistoryQueries.h"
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
        m_unavailable = fault != StoreFault::Busy && fault != StoreFault::Full;
        m_behind = true;
        Report(m_store.Message());
        return false;
    }
    // A new store takes the whole log.
    m_behind = true;
    return true;
}

bool HistoryFeed::OpenJob(const std::string& station, const UnitIdentity& unit, std::optional<CalibrationJob>& job) {
    job.reset();
    if (unit.serial.empty()) return true;
    // Events that name no station are this computer's.
    const std::string& local = m_store.Options().localStation;
    const std::string& here = station.empty() ? local : station;
    // Other programs may have logged since: the store takes their events first.
    if (Opened() && CatchUp()) {
        HistoryQueries queries(m_store);
        if (queries.OpenJob(here, unit.serial, unit.type, job)) return true;
        Report(queries.Message());
    }
    // The log has every event the store would have.
    std::vector<SessionLogEntry> entries;
    int skipped = 0;
    std::string error;
    if (ReadSessionLog(m_folder, entries, &skipped, &error) == SessionLogRead::Failed) return false;
    std::vector<StoredEvent> events;
    for (const SessionLogEntry& entry : entries)
        if (entry.unit.serial == unit.serial) events.push_back(StoredEventOf(entry, local));
    for (CalibrationJob& j : FormJobs(events))
        if (j.station == here && j.type == unit.type && j.state == JobState::Open) job = std::move(j);
    return true;
}

void HistoryFeed::Follow(const std::string& line) {
    // A store opened now takes the whole log, this event included.
    if (!Opened()) return;
    if (m_behind) {
        CatchUp();
        return;
    }
    SessionLogEntry entry;
    if (!ParseSessionLogLine(line, entry)) return;
    if (!m_store.AddFollowing(entry)) {
        m_behind = true;
        Report(m_store.Message());
    }
}
