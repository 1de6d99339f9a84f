/*
 * Copies a station's session log into the plant's PostgreSQL database and reads events and unit
 * summaries back from it. Push checks the log on this side first, asks the server how far it has
 * the station, and sends the rest in batches, each its own transaction. Triggers in the schema
 * check every event against its neighbours and mark its unit stale; MakeSummaries later turns
 * those marks into fresh rows for the due list. Operations on the server go through Open, which
 * connects and settles the schema once and remembers it in m_open. Failures end in Fail, which
 * keeps the fault and message for the caller.
 */
#include "files/PlantStore.h"

#include <algorithm>

#include "files/CalibrationJobs.h"
#include "files/HistoryQueries.h"
#include "files/SessionLog.h"
#include "files/SessionLogChain.h"

namespace {

// One lock for every station's schema check, one per station for its pushes:
// two programs of one station never interleave their batches.
constexpr char SCHEMA_LOCK[] = "SELECT pg_advisory_xact_lock(hashtext('vornel-schema'))";
// A transaction lock is let go by the server at COMMIT or ROLLBACK, or when the connection ends,
// so no statement here unlocks it. Each batch of a push takes it anew.
constexpr char STATION_LOCK[] = "SELECT pg_advisory_xact_lock(hashtext('vornel-station:' || $1))";
// Summaries are made again by one program at a time, each after its own
// events are committed: the last one made sees every event.
constexpr char SUMMARIES_LOCK[] = "SELECT pg_advisory_xact_lock(hashtext('vornel-summaries'))";
// Each row takes 7 parameters, so a full insert has 7000, well under the 65535 that PostgreSQL's
// protocol can count in one statement.
constexpr std::size_t SUMMARY_ROWS_PER_INSERT = 1000;

// Run in this order within MakeSchema's transaction: tables come before their indexes and
// triggers, and each function before the trigger that names it. The insert trigger works out
// sha256 from the line's bytes itself, whatever the client sent. An event that is already there
// with the same bytes returns early, so it marks no unit stale, and the insert's ON CONFLICT then
// drops it. Neighbours are the nearest sequence numbers the server has, and a pair of events that
// both lack prev_sha256 is let through.
const char* const SCHEMA[] = {
    "CREATE TABLE vornel_events ("
    " station text NOT NULL, seq bigint NOT NULL, time text NOT NULL, kind text NOT NULL,"
    " port text NOT NULL, unit_type text NOT NULL, unit_serial text NOT NULL, unit_firmware text NOT NULL,"
    " usr text NOT NULL, line bytea NOT NULL, prev_sha256 text, sha256 text NOT NULL,"
    " pushed_at timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (station, seq))",
    "CREATE INDEX vornel_events_unit ON vornel_events (unit_serial, station, seq)",
    "CREATE INDEX vornel_events_kind ON vornel_events (kind, station, seq)",
    // Each unit's job summary for the due list (as the station's store keeps
    // it), made again from the unit's events once a new one marks it stale.
    "CREATE TABLE vornel_unit_jobs ("
    " unit_serial text NOT NULL, unit_type text NOT NULL, last_job text NOT NULL, last_date text NOT NULL,"
    " last_verdict text NOT NULL, left_passing_date text NOT NULL, as_found_failed boolean NOT NULL,"
    " PRIMARY KEY (unit_serial, unit_type))",
    "CREATE TABLE vornel_unit_stale (unit_serial text PRIMARY KEY)",
    // An event must follow the station's event before it and be followed by
    // the one after it; one pushed again must be the same bytes.
    "CREATE FUNCTION vornel_event_follows() RETURNS trigger LANGUAGE plpgsql AS $$\n"
    "DECLARE same record; before record; after record;\n"
    "BEGIN\n"
    "  NEW.sha256 := encode(sha256(NEW.line), 'hex');\n"
    "  SELECT line INTO same FROM vornel_events WHERE station = NEW.station AND seq = NEW.seq;\n"
    "  IF FOUND THEN\n"
    "    IF same.line <> NEW.line THEN\n"
    "      RAISE EXCEPTION 'event % of station % differs from the one the server has', NEW.seq, NEW.station\n"
    "        USING ERRCODE = 'VN001';\n"
    "    END IF;\n"
    "    RETURN NEW;\n"
    "  END IF;\n"
    "  SELECT seq, sha256, prev_sha256 INTO before FROM vornel_events\n"
    "    WHERE station = NEW.station AND seq < NEW.seq ORDER BY seq DESC LIMIT 1;\n"
    "  IF FOUND AND NEW.prev_sha256 IS DISTINCT FROM before.sha256\n"
    "     AND NOT (NEW.prev_sha256 IS NULL AND before.prev_sha256 IS NULL) THEN\n"
    "    RAISE EXCEPTION 'event % of station % does not follow its event % on the server', NEW.seq, NEW.station,\n"
    "      before.seq USING ERRCODE = 'VN001';\n"
    "  END IF;\n"
    "  SELECT seq, prev_sha256 INTO after FROM vornel_events\n"
    "    WHERE station = NEW.station AND seq > NEW.seq ORDER BY seq LIMIT 1;\n"
    "  IF FOUND AND after.prev_sha256 IS DISTINCT FROM NEW.sha256 AND after.prev_sha256 IS NOT NULL THEN\n"
    "    RAISE EXCEPTION 'event % of station % is not the one its event % on the server follows', NEW.seq,\n"
    "      NEW.station, after.seq USING ERRCODE = 'VN001';\n"
    "  END IF;\n"
    "  IF NEW.unit_serial <> '' THEN\n"
    "    INSERT INTO vornel_unit_stale (unit_serial) VALUES (NEW.unit_serial) ON CONFLICT DO NOTHING;\n"
    "  END IF;\n"
    "  RETURN NEW;\n"
    "END $$",
    "CREATE TRIGGER vornel_event_follows BEFORE INSERT ON vornel_events FOR EACH ROW"
    " EXECUTE FUNCTION vornel_event_follows()",
    // The trail is kept as pushed: nothing is changed or removed unseen.
    "CREATE FUNCTION vornel_event_kept() RETURNS trigger LANGUAGE plpgsql AS $$\n"
    "BEGIN RAISE EXCEPTION 'the plant''s events are never changed or removed' USING ERRCODE = 'VN002'; END $$",
    "CREATE TRIGGER vornel_event_kept BEFORE UPDATE OR DELETE ON vornel_events FOR EACH ROW"
    " EXECUTE FUNCTION vornel_event_kept()",
    "CREATE TRIGGER vornel_events_kept BEFORE TRUNCATE ON vornel_events"
    " EXECUTE FUNCTION vornel_event_kept()",
};

// Query reads these columns by position, 0 for station to 9 for line, so a change of order here
// must be made there too.
const char EVENT_COLUMNS[] =
    "SELECT station, seq, time, kind, port, unit_type, unit_serial, unit_firmware, usr, line FROM vornel_events ";

PlantParam Text(const std::string& value) { return {value, false}; }

// NULL and a column the row does not have both read as "", so a caller that must tell NULL from
// empty text cannot use this.
std::string Value(const PlantRow& row, std::size_t column) {
    return column < row.size() && row[column] ? *row[column] : std::string();
}

// The "prev_sha256" a line names; none for a line written before the chain.
std::optional<std::string> PrevOf(const SessionLogEntry& entry) {
    const JsonValue* prev = entry.line.Member("prev_sha256");
    if (prev == nullptr || prev->type != JsonType::String) return std::nullopt;
    return prev->text;
}

std::string Where(const std::string& folder, const SessionLogPlace& place) {
    return folder + "/" + place.file + ":" + std::to_string(place.line);
}

}  // namespace

