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

void HistoryFeed::Follow(const std::string& line) {
    if (m_unavailable) return;
    if (!m_opened) {
        m_opened = true;
        if (!m_store.Open(HistoryStorePath(m_folder))) {
            // Locked for a while or a full disk may pass: opened again at the next event.
            const StoreFault fault = m_store.Fault();
            m_opened = false;
            m_unavailable = fault != StoreFault::Busy && fault != StoreFault::Full;
            m_behind = true;
            Report(m_store.Message());
            return;
        }
        // A new store takes the whole log, this event included.
        m_behind = true;
    }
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
