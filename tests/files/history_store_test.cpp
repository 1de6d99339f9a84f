// The calibration history's store: real SQLite files in a scratch folder, fed
// from a real session log. Each event kept once under its station and number,
// the log taken in once and then only what the store lacks, a newer schema and
// files that are no store refused and left as they were, a store locked by
// another program given up after its busy timeout and caught up afterwards.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "files/HistoryImport.h"
#include "files/HistorySchema.h"
#include "files/HistoryStore.h"
#include "files/LineEnd.h"
#include "files/SessionLog.h"
#include "support/ScratchFolder.h"

namespace {

// Runs a HistoryStore beside a session log in the same scratch folder and checks which events
// reach the database. Events are written by SessionLog::Append, come back as SessionLogEntry
// values through ReadSessionLog or ParseSessionLogLine, and enter the store by Add, AddFollowing
// or CatchUpFromLog; Stored then reads them out for comparison. The log is what a store is filled
// from, so the tests let the store miss events, damage its file or lock it, and then look at what
// a catch-up or RebuildFromLog brings back. A plain sqlite3 connection plays the other program.
SessionEvent Event(SessionEventKind kind, const std::string& serial) {
    SessionEvent e;
    e.kind = kind;
    e.port = "COM1";
    e.unit = {"G100", "Vornel 1.0.7", serial};
    return e;
}

std::vector<SessionLogEntry> LogEntries(const std::string& folder) {
    std::vector<SessionLogEntry> entries;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void; after a
    // failed read the test goes on with whatever entries were filled in.
    EXPECT_EQ(ReadSessionLog(folder, entries, nullptr, &error), SessionLogRead::Ok) << error;
    return entries;
}

std::vector<StoredEvent> Stored(HistoryStore& store) {
    std::vector<StoredEvent> events;
    EXPECT_TRUE(store.AllEvents(events)) << store.Message();
    return events;
}

// Runs `sql` on the file at `path` as another program would.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed before returning, so this connection holds no lock and no unwritten pages when the
    // test next opens the file or compares its bytes.
    sqlite3_close(db);
}

// Each test gets its own scratch folder, with session.jsonl and history.db side by side in its
// "state" subfolder.
class HistoryStoreTest : public ::testing::Test {
protected:
    // The default time is 2025-12-16T10:05:00Z, the text the first test expects back in read.time.
    void Append(SessionEventKind kind, const std::string& serial, std::time_t when = 1765879500) {
        ASSERT_TRUE(log.Append(Event(kind, serial), when));
    }

    // The order of these members matters: they are initialised from top to bottom, folder is made
    // from dir, and log and path are made from folder.
    ScratchFolder dir;
    std::string folder = dir.File("state");
    SessionLog log{folder};
    std::string path = HistoryStorePath(folder);
};

