// The calibration history's questions (files/HistoryQueries.h) asked of a real
// store fed from a real session log: jobs as the events form them, units with
// their intervals and due dates, drift per test point, one job by its name,
// and the same answers from a store made again from the log.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "files/CalibrationJobs.h"
#include "files/HistoryImport.h"
#include "files/HistoryQueries.h"
#include "files/HistoryStore.h"
#include "support/SampleJobs.h"
#include "support/ScratchFolder.h"

namespace {

// Writes calibration events into a session log, lets the store catch up from it, and checks what
// HistoryQueries makes of them. Most questions go through Ask(), which opens the store if needed
// and brings it up to date first, so a test can log further events and simply ask again.
// Calibrate() logs the five events of a complete job; since a job is named by its station and the
// number of its first event, the order of the logging calls decides the ids expected later. Dates
// are worked out from JOB_DAY, which is 2027-01-04.
const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {50, -0.2, 0.0}, {100, 0.3, -0.01}};
// The reading error of 0.6 at target 50 is over the tolerance of 0.5, so a check with these points
// fails, while the current errors stay within 0.05. The largest reading error in GOOD is 0.3, so
// that one passes.
const std::vector<SamplePoint> DRIFTED = {{0, 0.4, 0.02}, {50, 0.6, 0.01}, {100, 0.1, -0.02}};

class HistoryQueriesTest : public ::testing::Test {
protected:
    // Brings the store up to date from the log and asks it.
    HistoryQueries& Ask() {
        // Tests close the store to work on its file; this opens it again at the next question.
        if (!store.IsOpen()) {
            EXPECT_TRUE(store.Open(HistoryStorePath(folder))) << store.Message();
        }
        std::string error;
        // Runs at every call, so events logged since the last question are in the store before the
        // answer is made.
        EXPECT_TRUE(CatchUpFromLog(store, folder, nullptr, &error)) << error;
        return queries;
    }
    // Asks for one unit's jobs after a catch-up. A failed query is reported with its message and
    // the test goes on, so callers check the size before they index.
    std::vector<CalibrationJob> Jobs(const std::string& serial) {
        std::vector<CalibrationJob> jobs;
        EXPECT_TRUE(Ask().UnitJobs(serial, jobs)) << queries.Message();
        return jobs;
    }
    std::vector<UnitDue> Units(const std::string& today) {
        std::vector<UnitDue> units;
        EXPECT_TRUE(Ask().Units(today, units)) << queries.Message();
        return units;
    }
    // A whole calibration: read, as-found check, write, as-left check, record.
    void Calibrate(const std::string& serial, std::time_t when, const std::vector<SamplePoint>& found,
                   const std::string& certificate) {
        // The steps are 60 seconds apart and logged in time order. They take five event numbers,
        // so a second call in a fresh log starts its job at event 6.
        ASSERT_TRUE(log.Read(serial, when));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, serial, when + 60, found));
        ASSERT_TRUE(log.Write(serial, when + 120));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsLeft, serial, when + 180, GOOD));
        ASSERT_TRUE(log.Record(serial, when + 240, certificate));
    }

    // The order of these members matters: they are initialised from top to bottom, `folder` needs
    // `dir`, `log` needs `folder`, and `queries` is built on `store`.
    ScratchFolder dir;
    std::string folder = dir.File("state");
    JobLog log{folder};
    HistoryStore store{{1000, "BENCH-3"}};
    HistoryQueries queries{store};
};

TEST_F(HistoryQueriesTest, AJobHoldsItsChecksAndWritesAndIsClosedByItsRecord) {
    Calibrate("SN1", JOB_DAY, DRIFTED, "VC-BENCH-3-2027-0001");
    // Comes 60 seconds after the record, so it is the record and not a pause that ends the first
    // job.
    ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, "SN1", JOB_DAY + 300, GOOD));  // after the record

    const std::vector<CalibrationJob> jobs = Jobs("SN1");
    ASSERT_EQ(jobs.size(), 2u);
    const CalibrationJob& job = jobs[0];
    // The station, a colon and the number of the job's first event.
    EXPECT_EQ(job.id, "BENCH-3:1");
    EXPECT_EQ(job.state, JobState::Closed);
    EXPECT_EQ(job.user, "anna");
    EXPECT_EQ(job.events, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(job.asFound && job.asLeft);
    EXPECT_FALSE(job.asFound->passes);
    // The as-found failure stays visible although the as-left check passed; the two results are
    // kept apart.
    EXPECT_TRUE(job.AsFoundFailed());
    EXPECT_TRUE(job.asLeft->passes);
    EXPECT_EQ(job.asLeft->points.size(), 3u);
    EXPECT_EQ(job.writes, 1);
    EXPECT_EQ(job.writesVerified, 1);
    // Compares addresses: with an as-left check present, LeftWith() must point at that very member
    // and not at the as-found one.
    EXPECT_EQ(job.LeftWith(), &*job.asLeft);
    ASSERT_EQ(job.records.size(), 1u);
    EXPECT_EQ(job.records[0].certificate, "VC-BENCH-3-2027-0001");
    EXPECT_EQ(job.Revision(), 1);
    // The closed job is never changed: the later check opened the next one.
    EXPECT_EQ(jobs[1].state, JobState::Open);
    EXPECT_EQ(jobs[1].events, (std::vector<std::int64_t>{6}));
}

