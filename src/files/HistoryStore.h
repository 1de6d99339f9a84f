#pragma once
// The calibration history: every event of the session log, kept in one SQLite
// file beside it (history.db) so that a unit's past can be asked for at once.
// The log stays the source of truth: the store is fed the same events after
// the log has them, and whatever it lacks (a store that failed, events of
// another program) it takes from the log later (files/HistoryImport.h).
//
// An event is keyed by its station and its sequence number in that station's
// log, so that adding it again changes nothing. The file is opened in WAL mode
// with a busy timeout: the window and vornel-cli write to it at once, each
// change in one transaction (a power cut leaves none half made). Its schema
// carries a version; an older one is brought up to date, a newer one (a later
// program's) is refused and left as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/SessionLog.h"

struct sqlite3;
struct sqlite3_stmt;

enum class StoreFault {
    None,
    NotADatabase,  // not an SQLite file, or damaged (truncated, overwritten)
    Foreign,       // an SQLite file, but not a calibration history
    Newer,         // written by a later version of this program
    Busy,          // locked by another program for longer than the busy timeout
    ReadOnly,      // cannot be written where it is
    Full,          // the disk (or the file size allowed) is full
    Failed,        // anything else
};

// One stored event.
struct StoredEvent {
    std::string station;
    std::int64_t seq = 0;
    std::string time;
    std::string kind;
    std::string port;
    std::string unitType;
    std::string unitSerial;
    std::string unitFirmware;
    std::string user;
    std::string json;  // the log's line, without its line end

    bool operator==(const StoredEvent&) const = default;
};

// What a unit's calibration jobs leave for its due date (files/HistoryQueries.h).
struct UnitJobSummary {
    std::string serial;
    std::string type;
    std::string lastJob;
    std::string lastDate;
    std::string lastVerdict;
    std::string leftPassingDate;  // of its last job left with a passing check; "" when none
    bool asFoundFailed = false;   // of its last job

    bool operator==(const UnitJobSummary&) const = default;
};

// A unit whose job summary is to be made again, and how often it was marked.
struct StaleUnit {
    std::string serial;
    std::int64_t mark = 0;
};

struct HistoryStoreOptions {
    int busyTimeoutMs = 1000;  // how long a write waits for another writer
    // The station of an event whose line names none (a log written before
    // events named their station).
    std::string localStation;
};

class HistoryStore {
public:
    explicit HistoryStore(HistoryStoreOptions options = {});
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Opens the store at `path`, making it when missing and bringing an older
    // schema up to date. False with Fault() and Message() otherwise; a file
    // that is not ours, or is newer, is never changed.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const std::string& Path() const { return m_path; }
    const HistoryStoreOptions& Options() const { return m_options; }

    StoreFault Fault() const { return m_fault; }
    // What went wrong last, naming the file: "the calibration history ... : ...".
    const std::string& Message() const { return m_message; }

    // The schema version of the open store.
    int SchemaVersion() const;
    // Adds the events (each a line of the log taken apart), those already
    // there left as they are, and records that the log is in the store up to
    // `through` (when greater than today's mark), all in one transaction.
    // `added` gets how many were new.
    bool Add(const std::vector<SessionLogEntry>& entries, std::int64_t through, int* added = nullptr);
    // One event just appended to the log as number `seq`: added, and the mark
    // moved on when it follows the mark.
    bool AddFollowing(const SessionLogEntry& entry);
    // Every log line up to this sequence number is in the store.
    bool ImportedThrough(std::int64_t* seq);
    // Removes every event and the mark, in the transaction of a rebuild
    // (BeginRebuild ... Add ... CommitRebuild); RollBack undoes it.
    bool BeginRebuild();
    bool CommitRebuild();
    void RollBack();

    // The events of the unit with serial number `serial`, oldest first.
    bool EventsOfUnit(const std::string& serial, std::vector<StoredEvent>& events);
    // Every event, by station and number.
    bool AllEvents(std::vector<StoredEvent>& events);
    // The open database, for the readers of the tables built from the events
    // (files/ReferenceStore.h); null when closed.
    sqlite3* Database() const { return m_db; }
    // The events calibration jobs and units are made of (all but
    // identifications, files loaded and link faults), by station and number.
    bool JobEvents(std::vector<StoredEvent>& events);
    // The events of `kind`, by station and number.
    bool EventsOfKind(const std::string& kind, std::vector<StoredEvent>& events);
    // The units whose job summaries are stale (events added since), each with
    // its mark: a count that every new event of the unit moves on.
    bool StaleUnits(std::vector<StaleUnit>& units);
    // Replaces the job summaries of `units` with `rows` and marks them fresh,
    // in one transaction; a unit whose mark moved on since stays stale.
    bool ReplaceUnitSummaries(const std::vector<StaleUnit>& units, const std::vector<UnitJobSummary>& rows);
    // Every unit's job summary, by serial number and type.
    bool UnitSummaries(std::vector<UnitJobSummary>& rows);
    // The event `seq` of `station`, if the store has it.
    bool EventAt(const std::string& station, std::int64_t seq, std::optional<StoredEvent>& event);

private:
    bool Fail(int code, const std::string& what);
    bool Exec(const char* sql);
    bool Prepare(const char* sql, sqlite3_stmt** statement);
    bool InsertEach(const std::vector<SessionLogEntry>& entries, int* added);
    bool MoveMark(std::int64_t through, bool onlyFollowing);
    bool Query(const char* sql, const std::string* text, std::vector<StoredEvent>& events,
               const std::int64_t* number = nullptr);

    HistoryStoreOptions m_options;
    std::string m_path;
    sqlite3* m_db = nullptr;
    StoreFault m_fault = StoreFault::None;
    std::string m_message;
};

// <folder>/history.db: the store beside the session log in `folder`.
std::string HistoryStorePath(const std::string& logFolder);

// The station an entry is keyed by: its line's "station", else `localStation`.
std::string StationOfEntry(const SessionLogEntry& entry, const std::string& localStation);

// The entry as the store keeps it.
StoredEvent StoredEventOf(const SessionLogEntry& entry, const std::string& localStation);