// Returns false so that callers can record the failure and leave in one statement.
bool PlantStore::Fail(PlantFault fault, const std::string& what) {
    m_fault = fault;
    m_message = "the history server " + m_db.Name() + ": " + what;
    return false;
}

// Turns the connection's last fault into this store's own. It reads m_db's fault and message as
// they stand, so it has to be called before another statement runs. `doing` is a verb phrase that
// completes the sentence: a time-out with "connect" gives "did not answer in time while trying to
// connect", followed by the connection's own message in brackets.
bool PlantStore::Failed(const std::string& doing) {
    const PlantFault fault = m_db.Fault();
    std::string what;
    switch (fault) {
        case PlantFault::Unreachable:
            what = "cannot be reached";
            break;
        case PlantFault::Refused:
            what = "refused the connection";
            break;
        case PlantFault::TimedOut:
            what = "did not answer in time";
            break;
        case PlantFault::Lost:
            what = "the connection was lost";
            break;
        default:
            what = "could not " + doing;
            break;
    }
    if (fault != PlantFault::Rejected && fault != PlantFault::Failed && fault != PlantFault::Newer)
        what += " while trying to " + doing;
    // After these faults the connection cannot be counted on, so the next Open connects again and
    // checks the schema again. A refused statement leaves m_open as it was.
    if (fault == PlantFault::Lost || fault == PlantFault::TimedOut || fault == PlantFault::Unreachable ||
        fault == PlantFault::Refused)
        m_open = false;
    // A failure must not be reported as None, which callers would read as no fault at all.
    return Fail(fault == PlantFault::None ? PlantFault::Failed : fault, what + " (" + m_db.Message() + ")");
}