TEST_F(HistoryQueriesTest, AJobLeftUnrecordedEndsAtAReadLongAfterItsLastEvent) {
    ASSERT_TRUE(log.Read("SN2", JOB_DAY));
    ASSERT_TRUE(log.Read("SN2", JOB_DAY + 2 * HOUR));  // the same job, read again
    // With N for JOB_IDLE_HOURS, this is N + 1 hours after the job began but N - 1 after the read
    // before it. It stays in the job, so idle time counts from the last event and not from the
    // first.
    ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, "SN2", JOB_DAY + (JOB_IDLE_HOURS + 1) * HOUR, GOOD));
    // The gap to the check is (2N + 3) - (N + 1) = N + 2 hours, longer than the idle limit, so
    // this read starts a new job.
    ASSERT_TRUE(log.Read("SN2", JOB_DAY + (2 * JOB_IDLE_HOURS + 3) * HOUR));  // long after: a new job
    // Another station's read is that station's job.
    JobLog other(dir.File("other"), "BENCH-7");
    ASSERT_TRUE(other.Read("SN2", JOB_DAY + HOUR));
    std::vector<SessionLogEntry> entries;
    ASSERT_EQ(ReadSessionLog(dir.File("other"), entries, nullptr, nullptr), SessionLogRead::Ok);
    // Called for its effect: it opens the store and brings in this station's log, which has to
    // happen before events are added directly.
    Ask();
    ASSERT_TRUE(store.Add(entries, 0));

    const std::vector<CalibrationJob> jobs = Jobs("SN2");
    // The other station's read falls an hour after the first job began and before its check, yet
    // it neither joins nor splits that job. Its own job comes second in the list, by its start
    // time.
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].id, "BENCH-3:1");
    EXPECT_EQ(jobs[0].state, JobState::Unrecorded);
    EXPECT_EQ(jobs[0].events, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(jobs[1].id, "BENCH-7:1");
    EXPECT_EQ(jobs[1].state, JobState::Open);
    EXPECT_EQ(jobs[2].id, "BENCH-3:4");
    EXPECT_EQ(jobs[2].state, JobState::Open);

    std::optional<CalibrationJob> open;
    // Of the unit's two jobs at BENCH-3 the first is unrecorded, so the later one is the open job.
    // The open job at BENCH-7 must not be returned for this station.
    ASSERT_TRUE(queries.OpenJob("BENCH-3", "SN2", "G100", open));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->id, "BENCH-3:4");
}

TEST_F(HistoryQueriesTest, ACorrectionIsANewRevisionAndAnIssueAgainChangesNothing) {
    Calibrate("SN3", JOB_DAY, GOOD, "VC-BENCH-3-2027-0003");
    // Both later records name the job they belong to, so they reach the closed BENCH-3:1 instead
    // of opening another job.
    ASSERT_TRUE(log.Record("SN3", JOB_DAY + DAY, "VC-BENCH-3-2027-0003", 1, "BENCH-3:1"));         // again
    ASSERT_TRUE(log.Record("SN3", JOB_DAY + 2 * DAY, "VC-BENCH-3-2027-0003", 2, "BENCH-3:1", 1));  // corrected

    std::optional<CalibrationJob> job;
    ASSERT_TRUE(Ask().JobById("BENCH-3:1", job)) << queries.Message();
    ASSERT_TRUE(job);
    // Three record events were logged, but the second repeats revision 1 and adds no entry.
    ASSERT_EQ(job->records.size(), 2u);
    EXPECT_EQ(job->records[0].revision, 1);
    EXPECT_EQ(job->records[1].revision, 2);
    EXPECT_EQ(job->records[1].corrects, 1);
    EXPECT_EQ(job->Revision(), 2);

    // An unknown or malformed name is an empty answer, not an error. BENCH-3:2 is a real event,
    // but no job begins with it. `job` still holds a value at the first pass, so it must be
    // cleared.
    for (const char* none : {"BENCH-3:2", "BENCH-9:1", "nothing", "BENCH-3:", ":1"}) {
        ASSERT_TRUE(queries.JobById(none, job)) << none;
        EXPECT_FALSE(job) << none;
    }
}

