// Issuing a calibration record (session/RecordIssue.h) on a real session log
// and history: the station's next certificate number of the year, the open
// job it closes with its next due date, the same record again once closed,
// a correction's revision, and the log answering when the store cannot.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "files/CalibrationJobs.h"
#include "session/HistoryFeed.h"
#include "session/JobStage.h"
#include "session/RecordIssue.h"
#include "support/SampleJobs.h"
#include "support/ScratchFolder.h"

namespace {

const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {100, 0.2, 0.0}};

// Checks how a number is written and how the next one is found, without a log or a store.
TEST(RecordIssue, CertificateNumbersCountPerStationAndYear) {
    // The count is padded to four digits, so 42 gives 0042, while 12345 keeps all five. The space
    // and the slash in the station's name each become a hyphen.
    EXPECT_EQ(CertificateNumber("BENCH-3", 2027, 42), "VC-BENCH-3-2027-0042");
    EXPECT_EQ(CertificateNumber("lab pc/2", 2027, 12345), "VC-lab-pc-2-2027-12345");

    // Only the kind and the JSON text are filled in, so the number has to be found in the JSON.
    const auto issued = [](const std::string& certificate) {
        StoredEvent e;
        e.kind = "record-issued";
        e.json = "{\"event\":\"record-issued\",\"certificate\":\"" + certificate + "\"}";
        return e;
    };
    // For BENCH-3 in 2027 only 0001 and 0007 count, which makes 8 the next. BENCH-30 merely begins
    // with the same letters, 00x8 is not a number, and an empty certificate is passed over. The
    // year 2026 has its own count, where 11 leads to 12.
    const std::vector<StoredEvent> events = {
        issued("VC-BENCH-3-2027-0001"), issued("VC-BENCH-3-2027-0007"), issued("VC-BENCH-30-2027-0009"),
        issued("VC-BENCH-3-2026-0011"), issued("VC-BENCH-3-2027-00x8"), issued(""),
    };
    EXPECT_EQ(NextCertificateNumber(events, "BENCH-3", 2027), 8);
    EXPECT_EQ(NextCertificateNumber(events, "BENCH-3", 2026), 12);
    // A station with nothing issued starts at 1.
    EXPECT_EQ(NextCertificateNumber(events, "BENCH-7", 2027), 1);
}

// The log and the feed work on one folder, so what a test appends to the log is what the feed
// answers from.
class RecordIssueTest : public ::testing::Test {
protected:
    // Returns a value, so it has to use EXPECT: a gtest ASSERT needs a function returning void.
    // The year is passed in, which keeps the numbers independent of the clock.
    RecordIssue Prepare() {
        RecordIssue issue;
        std::string error;
        EXPECT_TRUE(PrepareRecordIssue(feed, "BENCH-3", {"G100", "Vornel 1.0.7", "SN1"}, 2027, &issue, &error))
            << error;
        return issue;
    }
    // Logs the issue as done. The next Prepare finds the certificate through this event.
    void Issued(const RecordIssue& issue, std::time_t when) {
        SessionEvent e = log.Event(SessionEventKind::RecordIssued, "SN1");
        AddRecordIssueDetails(issue, e);
        ASSERT_TRUE(log.Append(e, when));
    }

    ScratchFolder dir;
    // The order of these members matters: folder is made from dir, and the log and the feed from
    // folder.
    std::string folder = dir.File("state");
    JobLog log{folder};
    HistoryFeed feed{folder, {1000, "BENCH-3"}};
};