TEST_F(HistoryStoreTest, EachEventIsKeptOnceUnderItsStationAndNumber) {
    Append(SessionEventKind::Identified, "SN17");
    Append(SessionEventKind::Read, "SN17");
    Append(SessionEventKind::Read, "SN18");
    // BENCH-3 is the station that lines naming none are filed under.
    HistoryStore store({1000, "BENCH-3"});
    ASSERT_TRUE(store.Open(path)) << store.Message();
    EXPECT_EQ(store.SchemaVersion(), HistorySchemaVersion());

    const std::vector<SessionLogEntry> entries = LogEntries(folder);
    // Starts at -1 so that a count Add never wrote would show.
    int added = -1;
    ASSERT_TRUE(store.Add(entries, 3, &added)) << store.Message();
    EXPECT_EQ(added, 3);
    // Events already held are passed over without an error, and the count covers new rows only: 3
    // the first time, 0 now.
    ASSERT_TRUE(store.Add(entries, 3, &added)) << store.Message();
    EXPECT_EQ(added, 0) << "adding again changes nothing";

    const std::vector<StoredEvent> events = Stored(store);
    ASSERT_EQ(events.size(), 3u);
    const StoredEvent& read = events[1];
    EXPECT_EQ(read.station, "BENCH-3") << "a line naming no station is this one's";
    EXPECT_EQ(read.seq, 2);
    EXPECT_EQ(read.kind, "read");
    EXPECT_EQ(read.time, "2025-12-16T10:05:00Z");
    EXPECT_EQ(read.port, "COM1");
    EXPECT_EQ(read.unitType, "G100");
    EXPECT_EQ(read.unitSerial, "SN17");
    EXPECT_EQ(read.unitFirmware, "Vornel 1.0.7");
    EXPECT_EQ(read.json, entries[1].text);
    EXPECT_EQ(read.json + SystemLineEnd(),
              SessionLogLine(Event(SessionEventKind::Read, "SN17"), 1765879500, 2, SessionLogDigest(entries[0].text)))
        << "the line as the log has it";

    std::vector<StoredEvent> unit;
    ASSERT_TRUE(store.EventsOfUnit("SN18", unit));
    ASSERT_EQ(unit.size(), 1u);
    EXPECT_EQ(unit[0].seq, 3);

    // A line that names its station is kept under that one.
    SessionLogEntry named;
    // Number 2 is already taken under BENCH-3, but station and number together make the key, so
    // this event is new and is added.
    ASSERT_TRUE(ParseSessionLogLine(
        R"({"seq":2,"time":"2026-01-01T00:00:00Z","event":"read","station":"BENCH-9","unit":{"serial":"SN17"}})",
        named));
    ASSERT_TRUE(store.Add({named}, 3, &added));
    EXPECT_EQ(added, 1);
    ASSERT_TRUE(store.EventsOfUnit("SN17", unit));
    // Two events of BENCH-3 and one of BENCH-9. The vector still held SN18's event from the call
    // above, so a size of 3 also shows that it is refilled and not appended to.
    ASSERT_EQ(unit.size(), 3u);
    EXPECT_EQ(unit.back().station, "BENCH-9");
}

TEST_F(HistoryStoreTest, TheLogIsTakenInOnceThenOnlyWhatTheStoreLacks) {
    // A log begun before events were numbered: its line counts as the first.
    dir.Write("state/session.jsonl", "{\"time\":\"2025-01-01T00:00:00Z\",\"event\":\"read\",\"port\":\"COM2\"}\n");
    // Appending to the old log numbers on from its one line: these two become events 2 and 3,
    // hence three added and a mark of 3 below.
    Append(SessionEventKind::Read, "SN17");
    Append(SessionEventKind::Written, "SN17");
    HistoryStore store;
    ASSERT_TRUE(store.Open(path)) << store.Message();
    HistoryImportCounts counts;
    std::string error;
    ASSERT_TRUE(CatchUpFromLog(store, folder, &counts, &error)) << error;
    EXPECT_EQ(counts.added, 3);
    EXPECT_EQ(counts.through, 3);

    Append(SessionEventKind::ZeroShift, "SN17");
    Append(SessionEventKind::Read, "SN18");
    ASSERT_TRUE(CatchUpFromLog(store, folder, &counts, &error)) << error;
    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(counts.through, 5);
    ASSERT_TRUE(CatchUpFromLog(store, folder, &counts, &error)) << error;
    EXPECT_EQ(counts.added, 0);

    const std::vector<StoredEvent> events = Stored(store);
    const std::vector<SessionLogEntry> entries = LogEntries(folder);
    ASSERT_EQ(events.size(), entries.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].seq, entries[i].seq);
        EXPECT_EQ(events[i].json, entries[i].text);
    }

    // One event fed as it comes moves the mark on; one that does not follow it leaves the mark.
    Append(SessionEventKind::Read, "SN19");
    SessionLogEntry next;
    ASSERT_TRUE(ParseSessionLogLine(log.LastLine(), next));
    // Event 6 comes right after the mark at 5, so it is stored and the mark moves to 6.
    ASSERT_TRUE(store.AddFollowing(next)) << store.Message();
    std::int64_t through = 0;
    ASSERT_TRUE(store.ImportedThrough(&through));
    EXPECT_EQ(through, 6);
    Append(SessionEventKind::Read, "SN20");  // missed by the store
    Append(SessionEventKind::Read, "SN21");
    ASSERT_TRUE(ParseSessionLogLine(log.LastLine(), next));
    // Event 8 is stored although 7 is lacking, but the mark must stay at 6. Were it moved to 8,
    // the next catch-up would start after 8 and event 7 would never come in.
    ASSERT_TRUE(store.AddFollowing(next));
    ASSERT_TRUE(store.ImportedThrough(&through));
    EXPECT_EQ(through, 6) << "event 7 is not in the store yet";
    ASSERT_TRUE(CatchUpFromLog(store, folder, &counts, &error)) << error;
    // The catch-up goes on from 6 and meets events 7 and 8; 8 is already stored, so only 7 counts
    // as added.
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(Stored(store).size(), 8u);
}