TEST_F(HistoryQueriesTest, DueDatesFollowTheLastPassingJobAndTheUnitsOrTypesInterval) {
    Calibrate("SN4", JOB_DAY, GOOD, "VC-1");              // default interval
    Calibrate("SN5", JOB_DAY, DRIFTED, "VC-2");           // own interval; as found failed
    Calibrate("SN6", JOB_DAY - 400 * DAY, GOOD, "VC-3");  // overdue
    ASSERT_TRUE(log.Read("SN7", JOB_DAY));                // never checked: due now
    // Settings are events in the same log. They come after the calibrations here and still decide
    // the due dates of those earlier jobs.
    ASSERT_TRUE(log.Append(
        log.Event(SessionEventKind::UnitSet, "SN5").Number("interval_days", 40).Text("tag", "PT-101"), JOB_DAY));
    // Gives 180 days to SN4, SN6 and SN7, which have no interval of their own. SN5 keeps its own
    // 40, and SN8, with no job, gets 365.
    ASSERT_TRUE(log.Append(log.Event(SessionEventKind::TypeSet, "", "G100").Number("interval_days", 180), JOB_DAY));
    ASSERT_TRUE(log.Append(log.Event(SessionEventKind::UnitSet, "SN8").Text("tag", "LT-7"), JOB_DAY));  // no job

    const std::vector<UnitDue> units = Units("2027-01-20");
    ASSERT_EQ(units.size(), 5u);
    struct Expected {
        const char* serial;
        DueState state;
        const char* due;
        int interval;
        const char* tag;
        int suggested;
        long long daysLeft;
    };
    // In the order of the answer: units without a due date first, then by date. SN5 was done on
    // 2027-01-04, so 40 days give 2027-02-13, which is 24 days after the 20th. SN6 was done on
    // 2025-11-30, so 180 days give 2026-05-29, 236 days before it. SN5 failed as found, and the
    // interval suggested for it is 20, half of its 40.
    const Expected expected[] = {
        {"SN7", DueState::DueNow, "", 180, "", 0, 0},
        {"SN8", DueState::DueNow, "", 365, "LT-7", 0, 0},
        {"SN6", DueState::Overdue, "2026-05-29", 180, "", 0, -236},
        {"SN5", DueState::DueSoon, "2027-02-13", 40, "PT-101", 20, 24},
        {"SN4", DueState::InDate, "2027-07-03", 180, "", 0, 164},
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(expected[i].serial);
        EXPECT_EQ(units[i].serial, expected[i].serial);
        EXPECT_EQ(units[i].state, expected[i].state);
        EXPECT_EQ(units[i].dueDate, expected[i].due);
        EXPECT_EQ(units[i].intervalDays, expected[i].interval);
        EXPECT_EQ(units[i].tag, expected[i].tag);
        EXPECT_EQ(units[i].suggestedIntervalDays, expected[i].suggested);
        EXPECT_EQ(units[i].daysLeft, expected[i].daysLeft);
    }
    // This is SN5: it failed as found, but the check after the write passed, and that is how the
    // unit was left.
    EXPECT_EQ(units[3].lastVerdict, "pass");
    EXPECT_EQ(units[3].lastDate, "2027-01-04");

    std::vector<UnitDue> due;
    ASSERT_TRUE(queries.DueList("2027-01-20", 30, due));
    // Within 30 days come the two units due now, SN6 and SN5 with 24 days left; SN4 has 164.
    EXPECT_EQ(due.size(), 4u) << "SN4 is due later";
    ASSERT_TRUE(queries.DueList("2027-01-20", 0, due));
    // With 0 days ahead SN5 drops out too, and the overdue unit and the two due now remain.
    EXPECT_EQ(due.size(), 3u);
    // The 30th of February has the right form but is no date; the query must fail and name it, not
    // move on to March.
    EXPECT_FALSE(queries.Units("2027-02-30", due));
    EXPECT_NE(queries.Message().find("2027-02-30"), std::string::npos);
}