bool PlantStore::Run(const std::string& sql, const std::vector<PlantParam>& params, std::vector<PlantRow>* rows) {
    return m_db.Exec(sql, params, rows);
}

// Creates the schema in an empty database, or checks the version of the one that is there. The
// lock comes before the version is read, so of two programs that open a new database together, the
// second waits and then finds the first one's version.
bool PlantStore::MakeSchema() {
    std::vector<PlantRow> rows;
    if (!Run("BEGIN") || !Run(SCHEMA_LOCK) ||
        !Run("CREATE TABLE IF NOT EXISTS vornel_schema (version integer NOT NULL)") ||
        !Run("SELECT max(version) FROM vornel_schema", {}, &rows))
        return Failed("make its schema");
    const std::string version = rows.empty() ? std::string() : Value(rows[0], 0);
    // max() over an empty table still answers one row, holding NULL, which Value turns into "":
    // the mark of a database without our schema.
    if (version.empty()) {
        for (const char* statement : SCHEMA)
            if (!Run(statement)) return Failed("make its schema");
        if (!Run("INSERT INTO vornel_schema (version) VALUES ($1)", {Text(std::to_string(PLANT_SCHEMA_VERSION))}))
            return Failed("make its schema");
    } else if (std::stoi(version) > PLANT_SCHEMA_VERSION) {
        // Ends the transaction and with it the schema lock before the failure is reported. Nothing
        // was written under a later program's schema.
        Run("ROLLBACK");
        return Fail(PlantFault::Newer, "its schema (version " + version +
                                           ") is a later program's; nothing was changed there (update this program)");
    }
    // PostgreSQL creates tables, functions and triggers within the transaction, so they appear
    // together with the version row here, or not at all when a statement before this failed.
    if (!Run("COMMIT")) return Failed("make its schema");
    return true;
}

// Clears the last fault even when the store is open already, so a caller does not see an old
// failure after a new success. m_open is set only once the schema is settled.
bool PlantStore::Open() {
    m_fault = PlantFault::None;
    m_message.clear();
    if (m_open) return true;
    if (!m_db.Connect()) return Failed("connect");
    if (!MakeSchema()) {
        // MakeSchema has recorded its failure by now, so the message outlives the connection.
        // Closing also ends a transaction it left open, and its lock.
        m_db.Disconnect();
        return false;
    }
    m_open = true;
    return true;
}