TEST_F(RecordIssueTest, TheRecordClosesTheOpenJobAndIsTheSameWhenIssuedAgain) {
    ASSERT_TRUE(log.Record("SN0", JOB_DAY - DAY, "VC-BENCH-3-2027-0004"));  // another unit's, numbered before
    ASSERT_TRUE(log.Read("SN1", JOB_DAY));
    ASSERT_TRUE(log.Write("SN1", JOB_DAY + 60));
    ASSERT_TRUE(log.Check(SessionEventKind::CheckAsLeft, "SN1", JOB_DAY + 120, GOOD));
    ASSERT_TRUE(log.Append(log.Event(SessionEventKind::UnitSet, "SN1").Number("interval_days", 90), JOB_DAY));

    const RecordIssue first = Prepare();
    // The other unit's record is the first event in the log and this unit's read the second, hence
    // the 2.
    EXPECT_EQ(first.job, "BENCH-3:2");
    EXPECT_EQ(first.certificate, "VC-BENCH-3-2027-0005");
    EXPECT_EQ(first.revision, 1);
    EXPECT_EQ(first.nextDue, "2027-04-04");
    Issued(first, JOB_DAY + 180);

    // With the job closed and nothing new read, the same job and number come back instead of 0006.
    const RecordIssue again = Prepare();
    EXPECT_EQ(again.job, first.job);
    EXPECT_EQ(again.certificate, first.certificate);
    EXPECT_EQ(again.revision, 1);
    EXPECT_EQ(again.nextDue, first.nextDue);
    Issued(again, JOB_DAY + 240);
    std::vector<StoredEvent> events;
    ASSERT_TRUE(feed.UnitEvents("SN1", events));
    std::vector<CalibrationJob> jobs = FormJobs(events);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].records.size(), 1u) << "issued again, the job stays as it was";

    // A correction: the same number, the next revision, naming the one it corrects.
    const RecordIssue corrected = CorrectionOf(jobs[0], 90);
    EXPECT_EQ(corrected.certificate, first.certificate);
    EXPECT_EQ(corrected.revision, 2);
    EXPECT_EQ(corrected.corrects, 1);
    // Unlike the repeated issue above, a higher revision does add a second record to the job.
    Issued(corrected, JOB_DAY + DAY);
    ASSERT_TRUE(feed.UnitEvents("SN1", events));
    jobs = FormJobs(events);
    ASSERT_EQ(jobs[0].records.size(), 2u);
    EXPECT_EQ(jobs[0].Revision(), 2);

    // The unit read again: a new job, a new number.
    ASSERT_TRUE(log.Read("SN1", JOB_DAY + 2 * DAY));
    const RecordIssue next = Prepare();
    // The repeated issue and the correction both carried 0005, so they used up no number of their
    // own.
    EXPECT_EQ(next.certificate, "VC-BENCH-3-2027-0006");
    EXPECT_EQ(next.nextDue, "") << "nothing checked in the new job";
}

TEST_F(RecordIssueTest, AStoreThatCannotBeUsedLeavesTheAnswersToTheLog) {
    ASSERT_TRUE(log.Read("SN1", JOB_DAY));
    ASSERT_TRUE(log.Write("SN1", JOB_DAY + 60));
    // The temporary stream is closed at the end of this statement, so the damaged text is on disk
    // before the feed first looks at the store.
    std::ofstream(HistoryStorePath(folder), std::ios::trunc) << "damaged beyond use\n";
    std::string reported;
    // Each message gets a newline, which lets the last check below count the reports.
    feed.SetFailureReport([&](const std::string& message) { reported += message + "\n"; });

    const RecordIssue issue = Prepare();
    EXPECT_EQ(issue.job, "BENCH-3:1");
    EXPECT_EQ(issue.certificate, "VC-BENCH-3-2027-0001");
    std::optional<CalibrationJob> open;
    ASSERT_TRUE(feed.OpenJob("BENCH-3", {"G100", "Vornel 1.0.7", "SN1"}, open));
    ASSERT_TRUE(open);
    // The write found in the open job is what makes the check an as-left one.
    const CheckStageDecision stage = DecideCheckStage(false, open);
    EXPECT_EQ(stage.stage, CheckStage::AsLeft);
    EXPECT_EQ(CheckStageNote(stage),
              "as left: the unit's open calibration job BENCH-3:1 holds a write (" + open->lastWriteTime + ")");
    EXPECT_TRUE(feed.Unavailable());
    EXPECT_NE(reported.find("is not a database, or it is damaged"), std::string::npos) << reported;
    // The first newline being the last character means one message. An empty text would pass here
    // too, which the line above rules out.
    EXPECT_EQ(reported.find('\n'), reported.size() - 1) << "said once\n" << reported;
}

}  // namespace
