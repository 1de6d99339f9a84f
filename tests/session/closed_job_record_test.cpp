// A closed job's record made again (session/ClosedJobRecord.h) from what its
// "record-issued" event kept, on a real session log and history: the same
// text and HTML, byte for byte, with every part a record can hold; and what is
// said of a job that does not exist, is still open, or was issued by a
// version that kept nothing.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "files/CalRecord.h"
#include "files/HistoryImport.h"
#include "files/HistoryQueries.h"
#include "files/HistoryStore.h"
#include "files/RecordInputs.h"
#include "files/SessionLog.h"
#include "session/ClosedJobRecord.h"
#include "session/HistoryFeed.h"
#include "session/RecordIssue.h"
#include "support/SampleChecks.h"
#include "support/SampleJobs.h"
#include "support/ScratchFolder.h"

namespace {

// A record with every part filled: both checks with their standards, a
// read-back that differed, notes, a unit at the port named apart from the
// as-found file, and texts that are not UTF-8 or hold control characters.
CalRecordInfo FullRecord() {
    CalRecordInfo info;
    CalParams found = CheckedTable();
    found.cal_day = 5;
    found.cal_month = 3;
    found.cal_year = 2026;
    // \xE9 on its own is not valid UTF-8, so the firmware text exercises the path that must keep
    // raw bytes rather than replace them. The as-found port, COM1, also differs on purpose from
    // info.port below: a mix-up of the two would show in the compared texts.
    info.asFound = MakeAsFound(found, JOB_DAY, "Vornel 1.0.7 \xE9t\xE9", "COM1");
    info.asFound.readAt = "2027-01-04 11:00:00 +01:00";
    info.asFoundSource = "/home/anna/found \xFC.cal";
    CalParams left = found;
    left.time_2 = 300;
    info.asLeft = left;
    info.asLeftSource = AsLeftSource::ReadBack;
    info.asLeftAt = "2027-01-04 11:30:00 +01:00";
    // The values and their display texts are held side by side, 300 beside 3.00 s and 299 beside
    // 2.99 s, so a record made again has to bring back both forms and not work one out from the
    // other.
    FieldDifference d;
    d.field = "time_2";
    d.fileValue = "300";
    d.unitValue = "299";
    d.label = "Time 1";
    d.fileText = "3.00 s";
    d.unitText = "2.99 s";
    info.readBackDifferences = {d};
    // The escape character starts a terminal sequence that clears the screen. It must come through
    // storage unchanged, since the firmware is compared with the first issue exactly.
    info.firmware = "Vornel 1.0.7\x1b[2J";
    info.unitType = "G100";
    info.unitSerialNo = "SN17";
    info.port = "/dev/ttyUSB0";
    info.createdAt = "2027-01-04 11:45:00 +01:00";
    info.toolVersion = "vornel-cli 9.8.7";
    info.notes = {"The form holds changes \"quoted\" <b>", "caf\xE9 \xFF"};
    CheckRecord asFound = AsFoundSample();
    // The last member says whether the standard was overdue when used. It is false here, so the
    // PR-07 line ends with its accuracy and no warning.
    asFound.references = {{"PR-07", "pressure reference", "S-1", "C-2026-11", "2027-06-30", "0.025 %", false}};
    CheckRecord asLeft = AsLeftSample();
    // PR-07 is copied from the as-found check, so it has to appear as one line naming both stages.
    // DMM-2 has an empty serial number and accuracy, which the text leaves out, and true at the
    // end, which adds USED OVERDUE.
    asLeft.references = {asFound.references[0], {"DMM-2", "current meter", "", "C-9", "2026-12-31", "", true}};
    info.checks = {asFound, asLeft};
    info.technician = "anna";
    info.station = "BENCH-3";
    return info;
}

// Events go in through the log and job numbers come from the feed, both on the same scratch
// folder. The record is then made again from a history store filled from that log, so nothing
// passes from the first issue to the second except what was written to disk.
class ClosedJobRecordTest : public ::testing::Test {
protected:
    // The record issued now for SN17, as the window and vornel-cli log it.
    RecordIssue Issue(const CalRecordInfo& info, std::time_t when, bool keepInputs = true) {
        RecordIssue issue;
        std::string error;
        // The issue is prepared before its event is appended. That is why its trail ends at the
        // job's last earlier event and not at the record-issued event itself.
        EXPECT_TRUE(PrepareRecordIssue(feed, "BENCH-3", {"G100", "Vornel 1.0.7", "SN17"}, 2027, &issue, &error))
            << error;
        // The certificate and the job's references are set on a copy before the inputs are kept,
        // so that the event holds the same values the first document is printed from.
        CalRecordInfo issued = info;
        issued.certificate = CertificateOf(issue);
        issued.jobReferences = issue.references;
        SessionEvent e = log.Event(SessionEventKind::RecordIssued, "SN17");
        AddRecordIssueDetails(issue, e);
        if (keepInputs) e.details.push_back(RecordInputsDetail(issued));
        EXPECT_TRUE(log.Append(e, when));
        // Kept for the byte-for-byte comparisons. A second call replaces it.
        first = issued;
        return issue;
    }
    ClosedJobRecordResult Again(const std::string& id, CalRecordInfo& info, std::string* why) {
        // A store opened for this call alone and caught up from the log, so the answer cannot rest
        // on anything left in memory by Issue.
        HistoryStore store({1000, "BENCH-3"});
        EXPECT_TRUE(OpenCaughtUp(store));
        return ClosedJobRecord(store, id, info, why);
    }
    // The store beside the log with all of the log in it, as vornel-cli opens it.
    bool OpenCaughtUp(HistoryStore& store) {
        HistoryImportCounts counts;
        std::string error;
        // Catching up runs only if the store opened. The error text is dropped, as callers look at
        // the result alone.
        return store.Open(HistoryStorePath(folder)) && CatchUpFromLog(store, folder, &counts, &error);
    }