TEST_F(HistoryQueriesTest, AWriteAfterTheLastCheckLeavesTheUnitUnchecked) {
    ASSERT_TRUE(log.Read("SN9", JOB_DAY));
    ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, "SN9", JOB_DAY + 60, GOOD));
    std::vector<UnitDue> units = Units("2027-01-05");
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].lastVerdict, "pass") << "left as found";
    // With nothing written, the as-found check also tells how the unit was left, so it sets the
    // due date: 365 days after 2027-01-04.
    EXPECT_EQ(units[0].dueDate, "2028-01-04");
    ASSERT_TRUE(log.Write("SN9", JOB_DAY + 120));
    units = Units("2027-01-05");
    // The write belongs to the same open job, so its earlier check no longer describes the unit.
    // No passing job is left to count from, and the unit is due now.
    EXPECT_EQ(units[0].lastVerdict, "unchecked");
    EXPECT_EQ(units[0].state, DueState::DueNow);
}

TEST_F(HistoryQueriesTest, DriftIsEachPointsAsFoundErrorLessTheAsLeftErrorOfTheJobBefore) {
    Calibrate("SN10", JOB_DAY - 365 * DAY, GOOD, "VC-1");
    Calibrate("SN10", JOB_DAY, DRIFTED, "VC-2");

    std::vector<DriftStep> steps;
    ASSERT_TRUE(Ask().Drift("SN10", steps)) << queries.Message();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].previousJob, "");
    // The first job is listed as a step too, but its drift is empty and not zero.
    EXPECT_FALSE(steps[0].points[0].reading.drift) << "nothing to drift from";
    const DriftStep& step = steps[1];
    // The first calibration took events 1 to 5, so the second job begins at 6.
    EXPECT_EQ(step.job, "BENCH-3:6");
    EXPECT_EQ(step.previousJob, "BENCH-3:1");
    EXPECT_EQ(step.date, "2027-01-04");
    ASSERT_EQ(step.points.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(step.points[i].target, GOOD[i].target);
        ASSERT_TRUE(step.points[i].reading.drift && step.points[i].current.drift);
        // At target 50 this is 0.6 - (-0.2) = 0.8, and at target 100 it is 0.1 - 0.3 = -0.2: drift
        // keeps its sign. The small margin allows for floating-point rounding.
        EXPECT_NEAR(*step.points[i].reading.drift, DRIFTED[i].readingError - GOOD[i].readingError, 1e-9);
        EXPECT_NEAR(*step.points[i].current.drift, DRIFTED[i].currentError - GOOD[i].currentError, 1e-9);
        EXPECT_EQ(step.points[i].reading.tolerance, 0.5);
        EXPECT_EQ(step.points[i].current.tolerance, 0.05);
    }
}

TEST_F(HistoryQueriesTest, AStoreMadeAgainFromTheLogAnswersTheSame) {
    Calibrate("SN11", JOB_DAY - 100 * DAY, DRIFTED, "VC-1");
    Calibrate("SN12", JOB_DAY, GOOD, "VC-2");
    ASSERT_TRUE(log.Append(log.Event(SessionEventKind::UnitSet, "SN11").Number("interval_days", 90), JOB_DAY));
    const std::vector<UnitDue> before = Units("2027-01-20");
    const std::vector<CalibrationJob> jobsBefore = Jobs("SN11");
    std::vector<StoredEvent> eventsBefore;
    ASSERT_TRUE(store.AllEvents(eventsBefore));
    // The store is closed before the rebuild, so that the old file is not held open while it is
    // made again.
    store.Close();

    std::string error;
    ASSERT_TRUE(RebuildFromLog(folder, {1000, "BENCH-3"}, nullptr, &error)) << error;
    std::vector<StoredEvent> eventsAfter;
    ASSERT_TRUE(store.Open(HistoryStorePath(folder)));
    // Read before Units() below, whose catch-up could add events; this compares what the rebuild
    // alone produced.
    ASSERT_TRUE(store.AllEvents(eventsAfter));
    EXPECT_EQ(eventsAfter, eventsBefore);
    const std::vector<UnitDue> after = Units("2027-01-20");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].serial, before[i].serial);
        EXPECT_EQ(after[i].dueDate, before[i].dueDate);
        EXPECT_EQ(after[i].lastJob, before[i].lastJob);
    }
    const std::vector<CalibrationJob> jobsAfter = Jobs("SN11");
    ASSERT_EQ(jobsAfter.size(), jobsBefore.size());
    EXPECT_EQ(jobsAfter[0].events, jobsBefore[0].events);
}

