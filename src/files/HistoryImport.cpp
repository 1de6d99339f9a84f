/*
 * Brings the calibration history level with the session log, by adding what the store lacks or by
 * making the whole store again. Both ways read the events they need into memory before they change
 * the store, so an unreadable log leaves it as it was. The events and the log number they reach
 * then go to the store in one Add. Failures are written through `error` unchecked, so it must not
 * be null; `counts` and `setAside` may be.
 */
#include "files/HistoryImport.h"

#include <algorithm>
#include <vector>

#include "files/LogFile.h"
#include "files/SessionLog.h"

namespace {

// The log's events after `after`, and its last number.
bool ReadLogAfter(const std::string& logFolder, std::int64_t after, std::vector<SessionLogEntry>& entries,
                  HistoryImportCounts& counts, std::string* error) {
    std::string readError;
    if (ReadSessionLogAfter(logFolder, after, entries, &counts.skipped, &readError) == SessionLogRead::Failed) {
        *error = "cannot read the session log: " + readError;
        return false;
    }
    // Counts up from the `through` the caller set: from 40, entries 41 and 42 give 42, and no
    // entries leave 40.
    for (const SessionLogEntry& entry : entries) counts.through = std::max(counts.through, entry.seq);
    return true;
}

// Moves the damaged store's files out of the way under one free suffix.
bool SetAside(const std::string& path, std::string* setAside, std::string* error) {
    // Tries ".damaged", then ".damaged-2" up to ".damaged-999". Any answer but Missing counts as
    // taken, so an earlier damaged store is not overwritten.
    for (int n = 1; n < 1000; ++n) {
        const std::string suffix = n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
        std::uint64_t size = 0;
        if (LogFileAt(path + suffix, &size) != LogFileState::Missing) continue;
        if (!MoveLogFile(path, path + suffix)) {
            *error = "cannot set the damaged calibration history " + path + " aside as " + path + suffix;
            return false;
        }
        // Its journal goes with it: replayed into a new file it would spoil that.
        MoveLogFile(path + "-wal", path + suffix + "-wal");
        MoveLogFile(path + "-shm", path + suffix + "-shm");
        if (setAside != nullptr) *setAside = path + suffix;
        return true;
    }
    *error = "cannot set the damaged calibration history " + path + " aside: too many set aside already";
    return false;
}

}  // namespace

bool CatchUpFromLog(HistoryStore& store, const std::string& logFolder, HistoryImportCounts* counts,
                    std::string* error) {
    HistoryImportCounts own;
    HistoryImportCounts& c = counts != nullptr ? *counts : own;
    c = {};
    std::int64_t through = 0;
    if (!store.ImportedThrough(&through)) {
        *error = store.Message();
        return false;
    }
    std::int64_t last = 0;
    std::string readError;
    if (!LastSessionLogSeq(logFolder, &last, &readError)) {
        *error = "cannot read the session log: " + readError;
        return false;
    }
    c.through = through;
    // With nothing after the mark, `added` and `skipped` stay 0 and `through` is the store's own
    // mark.
    if (last <= through) return true;
    std::vector<SessionLogEntry> entries;
    if (!ReadLogAfter(logFolder, through, entries, c, error)) return false;
    if (!store.Add(entries, c.through, &c.added)) {
        *error = store.Message();
        return false;
    }
    return true;
}

bool RebuildFromLog(const std::string& logFolder, const HistoryStoreOptions& options, HistoryImportCounts* counts,
                    std::string* error, std::string* setAside) {
    HistoryImportCounts own;
    HistoryImportCounts& c = counts != nullptr ? *counts : own;
    c = {};
    const std::string path = HistoryStorePath(logFolder);
    std::vector<SessionLogEntry> entries;
    if (!ReadLogAfter(logFolder, 0, entries, c, error)) return false;
    HistoryStore store(options);
    // A damaged file may open and fail only when its pages are read: either
    // way it is set aside once and a new store made.
    for (bool setAlready = false;; setAlready = true) {
        if (store.Open(path) && store.BeginRebuild()) break;
        // Faults other than NotADatabase end here with the file left in place, as does a new store
        // that is refused in its turn.
        if (store.Fault() != StoreFault::NotADatabase || setAlready) {
            *error = store.Message();
            return false;
        }
        // Closed first, so that this store no longer holds the file when it is renamed.
        store.Close();
        if (!SetAside(path, setAside, error)) return false;
    }
    if (!store.Add(entries, c.through, &c.added) || !store.CommitRebuild()) {
        *error = store.Message();
        // Rolled back only after the message is copied, so `error` keeps the cause.
        store.RollBack();
        return false;
    }
    return true;
}
