// The calibration history fed from the session log, as the window and
// vornel-cli feed it: the first event of a new store brings in the whole log,
// a store that cannot be opened or written is reported once while the log
// still takes every event, and the store catches up at the next event that
// finds it usable again.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "files/HistoryStore.h"
#include "files/SessionLog.h"
#include "session/HistoryFeed.h"
#include "support/SampleEvents.h"
#include "support/ScratchFolder.h"

namespace {

class HistoryFeedTest : public ::testing::Test {
protected:
    // As UnitSession does: the log first, then the history.
    void Log(HistoryFeed& feed, const std::string& serial) {
        ASSERT_TRUE(log.Append(ReadOf(serial), 0));
        feed.Follow(log.LastLine());
    }
    std::vector<std::string> StoredSerials() {
        HistoryStore store;
        std::vector<StoredEvent> events;
        EXPECT_TRUE(store.Open(HistoryStorePath(folder)) && store.AllEvents(events)) << store.Message();
        std::vector<std::string> serials;
        for (const StoredEvent& e : events) serials.push_back(e.unitSerial);
        return serials;
    }
    std::size_t LoggedCount() {
        std::vector<SessionLogEntry> entries;
        EXPECT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
        return entries.size();
    }

    ScratchFolder dir;
    std::string folder = dir.File("state");
    SessionLog log{folder};
    std::vector<std::string> reports;
};

TEST_F(HistoryFeedTest, ANewStoreTakesTheWholeLogThenEachEvent) {
    // Events logged before there was a store (an earlier version of the program).
    ASSERT_TRUE(log.Append(ReadOf("OLD1"), 0));
    ASSERT_TRUE(log.Append(ReadOf("OLD2"), 0));
    HistoryFeed feed(folder);
    feed.SetFailureReport([&](const std::string& m) { reports.push_back(m); });
    Log(feed, "SN1");
    Log(feed, "SN2");
    EXPECT_EQ(StoredSerials(), (std::vector<std::string>{"OLD1", "OLD2", "SN1", "SN2"}));
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(feed.Behind());
}

TEST_F(HistoryFeedTest, AStoreThatCannotBeOpenedIsReportedOnceAndTheLogKeepsEveryEvent) {
    dir.Write("state/history.db", "not a database at all, a text file of another kind\n");
    HistoryFeed feed(folder);
    feed.SetFailureReport([&](const std::string& m) { reports.push_back(m); });
    for (const char* serial : {"SN1", "SN2", "SN3"}) Log(feed, serial);
    EXPECT_EQ(LoggedCount(), 3u);
    EXPECT_TRUE(feed.Unavailable());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(HistoryStorePath(folder)), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("damaged"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("the session log keeps every event"), std::string::npos) << reports[0];
    EXPECT_EQ(dir.Read("state/history.db"), "not a database at all, a text file of another kind\n");
}

TEST_F(HistoryFeedTest, AStoreLockedByAnotherProgramCatchesUpAtTheNextEventAfter) {
    HistoryFeed feed(folder, {30, ""});
    feed.SetFailureReport([&](const std::string& m) { reports.push_back(m); });
    Log(feed, "SN1");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(HistoryStorePath(folder).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Log(feed, "SN2");
    Log(feed, "SN3");
    EXPECT_TRUE(feed.Behind());
    ASSERT_EQ(reports.size(), 1u) << "reported once";
    EXPECT_NE(reports[0].find("another program holds it locked"), std::string::npos) << reports[0];
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    Log(feed, "SN4");
    EXPECT_FALSE(feed.Behind());
    EXPECT_EQ(StoredSerials(), (std::vector<std::string>{"SN1", "SN2", "SN3", "SN4"}));
    EXPECT_EQ(LoggedCount(), 4u);
}

}  // namespace