// The due list reads one summary a unit, made again from the unit's events
// once new ones came: after each event, in a store brought up from version 2,
// and (not kept, but answered from the events) while another program holds
// the store locked.
TEST_F(HistoryQueriesTest, EachUnitsSummaryFollowsItsEventsAndAnUpgradedOrLockedStoreAnswersTheSame) {
    Calibrate("SN13", JOB_DAY, GOOD, "VC-1");
    Calibrate("SN14", JOB_DAY - 300 * DAY, DRIFTED, "VC-2");
    // Goes through Ask(), so each call first brings in the events logged since the one before. The
    // strings also pin the order of the units, earliest due date first.
    const auto dueDates = [&] {
        std::vector<std::string> dates;
        for (const UnitDue& u : Units("2027-01-20")) dates.push_back(u.serial + " " + u.dueDate + " " + u.lastVerdict);
        return dates;
    };
    // No interval is set in this test, so 365 days apply: SN14 was done on 2026-03-10 and SN13 on
    // 2027-01-04.
    const std::vector<std::string> expected = {"SN14 2027-03-10 pass", "SN13 2028-01-04 pass"};
    EXPECT_EQ(dueDates(), expected);
    // A write in a new job: the unit unchecked, due as its last passing job left it.
    ASSERT_TRUE(log.Write("SN13", JOB_DAY + DAY));
    EXPECT_EQ(dueDates(), (std::vector<std::string>{"SN14 2027-03-10 pass", "SN13 2028-01-04 unchecked"}));
    // Checks the write of the new job, so that job now passes and the due date moves one day, from
    // 2028-01-04 to 2028-01-05.
    ASSERT_TRUE(log.Check(SessionEventKind::CheckAsLeft, "SN13", JOB_DAY + DAY + 60, GOOD));
    EXPECT_EQ(dueDates(), (std::vector<std::string>{"SN14 2027-03-10 pass", "SN13 2028-01-05 pass"}));
    const std::vector<std::string> now = dueDates();

    // Version 2 had no summaries.
    store.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(HistoryStorePath(folder).c_str(), &db), SQLITE_OK);
    // Takes the file back to version 2 by hand: both summary tables go and the version number is
    // set back, so the next open has to upgrade it.
    ASSERT_EQ(
        sqlite3_exec(db, "DROP TABLE unit_jobs; DROP TABLE unit_jobs_stale; UPDATE schema_version SET version = 2",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    // The first question after the change opens the store again, and the answers must match those
    // given before the tables were dropped.
    EXPECT_EQ(dueDates(), now);
    EXPECT_EQ(store.SchemaVersion(), 3);

    // Locked by another program while a summary is stale.
    ASSERT_TRUE(log.Read("SN15", JOB_DAY));
    ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, "SN15", JOB_DAY + 60, GOOD));
    std::string error;
    // Called directly and not through Ask() with a query, because a query would bring the summary
    // of SN15 up to date and the stale case would be lost.
    ASSERT_TRUE(CatchUpFromLog(store, folder, nullptr, &error)) << error;
    store.Close();
    HistoryStore briefly({10, "BENCH-3"});
    // Opened before the lock is taken, so that just the question itself runs against the locked
    // store.
    ASSERT_TRUE(briefly.Open(HistoryStorePath(folder)));
    ASSERT_EQ(sqlite3_open(HistoryStorePath(folder).c_str(), &db), SQLITE_OK);
    // Takes SQLite's write lock at once, without waiting for a first change. Other connections can
    // still read but cannot save a summary.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    HistoryQueries locked(briefly);
    std::vector<UnitDue> units;
    ASSERT_TRUE(locked.Units("2027-01-20", units)) << locked.Message();
    // By due date: SN14 on 2027-03-10, SN15 on 2028-01-04, SN13 on 2028-01-05. SN15 in the middle
    // shows that the unit without a current summary is neither missing nor out of place.
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1].serial, "SN15");
    EXPECT_EQ(units[1].dueDate, "2028-01-04");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace
