/*
 * Reads the reference register, and the checks taken with one standard, from the SQLite
 * calibration history. Each query is prepared, stepped row by row into the caller's vector and
 * finalised on leaving the function. A reader that fails empties its result and sets the error
 * text, so a list cut short is not taken for a whole one. Loading by log folder opens the store
 * and brings it up to date from the log before reading.
 */
#include "files/ReferenceStore.h"

#include <sqlite3.h>

#include "files/HistoryImport.h"

namespace {

// A prepared statement, finalised when it goes.
class Query {
public:
    // If preparing fails the statement stays null, which sqlite3_finalize accepts, so the
    // destructor needs no test. The connection must outlive the query.
    Query(sqlite3* db, const char* sql) : m_db(db) {
        m_ok = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) == SQLITE_OK;
    }
    ~Query() { sqlite3_finalize(m_statement); }
    // A copy would finalise the same statement a second time.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool Ok() const { return m_ok; }
    sqlite3_stmt* Get() const { return m_statement; }
    // Indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away
    // before the statement is stepped.
    void Bind(int index, const std::string& text) {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // NULL reads as an empty string. The text is fetched before its byte count, so that the count
    // is that of the UTF-8 form.
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(m_statement, column);
        return text == nullptr ? std::string()
                               : std::string(reinterpret_cast<const char*>(text),
                                             static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
    }
    // sqlite3_errmsg tells of the connection's latest call, so this has to be asked right after
    // the failure, before the database is used again.
    std::string Error(const HistoryStore& store) const {
        return "the calibration history " + store.Path() + " cannot be read: " + sqlite3_errmsg(m_db);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    bool m_ok = false;
};

// True means the caller must stop; `error` is then already set.
bool Closed(const HistoryStore& store, std::string* error) {
    if (store.Database() != nullptr) return false;
    *error = "the calibration history is not open";
    return true;
}

}  // namespace

bool ReadReferenceRegister(HistoryStore& store, std::vector<ReferenceStandard>& standards, std::string* error) {
    standards.clear();
    if (Closed(store, error)) return false;
    Query query(store.Database(),
                "SELECT id, kind, serial, certificate, due, uncertainty, certified_at, added_at, retired_at, "
                "retired_reason FROM reference_register ORDER BY id");
    if (!query.Ok()) {
        *error = query.Error(store);
        return false;
    }
    int code = SQLITE_OK;
    while ((code = sqlite3_step(query.Get())) == SQLITE_ROW) {
        ReferenceStandard s;
        s.id = query.Text(0);
        s.kind = query.Text(1);
        s.serial = query.Text(2);
        s.certificate = query.Text(3);
        s.due = query.Text(4);
        s.uncertainty = query.Text(5);
        s.certifiedAt = query.Text(6);
        s.addedAt = query.Text(7);
        // NULL in retired_at is what marks a standard as in use, since Text would show NULL and an
        // empty text alike. The type is asked before the text is fetched, as a conversion could
        // change the answer.
        s.retired = sqlite3_column_type(query.Get(), 8) != SQLITE_NULL;
        s.retiredAt = query.Text(8);
        s.retiredWhy = query.Text(9);
        standards.push_back(std::move(s));
    }
    // The loop ends on any code but a row; only SQLITE_DONE means that all rows were seen.
    if (code != SQLITE_DONE) {
        standards.clear();
        *error = query.Error(store);
        return false;
    }
    return true;
}

// The store lives only for this call; the standards are copied out as strings before it closes.
bool LoadReferenceRegister(const std::string& logFolder, const HistoryStoreOptions& options,
                           std::vector<ReferenceStandard>& standards, std::string* error) {
    HistoryStore store(options);
    if (!store.Open(HistoryStorePath(logFolder))) {
        *error = store.Message();
        return false;
    }
    // A standard entered by another program a moment ago may still be only in the log.
    if (!CatchUpFromLog(store, logFolder, nullptr, error)) return false;
    return ReadReferenceRegister(store, standards, error);
}

// Finds the checks through check_references and takes the full event by station and sequence
// number, which together identify it. `since` is inclusive and compared as text, so it must be
// written in the same form as the stored times. Results come oldest first, with station and number
// settling equal times.
bool ChecksWithReference(HistoryStore& store, const std::string& id, const std::string& since,
                         std::vector<StoredEvent>& checks, std::string* error) {
    checks.clear();
    if (Closed(store, error)) return false;
    Query query(store.Database(),
                "SELECT e.station, e.seq, e.time, e.kind, e.port, e.unit_type, e.unit_serial, e.unit_firmware, e.user, "
                "e.json FROM check_references r JOIN events e ON e.station = r.station AND e.seq = r.seq "
                "WHERE r.reference_id = ?1 AND r.time >= ?2 ORDER BY r.time, r.station, r.seq");
    if (!query.Ok()) {
        *error = query.Error(store);
        return false;
    }
    query.Bind(1, id);
    query.Bind(2, since);
    int code = SQLITE_OK;
    while ((code = sqlite3_step(query.Get())) == SQLITE_ROW) {
        StoredEvent e;
        e.station = query.Text(0);
        e.seq = sqlite3_column_int64(query.Get(), 1);
        e.time = query.Text(2);
        e.kind = query.Text(3);
        e.port = query.Text(4);
        e.unitType = query.Text(5);
        e.unitSerial = query.Text(6);
        e.unitFirmware = query.Text(7);
        e.user = query.Text(8);
        e.json = query.Text(9);
        checks.push_back(std::move(e));
    }
    if (code != SQLITE_DONE) {
        checks.clear();
        *error = query.Error(store);
        return false;
    }
    return true;
}