    // The declaration order matters: folder is made from dir, and log and feed are built on
    // folder, so each must come after what it uses.
    ScratchFolder dir;
    std::string folder = dir.File("state");
    JobLog log{folder};
    HistoryFeed feed{folder, {1000, "BENCH-3"}};
    CalRecordInfo first;
};

TEST_F(ClosedJobRecordTest, TheRecordMadeAgainIsTheSameDocumentByteForByte) {
    ASSERT_TRUE(log.Read("SN17", JOB_DAY));
    ASSERT_TRUE(log.Write("SN17", JOB_DAY + 60));
    // Both values are taken before Issue, which appends an event of its own and would move them
    // on.
    const std::int64_t lastBefore = log.LastSeq();
    const std::string lastDigest = log.Log().LastDigest();
    const RecordIssue issue = Issue(FullRecord(), JOB_DAY + 120);
    EXPECT_EQ(issue.trailSeq, lastBefore) << "the job's last event before the record";
    EXPECT_EQ(issue.trailDigest, lastDigest) << "what the record-issued line's prev_sha256 names";

    CalRecordInfo again;
    std::string why;
    ASSERT_EQ(Again(issue.job, again, &why), ClosedJobRecordResult::Ok) << why;
    EXPECT_EQ(CalRecordText(again), CalRecordText(first));
    EXPECT_EQ(CalRecordHtml(again), CalRecordHtml(first));
    ASSERT_TRUE(again.certificate);
    // The number is made up of the station, the year passed to PrepareRecordIssue and a running
    // number, here the first in a fresh folder.
    EXPECT_EQ(again.certificate->number, "VC-BENCH-3-2027-0001");
    EXPECT_EQ(again.certificate->trailDigest, lastDigest);
    EXPECT_EQ(again.asFoundSource, first.asFoundSource) << "bytes that are not UTF-8 kept as they were";
    EXPECT_EQ(again.notes, first.notes);
    EXPECT_EQ(again.firmware, first.firmware);
    const std::string text = CalRecordText(again);
    // Equal texts would also come from two records lacking the same part, so the lines that matter
    // are looked for by their wording. The plain literals are wrapped in std::string because a
    // braced list in a range-for needs elements of one type.
    for (const std::string& expected :
         {std::string("Certificate    : VC-BENCH-3-2027-0001, revision 1\n"), "Job            : " + issue.job + "\n",
          std::string("Technician     : anna\n"), std::string("Station        : BENCH-3\n"),
          "Last event     : event " + std::to_string(lastBefore) + ", SHA-256 " + lastDigest + "\n",
          std::string("- PR-07 (pressure reference, serial S-1, certificate C-2026-11, due 2027-06-30, 0.025 %), in "
                      "the check as found, as left\n"),
          std::string(
              "- DMM-2 (current meter, certificate C-9, due 2026-12-31, USED OVERDUE), in the check as left\n")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// vornel-cli record without --check: the job's checks, taken by other
// commands, still name their standards in the record, and again.
TEST_F(ClosedJobRecordTest, TheStandardsOfTheJobsChecksAreListedOnceEach) {
    // Copied into a vector of its own, because the record FullRecord returns is gone at the end of
    // this statement.
    const std::vector<ReferenceUse> standards = FullRecord().checks.asLeft->references;
    ASSERT_TRUE(log.Read("SN17", JOB_DAY));
    const std::pair<CheckRecord, std::vector<ReferenceUse>> checks[] = {
        {AsFoundSample(), {standards[0]}}, {AsLeftSample(), standards}};
    // Each event moves the time on by 60 before it is logged: the as-found check at JOB_DAY + 120,
    // the write at + 180, the as-left check at + 240 and the record at + 300.
    std::time_t when = JOB_DAY + 60;
    for (const auto& [sample, used] : checks) {
        CheckRecord check = sample;
        check.references = used;
        SessionEvent e = StampedCheck(check);
        e.by = {"anna", "BENCH-3"};
        ASSERT_TRUE(log.Append(e, when += 60));
        // The write falls between the two checks, so the second one is logged after the unit was
        // changed.
        if (check.stage == CheckStage::AsFound) {
            ASSERT_TRUE(log.Write("SN17", when += 60));
        }
    }
    CalRecordInfo info = FullRecord();
    // With no checks in the record itself, the standards can come only from the job's logged
    // checks, by way of issue.references.
    info.checks = {};
    const RecordIssue issue = Issue(info, when + 60);
    // Three uses were logged, PR-07 twice and DMM-2 once, and they are merged into two entries
    // with the stages joined.
    ASSERT_EQ(issue.references.size(), 2u);
    EXPECT_EQ(issue.references[0].use, standards[0]);
    EXPECT_EQ(issue.references[0].stages, "as found, as left");
    EXPECT_EQ(issue.references[1].use, standards[1]);
    EXPECT_EQ(issue.references[1].stages, "as left");

    const std::string text = CalRecordText(first);
    EXPECT_NE(text.find("- PR-07 (pressure reference, serial S-1, certificate C-2026-11, due 2027-06-30, 0.025 %), in "
                        "the check as found, as left\n- DMM-2 (current meter, certificate C-9, due 2026-12-31, USED "
                        "OVERDUE), in the check as left\n"),
              std::string::npos)
        << text;
    CalRecordInfo again;
    std::string why;
    ASSERT_EQ(Again(issue.job, again, &why), ClosedJobRecordResult::Ok) << why;
    EXPECT_EQ(CalRecordText(again), text);
    EXPECT_EQ(CalRecordHtml(again), CalRecordHtml(first));
}

TEST_F(ClosedJobRecordTest, ACorrectionIsMadeAgainAsItsLatestRevision) {
    ASSERT_TRUE(log.Read("SN17", JOB_DAY));
    const RecordIssue issue = Issue(FullRecord(), JOB_DAY + 60);
    std::vector<StoredEvent> events;
    // The events are read after the first issue, so that the job formed from them already carries
    // the certificate which the correction revises.
    ASSERT_TRUE(feed.UnitEvents("SN17", events));
    const std::vector<CalibrationJob> jobs = FormJobs(events);
    ASSERT_EQ(jobs.size(), 1u);

    CalRecordInfo corrected = FullRecord();
    corrected.notes = {"Revision 2: the technician's name was wrong."};
    corrected.technician = "berta";
    RecordIssue correction = CorrectionOf(jobs[0], 365);
    corrected.certificate = CertificateOf(correction);
    // The same steps as in Issue, but with the revision from CorrectionOf, so the job ends up with
    // two record-issued events.
    SessionEvent e = log.Event(SessionEventKind::RecordIssued, "SN17");
    AddRecordIssueDetails(correction, e);
    e.details.push_back(RecordInputsDetail(corrected));
    ASSERT_TRUE(log.Append(e, JOB_DAY + DAY));

    CalRecordInfo again;
    std::string why;
    // Asked for by the job's id alone; of its two issues the later one must win, with berta as
    // technician and the new note.
    ASSERT_EQ(Again(issue.job, again, &why), ClosedJobRecordResult::Ok) << why;
    EXPECT_EQ(CalRecordText(again), CalRecordText(corrected));
    EXPECT_NE(CalRecordText(again).find("revision 2 (corrects revision 1)"), std::string::npos);
}

TEST_F(ClosedJobRecordTest, WhatCannotBeMadeAgainIsSaid) {
    ASSERT_TRUE(log.Read("SN17", JOB_DAY));
    std::optional<CalibrationJob> open;
    ASSERT_TRUE(feed.OpenJob("BENCH-3", {"G100", "Vornel 1.0.7", "SN17"}, open));
    ASSERT_TRUE(open);
    // Only the id is needed later, when the store is asked about this job while it is still open.
    const std::string openId = open->id;
    ASSERT_TRUE(log.Read("SN18", JOB_DAY));
    // An earlier version's record: its event keeps no inputs.
    SessionEvent old = log.Event(SessionEventKind::RecordIssued, "SN18");
    old.Text("certificate", "VC-BENCH-3-2027-0001").Number("revision", 1).Text("next_due", "");
    ASSERT_TRUE(log.Append(old, JOB_DAY + 60));
    // One kept by a later version.
    ASSERT_TRUE(log.Read("SN19", JOB_DAY));
    SessionEvent newer = log.Event(SessionEventKind::RecordIssued, "SN19");
    newer.Text("certificate", "VC-BENCH-3-2027-0002").Number("revision", 1).Text("next_due", "");
    // A format number of 99 stands for one this code does not know. The inputs are present but
    // must be refused rather than read in part.
    newer.Group("record", {{"version", DetailKind::Number, "99", {}, {}}});
    ASSERT_TRUE(log.Append(newer, JOB_DAY + 60));

    HistoryStore store({1000, "BENCH-3"});
    ASSERT_TRUE(OpenCaughtUp(store)) << store.Message();
    std::vector<CalibrationJob> jobs;
    HistoryQueries queries(store);
    ASSERT_TRUE(queries.AllJobs(jobs));
    // One job for each serial number. The cases below index this list, so they rely on the order
    // SN17, SN18, SN19.
    ASSERT_EQ(jobs.size(), 3u);
    struct Case {
        std::string id;
        ClosedJobRecordResult result;
        std::string said;
    };
    const Case cases[] = {
        {"BENCH-3:999", ClosedJobRecordResult::NoSuchJob, "holds no job BENCH-3:999"},
        {openId, ClosedJobRecordResult::NotClosed, "is open: its record was never issued"},
        {jobs[1].id, ClosedJobRecordResult::NotKept, "issued by an earlier version"},
        {jobs[2].id, ClosedJobRecordResult::NotKept, "later version of the tool (format 99)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CalRecordInfo info;
        // A marker value: a refusal must leave the caller's record as it was, not half filled.
        info.technician = "untouched";
        std::string why;
        EXPECT_EQ(ClosedJobRecord(store, c.id, info, &why), c.result);
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
        EXPECT_EQ(info.technician, "untouched");
    }
}

}  // namespace