TEST_F(HistoryStoreTest, ANewerSchemaIsRefusedAndLeftAsItIs) {
    {
        // The inner scope ends this store before the file is altered from outside and its bytes
        // are taken for comparison.
        HistoryStore store;
        ASSERT_TRUE(store.Open(path)) << store.Message();
    }
    RunSql(path, "UPDATE schema_version SET version = 99; CREATE TABLE jobs (id INTEGER);");
    const std::string before = dir.Read("state/history.db");
    HistoryStore store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_EQ(store.Fault(), StoreFault::Newer);
    EXPECT_NE(store.Message().find(path), std::string::npos) << store.Message();
    EXPECT_NE(store.Message().find("newer version of this program (history schema 99; this one knows up to " +
                                   std::to_string(HistorySchemaVersion()) + "), so it is left as it is"),
              std::string::npos)
        << store.Message();
    EXPECT_EQ(dir.Read("state/history.db"), before);

    // Gives the log an event to rebuild from, so the refusal below comes from the newer schema and
    // not from an empty log.
    Append(SessionEventKind::Read, "SN17");
    std::string error;
    EXPECT_FALSE(RebuildFromLog(folder, {}, nullptr, &error)) << "a newer store is not made again either";
    EXPECT_NE(error.find("newer version"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("state/history.db"), before);
}

TEST_F(HistoryStoreTest, FilesThatAreNoStoreAreRefusedAndRebuiltOnlyWhenDamaged) {
    Append(SessionEventKind::Read, "SN17");
    Append(SessionEventKind::Written, "SN17");
    // A real store of many events, so that half of it is a damaged database.
    std::string whole;
    {
        HistoryStore store;
        ASSERT_TRUE(store.Open(path));
        std::vector<SessionLogEntry> many;
        // 2000 lines with a 200-character note each make at least 400000 bytes of text, well above
        // the 100000 asserted below.
        for (int i = 1; i <= 2000; ++i) {
            SessionLogEntry e;
            ASSERT_TRUE(ParseSessionLogLine("{\"seq\":" + std::to_string(i) +
                                                ",\"time\":\"2026-01-01T00:00:00Z\",\"event\":\"read\",\"unit\":{"
                                                "\"serial\":\"S" +
                                                std::to_string(i) + "\"},\"note\":\"" + std::string(200, 'x') + "\"}",
                                            e));
            many.push_back(e);
        }
        ASSERT_TRUE(store.Add(many, 0));
    }
    // Moves pages still in a write-ahead log into history.db, the only file read next; without
    // this the copy could lack the newest rows.
    RunSql(path, "PRAGMA wal_checkpoint(TRUNCATE)");
    whole = dir.Read("state/history.db");
    ASSERT_GT(whole.size(), 100000u);

    struct Case {
        const char* name;
        std::string bytes;
        bool rebuilt;  // set aside and made again
    };
    const std::vector<Case> cases = {
        {"not a database", "this is a text file, not a database\n", true},
        {"truncated", whole.substr(0, whole.size() / 2), true},
        {"only its first page", whole.substr(0, 4096), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder own;
        const std::string ownFolder = own.File("state");
        SessionLog ownLog(ownFolder);
        // The log in this folder has a single event, so the rebuilt store holds 1 row and not the
        // 2000 the damaged bytes came from.
        ASSERT_TRUE(ownLog.Append(Event(SessionEventKind::Read, "SN17"), 0));
        own.Write("state/history.db", c.bytes);
        const std::string ownPath = HistoryStorePath(ownFolder);

        // Opened, or opened and read: either way a clear refusal naming the file, and nothing changed.
        HistoryStore store;
        std::vector<StoredEvent> events;
        // A truncated copy still begins with a valid SQLite header, so Open may succeed and the
        // damage may show only once the rows are read.
        const bool usable = store.Open(ownPath) && store.AllEvents(events);
        EXPECT_FALSE(usable);
        EXPECT_EQ(store.Fault(), StoreFault::NotADatabase) << store.Message();
        EXPECT_NE(store.Message().find(ownPath), std::string::npos) << store.Message();
        EXPECT_NE(store.Message().find("damaged"), std::string::npos) << store.Message();
        // Closed first so that the comparison covers whatever closing does to the file, and so
        // that this store has no handle on it while RebuildFromLog sets it aside.
        store.Close();
        EXPECT_EQ(own.Read("state/history.db"), c.bytes);

        std::string error;
        std::string setAside;
        HistoryImportCounts counts;
        ASSERT_EQ(RebuildFromLog(ownFolder, {}, &counts, &error, &setAside), c.rebuilt) << error;
        EXPECT_EQ(setAside, ownPath + ".damaged");
        EXPECT_EQ(own.Read("state/history.db.damaged"), c.bytes) << "set aside, never removed";
        EXPECT_EQ(counts.added, 1);
        // The same object is opened again after its refusal, so a failed Open must not spoil a
        // later one.
        ASSERT_TRUE(store.Open(ownPath)) << store.Message();
        EXPECT_EQ(Stored(store).size(), 1u);
    }

    // Another program's database is neither used nor replaced.
    const std::string foreign = dir.File("state/foreign.db");
    // A sound SQLite file with somebody else's table: the fault has to be Foreign and not
    // NotADatabase, which would mark it as damaged.
    RunSql(foreign, "CREATE TABLE customers (name TEXT)");
    HistoryStore store;
    EXPECT_FALSE(store.Open(foreign));
    EXPECT_EQ(store.Fault(), StoreFault::Foreign);
    EXPECT_NE(store.Message().find("another program"), std::string::npos) << store.Message();
    // The insert works only if the table is still there, so RunSql's own check shows that the
    // refused Open left it alone.
    RunSql(foreign, "INSERT INTO customers VALUES ('still here')");
}

TEST_F(HistoryStoreTest, AStoreLockedLongerThanTheBusyTimeoutIsGivenUpThenCaughtUp) {
    Append(SessionEventKind::Read, "SN17");
    // A short busy timeout keeps the test from waiting long for a lock that is not let go.
    HistoryStore store({50, ""});
    ASSERT_TRUE(store.Open(path)) << store.Message();
    std::string error;
    // Event 1 goes in before the lock is taken, so event 2 follows the mark and only the lock can
    // make AddFollowing fail.
    ASSERT_TRUE(CatchUpFromLog(store, folder, nullptr, &error)) << error;

    // Another program holds a write transaction open.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would hold no lock before its first
    // statement, and the store's write would go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Append(SessionEventKind::Written, "SN17");
    SessionLogEntry entry;
    ASSERT_TRUE(ParseSessionLogLine(log.LastLine(), entry));
    EXPECT_FALSE(store.AddFollowing(entry));
    EXPECT_EQ(store.Fault(), StoreFault::Busy);
    EXPECT_NE(store.Message().find("another program holds it locked"), std::string::npos) << store.Message();
    std::vector<StoredEvent> events;
    EXPECT_TRUE(store.AllEvents(events)) << "a reader does not wait for the writer";
    EXPECT_EQ(events.size(), 1u);

    // Lets go of the write lock. Event 2 stayed in the log all the while, so the catch-up adds
    // exactly that one.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    HistoryImportCounts counts;
    ASSERT_TRUE(CatchUpFromLog(store, folder, &counts, &error)) << error;
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(Stored(store).size(), 2u);
}

}  // namespace
