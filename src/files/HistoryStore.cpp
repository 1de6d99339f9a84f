/*
 * Keeps session log events in one SQLite file, with a table of job summaries per unit beside them,
 * and reads both back. Open has to succeed first; it checks the file's schema and runs the missing
 * steps. Add and AddFollowing then put the event rows, the stale marks of their units (InsertEach)
 * and the import mark (MoveMark) into one transaction, so that the three agree. Summaries are
 * renewed in a round: StaleUnits gives the units and their marks, the caller works out the rows,
 * and ReplaceUnitSummaries stores them. SQLite errors become a fault and a message in Fail, which
 * the caller reads after a call returned false.
 */
#include "files/HistoryStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <utility>

#include "files/HistorySchema.h"
#include "files/LogFile.h"

namespace {

// A prepared statement, finalised when it goes.
class Statement {
public:
    Statement() = default;
    // Finalising a null statement does nothing, so one that was never prepared, or whose prepare
    // failed, needs no check.
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // For one prepare per object: a second would overwrite the pointer and the first statement
    // would never be finalised.
    sqlite3_stmt** Out() { return &m_statement; }
    sqlite3_stmt* Get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// The system's own error codes for a full disk (ENOSPC, EFBIG: a file size
// limit; ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL on Windows), which SQLite
// reports as a failed write.
bool DiskFull(int systemError) {
#ifdef _WIN32
    return systemError == 112 || systemError == 39;
#else
    return systemError == ENOSPC || systemError == EFBIG;
#endif
}

// Sorts an SQLite result code into the faults a user can act on. Extended codes carry the primary
// code in their low byte, so SQLITE_IOERR_WRITE (778) masked with 0xFF gives 10, SQLITE_IOERR; the
// test for the full code therefore has to come before the switch. `systemError` counts only for
// I/O errors.
StoreFault FaultOf(int code, int systemError) {
    // A write refused by the system: the file size limit or a full disk, as a
    // rule (SQLite does not always keep the system's reason).
    if (code == SQLITE_IOERR_WRITE || ((code & 0xFF) == SQLITE_IOERR && DiskFull(systemError))) return StoreFault::Full;
    switch (code & 0xFF) {
        case SQLITE_OK:
            return StoreFault::None;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return StoreFault::NotADatabase;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreFault::Busy;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return StoreFault::ReadOnly;
        case SQLITE_FULL:
            return StoreFault::Full;
        default:
            return StoreFault::Failed;
    }
}

// What a technician reads for each fault.
std::string FaultText(StoreFault fault) {
    switch (fault) {
        case StoreFault::None:
            return "";
        case StoreFault::NotADatabase:
            return "it is not a database, or it is damaged (vornel-cli history --rebuild makes it again from the "
                   "session log)";
        case StoreFault::Foreign:
            return "it is a database of another program, so it is left as it is";
        case StoreFault::Newer:
            return "it was made by a newer version of this program";
        case StoreFault::Busy:
            return "another program holds it locked";
        case StoreFault::ReadOnly:
            return "it cannot be written there";
        case StoreFault::Full:
            return "the disk is full, or refuses the write";
        case StoreFault::Failed:
            return "it cannot be used";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new fault has no text.
    return "";
}

// Copies the text out, because SQLite's pointer lasts only until the statement is stepped, reset
// or finalised. NULL reads as "". The byte count is asked for after the text, so that it is the
// length of the UTF-8 form just fetched.
std::string Column(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// SQLITE_TRANSIENT makes SQLite take its own copy at once. Callers pass temporaries, such as the
// result of StationOfEntry, that are gone before the statement is stepped. An empty string is
// bound as empty text and not as NULL, since data() is never null.
void Bind(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

std::string HistoryStorePath(const std::string& logFolder) { return logFolder + "/history.db"; }

// The result is half of an event's key, so a changed `localStation` would give an entry without a
// station a new key: read again, it would be added a second time instead of being ignored.
std::string StationOfEntry(const SessionLogEntry& entry, const std::string& localStation) {
    const std::string station = entry.line.MemberText("station");
    return station.empty() ? localStation : station;
}

// Has to fill the fields from the same sources as InsertEach binds its ten columns; change both
// together, or an event built here no longer equals the same event read back by Query.
StoredEvent StoredEventOf(const SessionLogEntry& entry, const std::string& localStation) {
    StoredEvent e;
    e.station = StationOfEntry(entry, localStation);
    e.seq = entry.seq;
    e.time = entry.time;
    e.kind = entry.event;
    e.port = entry.port;
    e.unitType = entry.unit.type;
    e.unitSerial = entry.unit.serial;
    e.unitFirmware = entry.unit.firmware;
    e.user = entry.line.MemberText("user");
    e.json = entry.text;
    return e;
}

HistoryStore::HistoryStore(HistoryStoreOptions options) : m_options(std::move(options)) {}

HistoryStore::~HistoryStore() { Close(); }

// The pointer is cleared so that IsOpen turns false and a second Close does nothing. Path, fault
// and message stay, so they can still be read after a failed Open.
void HistoryStore::Close() {
    if (m_db != nullptr) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// `what` completes "cannot be ...", as in "cannot be opened: another program holds it locked
// (database is locked)". SQLITE_OK as the code means that the caller has set m_fault itself; no
// SQLite text is added then. Call it before Close or a rollback, because the error text and the
// system's error number are those of the connection's latest failed call. Returns false so that
// callers can return it directly.
bool HistoryStore::Fail(int code, const std::string& what) {
    if (code != SQLITE_OK) m_fault = FaultOf(code, m_db != nullptr ? sqlite3_system_errno(m_db) : 0);
    m_message = "the calibration history " + m_path + " cannot be " + what + ": " + FaultText(m_fault);
    if (code != SQLITE_OK)
        m_message += std::string(" (") + (m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(code)) + ")";
    return false;
}

// Drops the result code and records no fault. It is used here for ROLLBACK, where the message of
// the first error has to stay; calls whose code matters go to sqlite3_exec directly.
bool HistoryStore::Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool HistoryStore::Prepare(const char* sql, sqlite3_stmt** statement) {
    return sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) == SQLITE_OK;
}

bool HistoryStore::Open(const std::string& path) {
    Close();
    m_path = path;
    m_fault = StoreFault::None;
    m_message.clear();
    // Its folder is the session log's, made here when the store comes first.
    std::string folderError;
    // Either separator ends the folder: "logs/history.db" has its slash at 4 and gives "logs". A
    // bare file name has none, and "/history.db" has it at 0, which is the root, so neither asks
    // for a folder to be made.
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0 && !MakeLogFolder(path.substr(0, slash), &folderError)) {
        // There is no SQLite code for this failure, so the fault is set by hand and Fail is given
        // SQLITE_OK, which leaves it in place.
        m_fault = StoreFault::ReadOnly;
        Fail(SQLITE_OK, "made");
        m_message += " (" + folderError + ")";
        return false;
    }
    // SQLite usually hands back a connection even when opening fails. Fail takes its text from
    // that connection, and Close then has to release it.
    int code = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        Fail(code, "opened");
        Close();
        return false;
    }
    // Without extended codes a refused write would arrive as plain SQLITE_IOERR, and FaultOf would
    // have only the system's error number to know a full disk by.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, m_options.busyTimeoutMs);
    // WAL: a reader never waits for a writer; FULL: a committed event survives a power cut.
    const auto fail = [&](int failed, const char* what) {
        Fail(failed, what);
        Close();
        return false;
    };
    code = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(code, "opened");

    // The version is read, and the schema made or brought up to date, in one
    // write transaction: two programs opening a new store at once make it once.
    code = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(code, "opened");
    int tables = 0;
    int version = -1;
    {
        // This block ends before the schema steps run, so both statements are finalised by then. A
        // SELECT still on its row could make SQLite refuse a step that drops a table.
        Statement count;
        code = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, count.Out(), nullptr);
        // SQLITE_ROW is success here but not SQLITE_OK, so the code is set back for the checks
        // that follow.
        if (code == SQLITE_OK && (code = sqlite3_step(count.Get())) == SQLITE_ROW) {
            tables = sqlite3_column_int(count.Get(), 0);
            code = SQLITE_OK;
        }
        // An empty database, new or of zero length, skips this and keeps version -1, which means
        // "make the schema". With tables there, -1 means that no version could be read.
        if (code == SQLITE_OK && tables > 0) {
            Statement read;
            if (sqlite3_prepare_v2(m_db, "SELECT version FROM schema_version", -1, read.Out(), nullptr) == SQLITE_OK &&
                sqlite3_step(read.Get()) == SQLITE_ROW)
                version = sqlite3_column_int(read.Get(), 0);
        }
    }
    // Closing the connection (fail) rolls back what is open.
    if (code != SQLITE_OK) return fail(code, "opened");
    // Tables without a readable schema_version are taken for another program's, and no schema step
    // is run on them.
    if (tables > 0 && version < 0) {
        Exec("ROLLBACK");
        m_fault = StoreFault::Foreign;
        return fail(SQLITE_OK, "used");
    }
    const int known = HistorySchemaVersion();
    if (version > known) {
        Exec("ROLLBACK");
        m_fault = StoreFault::Newer;
        // The lambda has closed the store by now, but m_message belongs to the object, so the two
        // version numbers can still be added to it.
        fail(SQLITE_OK, "used");
        m_message += " (history schema " + std::to_string(version) + "; this one knows up to " + std::to_string(known) +
                     "), so it is left as it is";
        return false;
    }
    // Step N starts from version N, so the version read is also the index of the first step to
    // run. With three steps known, a new store (-1) runs 0, 1 and 2, a store of version 1 runs 1
    // and 2, and one of version 3 runs none.
    for (int step = version < 0 ? 0 : version; step < known; ++step) {
        code = sqlite3_exec(m_db, HistorySchemaSteps()[static_cast<std::size_t>(step)], nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) break;
        // Step N leaves version N + 1. This is an UPDATE, so step 0 has to leave a row in
        // schema_version for it to change.
        const std::string mark = "UPDATE schema_version SET version = " + std::to_string(step + 1);
        code = sqlite3_exec(m_db, mark.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) break;
    }
    if (code == SQLITE_OK) code = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    // A failed step or COMMIT ends here, and closing the connection undoes the steps already run,
    // so the file keeps its former version.
    if (code != SQLITE_OK) return fail(code, version < 0 ? "made" : "brought up to date");
    return true;
}

// Gives 0 when the store is closed or the version cannot be read, and leaves Fault and Message as
// they were.
int HistoryStore::SchemaVersion() const {
    if (m_db == nullptr) return 0;
    Statement read;
    if (sqlite3_prepare_v2(m_db, "SELECT version FROM schema_version", -1, read.Out(), nullptr) != SQLITE_OK ||
        sqlite3_step(read.Get()) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int(read.Get(), 0);
}

// Needs an open transaction from its caller: it stops at the first error and leaves the rows
// already inserted for the caller to roll back. `added` is counted up from what it holds, so the
// caller sets it to 0 first.
bool HistoryStore::InsertEach(const std::vector<SessionLogEntry>& entries, int* added) {
    Statement insert;
    int code = sqlite3_prepare_v2(m_db,
                                  "INSERT OR IGNORE INTO events (station, seq, time, kind, port, unit_type, "
                                  "unit_serial, unit_firmware, user, json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                  -1, insert.Out(), nullptr);
    if (code != SQLITE_OK) return Fail(code, "written");
    // Each unit's job summary is made again from its events before it is next asked for.
    Statement stale;
    code = sqlite3_prepare_v2(m_db,
                              "INSERT INTO unit_jobs_stale (unit_serial) VALUES (?) "
                              "ON CONFLICT (unit_serial) DO UPDATE SET mark = mark + 1",
                              -1, stale.Out(), nullptr);
    if (code != SQLITE_OK) return Fail(code, "written");
    sqlite3_stmt* s = insert.Get();
    for (const SessionLogEntry& entry : entries) {
        Bind(s, 1, StationOfEntry(entry, m_options.localStation));
        sqlite3_bind_int64(s, 2, entry.seq);
        Bind(s, 3, entry.time);
        Bind(s, 4, entry.event);
        Bind(s, 5, entry.port);
        Bind(s, 6, entry.unit.type);
        Bind(s, 7, entry.unit.serial);
        Bind(s, 8, entry.unit.firmware);
        Bind(s, 9, entry.line.MemberText("user"));
        Bind(s, 10, entry.text);
        code = sqlite3_step(s);
        if (code != SQLITE_DONE) return Fail(code, "written");
        // 1 for a new event, 0 when OR IGNORE passed over one already there. It has to be read
        // before the stale statement runs, which sets the count anew.
        const int changes = sqlite3_changes(m_db);
        if (added != nullptr) *added += changes;
        sqlite3_reset(s);
        // An event already stored changes no summary, so importing the same lines again marks no
        // unit stale. An event without a serial number has no unit to mark.
        if (changes == 0 || entry.unit.serial.empty()) continue;
        Bind(stale.Get(), 1, entry.unit.serial);
        code = sqlite3_step(stale.Get());
        if (code != SQLITE_DONE) return Fail(code, "written");
        sqlite3_reset(stale.Get());
    }
    return true;
}

// The mark promises that no earlier line is lacking, so a single event may move it by one step
// only: from 41, event 42 moves it to 42, but from 40 it stays, since 41 may not be stored yet.
// Without `onlyFollowing` it jumps to `through`, though never back: 50 replaces 41, 30 does not.
// An UPDATE that matches no row still ends in SQLITE_DONE and counts as success.
bool HistoryStore::MoveMark(std::int64_t through, bool onlyFollowing) {
    Statement update;
    int code = sqlite3_prepare_v2(m_db,
                                  onlyFollowing ? "UPDATE log_import SET through = ?1 WHERE through = ?1 - 1"
                                                : "UPDATE log_import SET through = ?1 WHERE through < ?1",
                                  -1, update.Out(), nullptr);
    if (code == SQLITE_OK) {
        sqlite3_bind_int64(update.Get(), 1, through);
        code = sqlite3_step(update.Get());
    }
    return code == SQLITE_DONE || Fail(code, "written");
}

// The caller vouches for `through`: the lines up to it have to be in `entries` or in the store
// already, as nothing here looks for gaps. On failure `added` is 0 again, because the rows counted
// are undone.
bool HistoryStore::Add(const std::vector<SessionLogEntry>& entries, std::int64_t through, int* added) {
    if (added != nullptr) *added = 0;
    if (m_db == nullptr) return false;
    // Within a rebuild's transaction the rebuild commits.
    const bool own = sqlite3_get_autocommit(m_db) != 0;
    if (own) {
        const int code = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) return Fail(code, "written");
    }
    if (!InsertEach(entries, added) || !MoveMark(through, false)) {
        if (own) Exec("ROLLBACK");
        if (added != nullptr) *added = 0;
        return false;
    }
    if (!own) return true;
    const int committed = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (committed != SQLITE_OK) {
        // The fault is recorded first, as a ROLLBACK would replace the connection's error. A
        // COMMIT that fails, for instance on a lock, can leave the transaction open, and the next
        // BEGIN would then fail.
        Fail(committed, "written");
        RollBack();
        if (added != nullptr) *added = 0;
        return false;
    }
    return true;
}

// Returns true also when the event was there already or the mark did not move; the gap is left to
// a later import. It begins a transaction of its own, so unlike Add it cannot be used during a
// rebuild.
bool HistoryStore::AddFollowing(const SessionLogEntry& entry) {
    if (m_db == nullptr) return false;
    const int code = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return Fail(code, "written");
    if (!InsertEach({entry}, nullptr) || !MoveMark(entry.seq, true)) {
        Exec("ROLLBACK");
        return false;
    }
    const int committed = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (committed != SQLITE_OK) {
        Fail(committed, "written");
        RollBack();
        return false;
    }
    return true;
}

bool HistoryStore::ImportedThrough(std::int64_t* seq) {
    if (m_db == nullptr) return false;
    Statement read;
    int code = sqlite3_prepare_v2(m_db, "SELECT through FROM log_import", -1, read.Out(), nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(read.Get());
    // log_import has to hold a row. SQLITE_DONE means that it has none, which is reported as a
    // damaged store; `seq` is then left untouched.
    if (code != SQLITE_ROW) return Fail(code == SQLITE_DONE ? SQLITE_CORRUPT : code, "read");
    *seq = sqlite3_column_int64(read.Get(), 0);
    return true;
}

// Holds the write lock until CommitRebuild or RollBack, so other writers wait and may run into
// their busy timeout, while WAL readers go on seeing the old content. The mark's row is set to 0
// and not deleted, because MoveMark only updates and ImportedThrough needs a row to read.
bool HistoryStore::BeginRebuild() {
    if (m_db == nullptr) return false;
    int code = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_exec(m_db,
                            "DELETE FROM events; DELETE FROM unit_jobs; DELETE FROM unit_jobs_stale; "
                            "UPDATE log_import SET through = 0; DELETE FROM reference_certificates; "
                            "DELETE FROM reference_retirements; DELETE FROM check_references;",
                            nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        Fail(code, "rebuilt");
        RollBack();
        return false;
    }
    return true;
}

bool HistoryStore::CommitRebuild() {
    const int code = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        Fail(code, "rebuilt");
        RollBack();
        return false;
    }
    return true;
}

// Does nothing when the store is closed or no transaction is open, so error paths may call it even
// where SQLite has already rolled back by itself. Fault and message stay as they were.
void HistoryStore::RollBack() {
    if (m_db != nullptr && sqlite3_get_autocommit(m_db) == 0) Exec("ROLLBACK");
}

// `sql` has to select the ten columns in the order read below, as they are fetched by position.
// `text` goes to ?1 and `number` to ?2; null leaves that parameter unbound. No match is success
// with an empty list.
bool HistoryStore::Query(const char* sql, const std::string* text, std::vector<StoredEvent>& events,
                         const std::int64_t* number) {
    events.clear();
    if (m_db == nullptr) return false;
    Statement query;
    int code = sqlite3_prepare_v2(m_db, sql, -1, query.Out(), nullptr);
    if (code != SQLITE_OK) return Fail(code, "read");
    if (text != nullptr) Bind(query.Get(), 1, *text);
    if (number != nullptr) sqlite3_bind_int64(query.Get(), 2, *number);
    while ((code = sqlite3_step(query.Get())) == SQLITE_ROW) {
        sqlite3_stmt* s = query.Get();
        StoredEvent e;
        e.station = Column(s, 0);
        e.seq = sqlite3_column_int64(s, 1);
        e.time = Column(s, 2);
        e.kind = Column(s, 3);
        e.port = Column(s, 4);
        e.unitType = Column(s, 5);
        e.unitSerial = Column(s, 6);
        e.unitFirmware = Column(s, 7);
        e.user = Column(s, 8);
        e.json = Column(s, 9);
        events.push_back(std::move(e));
    }
    if (code != SQLITE_DONE) {
        // Drops the rows read before the error, so that a caller does not take part of the history
        // for the whole.
        events.clear();
        return Fail(code, "read");
    }
    return true;
}

// Times are bound as text, so "oldest first" rests on the log writing them in a form whose text
// order is their time order. Station and number settle equal times, which keeps the order the same
// from call to call.
bool HistoryStore::EventsOfUnit(const std::string& serial, std::vector<StoredEvent>& events) {
    return Query(
        "SELECT station, seq, time, kind, port, unit_type, unit_serial, unit_firmware, user, json FROM events "
        "WHERE unit_serial = ?1 ORDER BY time, station, seq",
        &serial, events);
}

bool HistoryStore::AllEvents(std::vector<StoredEvent>& events) {
    return Query(
        "SELECT station, seq, time, kind, port, unit_type, unit_serial, unit_firmware, user, json FROM events "
        "ORDER BY station, seq",
        nullptr, events);
}

// The filter names the kinds to leave out, so a new kind of event is included until it is added to
// the list.
bool HistoryStore::JobEvents(std::vector<StoredEvent>& events) {
    return Query(
        "SELECT station, seq, time, kind, port, unit_type, unit_serial, unit_firmware, user, json FROM events "
        "WHERE kind NOT IN ('identified', 'file-loaded', 'link-fault') ORDER BY station, seq",
        nullptr, events);
}

bool HistoryStore::EventsOfKind(const std::string& kind, std::vector<StoredEvent>& events) {
    return Query(
        "SELECT station, seq, time, kind, port, unit_type, unit_serial, unit_firmware, user, json FROM events "
        "WHERE kind = ?1 ORDER BY station, seq",
        &kind, events);
}

// False means that the store could not be read; an event that is not there gives true with `event`
// empty.
bool HistoryStore::EventAt(const std::string& station, std::int64_t seq, std::optional<StoredEvent>& event) {
    event.reset();
    std::vector<StoredEvent> found;
    if (!Query("SELECT station, seq, time, kind, port, unit_type, unit_serial, unit_firmware, user, json FROM events "
               "WHERE station = ?1 AND seq = ?2",
               &station, found, &seq))
        return false;
    if (!found.empty()) event = std::move(found.front());
    return true;
}

// Read the marks before the units' events. An event that comes in between then moves the mark on,
// and ReplaceUnitSummaries leaves the unit stale.
bool HistoryStore::StaleUnits(std::vector<StaleUnit>& units) {
    units.clear();
    if (m_db == nullptr) return false;
    Statement query;
    int code = sqlite3_prepare_v2(m_db, "SELECT unit_serial, mark FROM unit_jobs_stale ORDER BY unit_serial", -1,
                                  query.Out(), nullptr);
    if (code != SQLITE_OK) return Fail(code, "read");
    while ((code = sqlite3_step(query.Get())) == SQLITE_ROW)
        units.push_back({Column(query.Get(), 0), sqlite3_column_int64(query.Get(), 1)});
    if (code != SQLITE_DONE) return Fail(code, "read");
    return true;
}

// Old summaries go by serial number alone, whatever their unit type, before the new rows come in;
// a unit without a row in `rows` ends up with no summary. If a unit was read with mark 3 and an
// event has since made it 4, the delete for mark 3 matches nothing and the unit stays stale.
bool HistoryStore::ReplaceUnitSummaries(const std::vector<StaleUnit>& units, const std::vector<UnitJobSummary>& rows) {
    if (m_db == nullptr) return false;
    int code = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return Fail(code, "written");
    const auto fail = [&](int failed) {
        Fail(failed, "written");
        RollBack();
        return false;
    };
    // A unit whose events came in after its mark was read keeps its newer mark:
    // its summary is made again at the next question.
    for (const char* sql : {"DELETE FROM unit_jobs WHERE unit_serial = ?1",
                            "DELETE FROM unit_jobs_stale WHERE unit_serial = ?1 AND mark = ?2"}) {
        Statement remove;
        code = sqlite3_prepare_v2(m_db, sql, -1, remove.Out(), nullptr);
        if (code != SQLITE_OK) return fail(code);
        for (const StaleUnit& unit : units) {
            Bind(remove.Get(), 1, unit.serial);
            // The first statement has no ?2. SQLite answers that bind with SQLITE_RANGE, which is
            // ignored, so one loop serves both statements.
            sqlite3_bind_int64(remove.Get(), 2, unit.mark);
            code = sqlite3_step(remove.Get());
            if (code != SQLITE_DONE) return fail(code);
            sqlite3_reset(remove.Get());
        }
    }
    Statement insert;
    code = sqlite3_prepare_v2(m_db,
                              "INSERT OR REPLACE INTO unit_jobs (unit_serial, unit_type, last_job, last_date, "
                              "last_verdict, left_passing_date, as_found_failed) VALUES (?, ?, ?, ?, ?, ?, ?)",
                              -1, insert.Out(), nullptr);
    if (code != SQLITE_OK) return fail(code);
    for (const UnitJobSummary& row : rows) {
        sqlite3_stmt* s = insert.Get();
        Bind(s, 1, row.serial);
        Bind(s, 2, row.type);
        Bind(s, 3, row.lastJob);
        Bind(s, 4, row.lastDate);
        Bind(s, 5, row.lastVerdict);
        Bind(s, 6, row.leftPassingDate);
        sqlite3_bind_int(s, 7, row.asFoundFailed ? 1 : 0);
        code = sqlite3_step(s);
        if (code != SQLITE_DONE) return fail(code);
        // A statement has to be reset before it can be bound again; all seven values are then
        // replaced for the next row.
        sqlite3_reset(s);
    }
    code = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(code);
    return true;
}

// Reads the table as it stands. A unit still listed by StaleUnits may show an outdated summary or
// none, so renew those first when current ones are needed.
bool HistoryStore::UnitSummaries(std::vector<UnitJobSummary>& rows) {
    rows.clear();
    if (m_db == nullptr) return false;
    Statement query;
    int code = sqlite3_prepare_v2(m_db,
                                  "SELECT unit_serial, unit_type, last_job, last_date, last_verdict, "
                                  "left_passing_date, as_found_failed FROM unit_jobs ORDER BY unit_serial, unit_type",
                                  -1, query.Out(), nullptr);
    if (code != SQLITE_OK) return Fail(code, "read");
    while ((code = sqlite3_step(query.Get())) == SQLITE_ROW) {
        sqlite3_stmt* s = query.Get();
        UnitJobSummary row;
        row.serial = Column(s, 0);
        row.type = Column(s, 1);
        row.lastJob = Column(s, 2);
        row.lastDate = Column(s, 3);
        row.lastVerdict = Column(s, 4);
        row.leftPassingDate = Column(s, 5);
        row.asFoundFailed = sqlite3_column_int(s, 6) != 0;
        rows.push_back(std::move(row));
    }
    if (code != SQLITE_DONE) {
        rows.clear();
        return Fail(code, "read");
    }
    return true;
}