// Gives the station's highest event on the server and that event's digest, or 0 and "" when it has
// none. Push resumes after this number, which is how a push that broke off continues at the first
// event not committed.
bool PlantStore::Mark(const std::string& station, std::int64_t* seq, std::string* digest) {
    std::vector<PlantRow> rows;
    if (!Run("SELECT seq, sha256 FROM vornel_events WHERE station = $1 ORDER BY seq DESC LIMIT 1", {Text(station)},
             &rows))
        return Failed("read what it has of station " + station);
    *seq = rows.empty() ? 0 : std::stoll(Value(rows[0], 0));
    *digest = rows.empty() ? std::string() : Value(rows[0], 1);
    return true;
}

// Counts the log's events after push.through without asking the server, so the count is there for
// the caller even when the connection fails.
bool PlantStore::Waiting(const std::string& logFolder, PlantPush& push) {
    std::vector<SessionLogEntry> entries;
    int skipped = 0;
    std::string error;
    if (ReadSessionLogAfter(logFolder, push.through, entries, &skipped, &error) == SessionLogRead::Failed)
        return Fail(PlantFault::Failed, "cannot read the session log: " + error);
    push.waiting = static_cast<int>(entries.size());
    return true;
}

// Sends the events the server lacks, oldest first. `batch` must be above zero, as the loop moves
// on by it: 250 events with a batch of 100 go as 100, 100 and 50. `stopped` may be empty, and the
// push then runs to its end. On failure `push` still tells how many events were committed and how
// many wait.
bool PlantStore::Push(const std::string& logFolder, const std::string& localStation, PlantPush& push, int batch,
                      const std::function<bool()>& stopped) {
    push = {};
    std::int64_t last = 0;
    std::string lastText;
    std::string error;
    if (!LastSessionLogEvent(logFolder, &last, &lastText, &error))
        return Fail(PlantFault::Failed, "cannot read the session log: " + error);
    // An empty log is no failure: there is nothing to push and the server is not asked.
    if (last == 0) return true;
    SessionLogEntry newest;
    if (!ParseSessionLogLine(lastText, newest))
        return Fail(PlantFault::Failed, "the session log's last line is no event");
    // The newest event names the station for the whole push. The events to be sent are held
    // against this name further down.
    push.station = StationOfEntry(newest, localStation);
    // What is not pushed waits in the log: counted before the server is asked.
    if (!Waiting(logFolder, push)) return false;
    SessionLogVerdict verdict;
    // The whole chain is verified before the server is contacted, so a log that breaks anywhere
    // sends nothing, even if the break lies in events pushed long ago.
    switch (VerifySessionLog(logFolder, verdict, &error)) {
        case SessionLogCheck::Missing:
            return true;
        case SessionLogCheck::Failed:
            return Fail(PlantFault::Failed, "cannot verify the session log: " + error);
        case SessionLogCheck::Ok:
            break;
    }
    if (verdict.fault != SessionLogBreak::None)
        return Fail(PlantFault::Rejected, "nothing pushed: the session log does not verify at " +
                                              Where(logFolder, verdict.at) + ": " + verdict.why +
                                              " (vornel-cli log --verify)");
    if (!Open()) return false;
    std::string digest;
    if (!Mark(push.station, &push.serverHad, &digest)) return false;
    push.through = push.serverHad;
    // The server has as much of the station as the log, or more: it must be this log's.
    if (push.serverHad >= last) {
        // With the log ending at event 100 and the server at 120, the server's event 100 must have
        // the digest of the log's last line. If it does, the log holds nothing new and the push is
        // done. If the server has no event of that number there is nothing to compare, and the
        // code goes on to read what follows the server's last event.
        std::vector<PlantRow> rows;
        if (!Run("SELECT sha256 FROM vornel_events WHERE station = $1 AND seq = $2",
                 {Text(push.station), Text(std::to_string(last))}, &rows))
            return Failed("read what it has of station " + push.station);
        if (!rows.empty() && Value(rows[0], 0) != SessionLogDigest(lastText))
            return Fail(PlantFault::Rejected,
                        "nothing pushed: event " + std::to_string(last) + " of the session log in " + logFolder +
                            " is not the server's event " + std::to_string(last) + " of station " + push.station +
                            " (its log was changed, or another station has its name)");
        push.waiting = 0;
        if (!rows.empty()) return true;
    }
    std::vector<SessionLogEntry> entries;
    int skipped = 0;
    if (ReadSessionLogAfter(logFolder, push.serverHad, entries, &skipped, &error) == SessionLogRead::Failed)
        return Fail(PlantFault::Failed, "cannot read the session log: " + error);
    push.skipped = skipped;
    push.waiting = static_cast<int>(entries.size());
    if (entries.empty()) return true;
    // All events are checked before the first is sent, so a log with mixed stations leaves nothing
    // on the server.
    for (const SessionLogEntry& e : entries)
        if (StationOfEntry(e, localStation) != push.station)
            return Fail(PlantFault::Rejected, "nothing pushed: event " + std::to_string(e.seq) +
                                                  " of the session log names station " +
                                                  StationOfEntry(e, localStation) + ", the log's is " + push.station);
    // The first event to send must name the digest of the server's last one. The comparison is
    // left out when the server has no event of this station or the entry names no digest, as lines
    // from before the chain do. The trigger makes its own check at each insert, but finding the
    // mismatch here gives a clearer message and opens no transaction.
    const std::optional<std::string> firstPrev = PrevOf(entries.front());
    if (push.serverHad > 0 && firstPrev && !digest.empty() && *firstPrev != digest)
        return Fail(PlantFault::Rejected, "nothing pushed: event " + std::to_string(entries.front().seq) +
                                              " of the session log in " + logFolder + " does not follow event " +
                                              std::to_string(push.serverHad) + " of station " + push.station +
                                              " on the server (its log was changed, or another station has its name)");
    for (std::size_t start = 0; start < entries.size(); start += static_cast<std::size_t>(batch)) {
        const std::size_t end = std::min(entries.size(), start + static_cast<std::size_t>(batch));
        // Asked between transactions, so an interruption leaves whole batches committed and none
        // half done. The next push goes on from there.
        if (stopped && stopped())
            return Fail(PlantFault::Interrupted,
                        "the push was interrupted after " + std::to_string(push.pushed) + " event(s)");
        // Held until this batch's COMMIT, so another program pushing the same station waits for
        // the batch and then sees its events.
        if (!Run("BEGIN") || !Run(STATION_LOCK, {Text(push.station)})) return Failed("push");
        for (std::size_t i = start; i < end; ++i) {
            // The line goes as binary because the server's digest is taken over its exact bytes.
            // The empty sha256 is a placeholder the trigger overwrites. ON CONFLICT DO NOTHING
            // covers an event that another program of the station pushed after Mark was read: the
            // same bytes pass, while different ones are refused by the trigger before the conflict
            // is looked at.
            const StoredEvent e = StoredEventOf(entries[i], localStation);
            const std::optional<std::string> prev = PrevOf(entries[i]);
            if (!Run("INSERT INTO vornel_events (station, seq, time, kind, port, unit_type, unit_serial, "
                     "unit_firmware, usr, line, prev_sha256, sha256) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, '') ON CONFLICT DO NOTHING",
                     {Text(e.station),
                      Text(std::to_string(e.seq)),
                      Text(e.time),
                      Text(e.kind),
                      Text(e.port),
                      Text(e.unitType),
                      Text(e.unitSerial),
                      Text(e.unitFirmware),
                      Text(e.user),
                      {e.json, true},
                      {prev, false}})) {
                // The code and message belong to the INSERT, so they are taken before ROLLBACK
                // runs on the same connection.
                const bool refused = m_db.ServerCode() == PLANT_CHAIN_REFUSED;
                const std::string message = m_db.Message();
                if (m_db.Fault() == PlantFault::Rejected) Run("ROLLBACK");
                // Earlier events of the same batch are undone with the refused one. With batches
                // of 100 and the 150th event refused, the message says 100 were pushed before it,
                // not 149.
                if (refused)
                    return Fail(PlantFault::Rejected,
                                "refused event " + std::to_string(e.seq) + " of the session log in " + logFolder +
                                    ": " + message + "; " + std::to_string(push.pushed) + " event(s) pushed before it");
                return Failed("push event " + std::to_string(e.seq));
            }
        }
        if (!Run("COMMIT"))
            return Failed("commit events " + std::to_string(entries[start].seq) + " to " +
                          std::to_string(entries[end - 1].seq));
        // The counts move only after COMMIT, so they describe what the server has kept. Of 250
        // events, after the second batch of 100, pushed is 200 and waiting is 50.
        push.pushed += static_cast<int>(end - start);
        push.waiting -= static_cast<int>(end - start);
        push.through = entries[end - 1].seq;
    }
    // The due list's summaries of the units pushed; a reader makes them when this cannot.
    push.summariesMade = MakeSummaries();
    // The events are committed by now, so a failure to make the summaries shows in
    // push.summariesMade and does not turn the push into a failure.
    return true;
}

