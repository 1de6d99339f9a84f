// The units' summaries the due list reads (one row a unit): the list is
// answered from them, each made once and again only for a unit with new
// events, and always the answer the unit's every event gives.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "files/CalendarDays.h"
#include "files/CalibrationJobs.h"
#include "files/HistoryImport.h"
#include "files/HistoryQueries.h"
#include "files/HistoryStore.h"
#include "support/SampleJobs.h"
#include "support/ScratchFolder.h"

namespace {

const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {100, 0.3, -0.01}};
const std::vector<SamplePoint> BAD = {{0, 0.9, 0.02}, {100, 0.1, -0.02}};
constexpr char TODAY[] = "2027-01-20";

class HistorySummariesTest : public ::testing::Test {
protected:
    void Calibrate(const std::string& serial, std::time_t when, const std::vector<SamplePoint>& found) {
        ASSERT_TRUE(log.Read(serial, when));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, serial, when + 60, found));
        ASSERT_TRUE(log.Record(serial, when + 240, "VC-" + serial));
    }
    void CatchUp() {
        if (!store.IsOpen()) {
            ASSERT_TRUE(store.Open(HistoryStorePath(folder))) << store.Message();
        }
        std::string error;
        ASSERT_TRUE(CatchUpFromLog(store, folder, nullptr, &error)) << error;
    }
    // "serial due-date verdict" of each unit, as the queries answer.
    std::vector<std::string> Answer() {
        std::vector<UnitDue> units;
        EXPECT_TRUE(queries.Units(TODAY, units)) << queries.Message();
        return Lines(units);
    }
    // The same made from every event, as without summaries.
    std::vector<std::string> FromEveryEvent() {
        std::vector<StoredEvent> events;
        EXPECT_TRUE(store.JobEvents(events)) << store.Message();
        long long day = 0;
        EXPECT_TRUE(DayOfDate(TODAY, &day));
        return Lines(UnitsOfJobs(FormJobs(events), events, day));
    }
    // Rows of `table`, read past the store.
    long long Count(const char* table) {
        sqlite3* db = nullptr;
        long long rows = -1;
        if (sqlite3_open_v2(HistoryStorePath(folder).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* count = nullptr;
            const std::string sql = std::string("SELECT count(*) FROM ") + table;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) == SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                rows = sqlite3_column_int64(count, 0);
            sqlite3_finalize(count);
        }
        sqlite3_close(db);
        return rows;
    }
    static std::vector<std::string> Lines(const std::vector<UnitDue>& units) {
        std::vector<std::string> lines;
        for (const UnitDue& u : units)
            lines.push_back(u.serial + " " + u.type + " " + u.dueDate + " " + u.lastVerdict + " " + u.lastJob + " " +
                            std::to_string(u.suggestedIntervalDays) + " " + u.tag);
        return lines;
    }

    ScratchFolder dir;
    std::string folder = dir.File("state");
    JobLog log{folder};
    HistoryStore store{{1000, "BENCH-3"}};
    HistoryQueries queries{store};
};

TEST_F(HistorySummariesTest, AUnitWithNewEventsIsSummarisedAgain) {
    Calibrate("SN1", JOB_DAY - 400 * DAY, GOOD);
    Calibrate("SN2", JOB_DAY - 10 * DAY, BAD);
    CatchUp();
    const std::vector<std::string> first = Answer();
    EXPECT_EQ(first, FromEveryEvent());
    // Answered from the summaries, each unit's made once.
    EXPECT_EQ(Count("unit_jobs"), 2);
    EXPECT_EQ(Count("unit_jobs_stale"), 0);
    // SN1 is calibrated again, SN2 given a tag: both change.
    Calibrate("SN1", JOB_DAY, GOOD);
    ASSERT_TRUE(log.Append(log.Event(SessionEventKind::UnitSet, "SN2").Text("tag", "PT-7"), JOB_DAY));
    CatchUp();
    EXPECT_EQ(Count("unit_jobs_stale"), 2);
    const std::vector<std::string> second = Answer();
    EXPECT_NE(second, first);
    EXPECT_EQ(second, FromEveryEvent());
    EXPECT_EQ(Answer(), second) << "asked again: the same";
}

// Events that come in while a summary is being made (another program writes
// between the marks read and the summary kept) leave the unit stale, so the
// next question makes it again instead of keeping the older one.
TEST_F(HistorySummariesTest, EventsArrivingWhileASummaryIsMadeKeepTheUnitStale) {
    Calibrate("SN1", JOB_DAY - 400 * DAY, GOOD);
    CatchUp();
    std::vector<StaleUnit> stale;
    ASSERT_TRUE(store.StaleUnits(stale));
    ASSERT_EQ(stale.size(), 1u);
    std::vector<StoredEvent> events;
    ASSERT_TRUE(store.EventsOfUnit("SN1", events));
    const std::vector<UnitJobSummary> made = SummariesOfJobs(FormJobs(events));
    Calibrate("SN1", JOB_DAY, BAD);
    CatchUp();
    ASSERT_TRUE(store.ReplaceUnitSummaries(stale, made));
    EXPECT_EQ(Count("unit_jobs_stale"), 1) << "the later events' mark is kept";
    EXPECT_EQ(Answer(), FromEveryEvent());
    EXPECT_EQ(Count("unit_jobs_stale"), 0);
}

}  // namespace
