// The calibration history where the system stands in the way, as root too
// (CI runs as root, whom file permissions do not stop): a file where its folder
// should be, a full disk (a file size limit, SIGXFSZ ignored), and two programs
// logging at once, each feeding the one store.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/HistoryStore.h"
#include "files/SessionLog.h"
#include "files/TempDir.h"
#include "session/HistoryFeed.h"
#include "support/SampleEvents.h"

namespace {

std::vector<StoredEvent> StoredIn(const std::string& folder) {
    HistoryStore store;
    std::vector<StoredEvent> events;
    EXPECT_TRUE(store.Open(HistoryStorePath(folder)) && store.AllEvents(events)) << store.Message();
    return events;
}

std::vector<SessionLogEntry> LoggedIn(const std::string& folder) {
    std::vector<SessionLogEntry> entries;
    EXPECT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
    return entries;
}

TEST(HistoryFeedFaults, AStoreThatCannotBeMadeWhereItBelongsIsReportedAndTheLogGoesOn) {
    TempDir dir;
    // The log in one folder, the store's name taken by a folder of its own: no file can be made there.
    SessionLog log(dir.File("state"));
    ASSERT_TRUE(log.Append(ReadOf("SN0"), 0));
    ASSERT_EQ(mkdir(dir.File("state/history.db").c_str(), 0700), 0);
    HistoryFeed feed(dir.File("state"));
    std::vector<std::string> reports;
    feed.SetFailureReport([&](const std::string& m) { reports.push_back(m); });
    for (const char* serial : {"SN1", "SN2"}) {
        ASSERT_TRUE(log.Append(ReadOf(serial), 0));
        feed.Follow(log.LastLine());
    }
    EXPECT_TRUE(feed.Unavailable());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("cannot be written there"), std::string::npos) << reports[0];
    EXPECT_EQ(LoggedIn(dir.File("state")).size(), 3u);

    // A file where the store's folder would be.
    WriteBytes(dir.File("file"), "x");
    HistoryStore store;
    EXPECT_FALSE(store.Open(dir.File("file/history.db")));
    EXPECT_EQ(store.Fault(), StoreFault::ReadOnly);
    EXPECT_NE(store.Message().find(dir.File("file")), std::string::npos) << store.Message();
}

TEST(HistoryFeedFaults, AFullDiskLeavesNoHalfImportAndTheStoreCatchesUpLater) {
    TempDir dir;
    const std::string folder = dir.File("state");
    SessionLog log(folder);
    // A log of many events before the store is first opened, on a disk with
    // room for the log but not for the store's copy of it.
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(log.Append(ReadOf("SN" + std::to_string(i)), 0));
    const std::size_t logSize = ReadBytes(log.CurrentPath()).size();
    HistoryFeed feed(folder);
    std::vector<std::string> reports;
    feed.SetFailureReport([&](const std::string& m) { reports.push_back(m); });
    {
        FileSizeLimit limit(logSize + 4096);
        ASSERT_TRUE(limit.Active());
        ASSERT_TRUE(log.Append(ReadOf("LAST"), 0));
        feed.Follow(log.LastLine());
    }
    EXPECT_TRUE(feed.Behind());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("the disk is full"), std::string::npos) << reports[0];
    EXPECT_TRUE(StoredIn(folder).empty()) << "the import is one transaction: none of it stays";

    ASSERT_TRUE(log.Append(ReadOf("AFTER"), 0));
    feed.Follow(log.LastLine());
    EXPECT_FALSE(feed.Behind());
    EXPECT_EQ(StoredIn(folder).size(), 402u);
}

TEST(HistoryFeedFaults, TwoProgramsLoggingAtOnceFeedOneStoreWithEveryEventOnce) {
    TempDir dir;
    const std::string folder = dir.File("state");
    constexpr int WRITERS = 2;
    constexpr int EACH = 60;
    std::vector<pid_t> children;
    for (int w = 0; w < WRITERS; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SessionLog log(folder);
            HistoryFeed feed(folder, {5000, ""});
            bool ok = true;
            for (int i = 0; i < EACH; ++i) {
                ok = log.Append(ReadOf("W" + std::to_string(w) + "-" + std::to_string(i)), 0) && ok;
                feed.Follow(log.LastLine());
            }
            _exit(ok && !feed.Behind() && !feed.Unavailable() ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<SessionLogEntry> logged = LoggedIn(folder);
    const std::vector<StoredEvent> stored = StoredIn(folder);
    ASSERT_EQ(logged.size(), static_cast<std::size_t>(WRITERS * EACH));
    ASSERT_EQ(stored.size(), logged.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].seq, logged[i].seq);
        EXPECT_EQ(stored[i].json, logged[i].text);
    }
}

}  // namespace