// `where` is put into the statement as it is, so it must be SQL text from this code, with outside
// values passed as $1 and on in `params`. With `open` false the connection is used as it stands,
// which MakeSummaries needs: its temporary table and transaction exist on that one connection.
bool PlantStore::Query(const std::string& where, const std::vector<PlantParam>& params,
                       std::vector<StoredEvent>& events, bool open) {
    events.clear();
    if (open && !Open()) return false;
    std::vector<PlantRow> rows;
    if (!Run(EVENT_COLUMNS + where + " ORDER BY station, seq", params, &rows)) return Failed("read the plant's events");
    events.reserve(rows.size());
    for (const PlantRow& row : rows) {
        StoredEvent e;
        e.station = Value(row, 0);
        // The column is NOT NULL bigint, so the text is a whole number and std::stoll has digits
        // to read.
        e.seq = std::stoll(Value(row, 1));
        e.time = Value(row, 2);
        e.kind = Value(row, 3);
        e.port = Value(row, 4);
        e.unitType = Value(row, 5);
        e.unitSerial = Value(row, 6);
        e.unitFirmware = Value(row, 7);
        e.user = Value(row, 8);
        e.json = Value(row, 9);
        events.push_back(std::move(e));
    }
    return true;
}

// Leaves out three kinds by name, so an event of a kind added later is included without a change
// here.
bool PlantStore::JobEvents(std::vector<StoredEvent>& events) {
    return Query("WHERE kind NOT IN ('identified', 'file-loaded', 'link-fault')", {}, events);
}

