#pragma once
// The calibration history taken from the session log: the events the store
// lacks (the first open of a new store takes the whole log; later ones only
// what the store missed), and the whole store made again from the log.

#include <cstdint>
#include <string>

#include "files/HistoryStore.h"

struct HistoryImportCounts {
    int added = 0;             // events new to the store
    int skipped = 0;           // log lines that are not events (cut short by a crash)
    std::int64_t through = 0;  // the log's last sequence number, now in the store
};

// Adds to the open `store` every event of the log in `logFolder` after the
// store's mark, in one transaction. When the store has the log's last event
// already, only the end of the log is read. False with `error`.
bool CatchUpFromLog(HistoryStore& store, const std::string& logFolder, HistoryImportCounts* counts, std::string* error);

// Makes the store at HistoryStorePath(logFolder) again from the log alone, in
// one transaction: what it holds afterwards is what a store fed every event
// would hold. A file that is not a database (damaged) is first set aside as
// history.db.damaged (history.db.damaged-2, ... when that name is taken),
// never removed; a newer store, or another program's database, is refused.
bool RebuildFromLog(const std::string& logFolder, const HistoryStoreOptions& options, HistoryImportCounts* counts,
                    std::string* error, std::string* setAside = nullptr);