bool PlantStore::EventsOfUnit(const std::string& serial, std::vector<StoredEvent>& events) {
    return Query("WHERE unit_serial = $1", {Text(serial)}, events);
}

bool PlantStore::EventsOfKind(const std::string& kind, std::vector<StoredEvent>& events) {
    return Query("WHERE kind = $1", {Text(kind)}, events);
}

bool PlantStore::AllEvents(std::vector<StoredEvent>& events) { return Query("", {}, events); }

// Makes the job summaries of the units marked stale again. One transaction takes the marks away,
// reads the units' events and replaces their rows, so if it does not commit, the marks remain for
// the next attempt. The DELETE feeds a temporary table because the list of units is needed twice
// more, for the events and for the old rows.
bool PlantStore::MakeSummaries() {
    if (!Open()) return false;
    std::vector<PlantRow> rows;
    if (!Run("BEGIN") || !Run(SUMMARIES_LOCK) ||
        !Run("CREATE TEMP TABLE vornel_refresh ON COMMIT DROP AS WITH d AS (DELETE FROM vornel_unit_stale "
             "RETURNING unit_serial) SELECT unit_serial FROM d") ||
        !Run("SELECT count(*) FROM vornel_refresh", {}, &rows))
        return Failed("make the units' summaries");
    // With nothing stale, COMMIT still has to run, to release the lock and drop the temporary
    // table. Failed returns false, so the result is true only when COMMIT succeeded.
    if (rows.empty() || Value(rows[0], 0) == "0") return Run("COMMIT") || Failed("make the units' summaries");
    std::vector<StoredEvent> events;
    if (!Query("WHERE unit_serial IN (SELECT unit_serial FROM vornel_refresh)", {}, events, false)) return false;
    // The jobs are formed from the units' whole history over all stations, not from the new events
    // alone, since a summary cannot be carried forward from its old row here.
    const std::vector<UnitJobSummary> made = SummariesOfJobs(FormJobs(events));
    // Old rows go by serial whatever their type, so a summary no longer formed does not linger,
    // and the inserts below do not meet the primary key of an earlier row.
    if (!Run("DELETE FROM vornel_unit_jobs WHERE unit_serial IN (SELECT unit_serial FROM vornel_refresh)"))
        return Failed("make the units' summaries");
    for (std::size_t start = 0; start < made.size(); start += SUMMARY_ROWS_PER_INSERT) {
        const std::size_t end = std::min(made.size(), start + SUMMARY_ROWS_PER_INSERT);
        std::string sql =
            "INSERT INTO vornel_unit_jobs (unit_serial, unit_type, last_job, last_date, last_verdict, "
            "left_passing_date, as_found_failed) VALUES ";
        std::vector<PlantParam> params;
        for (std::size_t i = start; i < end; ++i) {
            const UnitJobSummary& u = made[i];
            // The parameters already collected set the numbering: the first row of an insert takes
            // $1 to $7, the second finds n at 7 and takes $8 to $14.
            const std::size_t n = params.size();
            sql += std::string(i == start ? "" : ", ") + "(";
            for (std::size_t k = 1; k <= 7; ++k) sql += (k == 1 ? "$" : ", $") + std::to_string(n + k);
            sql += ")";
            // The order must match the column list above, with as_found_failed last.
            for (const std::string* field :
                 {&u.serial, &u.type, &u.lastJob, &u.lastDate, &u.lastVerdict, &u.leftPassingDate})
                params.push_back(Text(*field));
            params.push_back(Text(u.asFoundFailed ? "true" : "false"));
        }
        if (!Run(sql, params)) return Failed("make the units' summaries");
    }
    return Run("COMMIT") || Failed("make the units' summaries");
}

// Brings stale summaries up to date before reading, so events pushed without their summaries still
// count. When that fails the list stays empty and no outdated rows are given out. The "C"
// collation sorts by bytes, so the order does not depend on the database's locale.
bool PlantStore::UnitSummaries(std::vector<UnitJobSummary>& summaries) {
    summaries.clear();
    if (!MakeSummaries()) return false;
    std::vector<PlantRow> rows;
    if (!Run("SELECT unit_serial, unit_type, last_job, last_date, last_verdict, left_passing_date, as_found_failed "
             "FROM vornel_unit_jobs ORDER BY unit_serial COLLATE \"C\", unit_type COLLATE \"C\"",
             {}, &rows))
        return Failed("read the units' summaries");
    summaries.reserve(rows.size());
    // PostgreSQL writes a boolean as "t" or "f" in text answers, although "true" and "false" were
    // sent when the row was made.
    for (const PlantRow& row : rows)
        summaries.push_back({Value(row, 0), Value(row, 1), Value(row, 2), Value(row, 3), Value(row, 4), Value(row, 5),
                             Value(row, 6) == "t"});
    return true;
}
