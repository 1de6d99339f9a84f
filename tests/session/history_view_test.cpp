// What the history window shows, decided without a display: units with their
// due marks and the filter, a unit's jobs, the drift chart's data with the
// tolerance band, a job's record issued again the same, the connected unit's
// due text, a store that cannot be opened; the register's standards with
// their marks and the checks each touched, and a register that cannot be read.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/HistoryStore.h"
#include "session/HistoryView.h"
#include "session/ReferenceChecks.h"
#include "support/SampleJobs.h"
#include "support/ScratchFolder.h"

namespace {

// In each point the second number is what Chart(false) draws against the 0.5 tolerance, and the
// third is what Chart(true) draws against 0.05. GOOD stays inside both, so a check made with it
// passes.
const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {50, -0.2, 0.0}, {100, 0.3, -0.01}};
// The 0.6 at the middle point is the one value beyond 0.5, and it alone makes the check fail.
const std::vector<SamplePoint> DRIFTED = {{0, 0.4, 0.02}, {50, 0.6, 0.01}, {100, 0.1, -0.02}};

// Tests write events to the log through the helpers, then let a HistoryBrowser load them. A failed
// ASSERT inside a helper returns from that helper alone, so the test itself carries on.
class HistoryViewTest : public ::testing::Test {
protected:
    // One whole job with its steps a minute apart: read, as found, write, as left, record. The
    // found points decide the as-found verdict.
    void Calibrate(const std::string& serial, std::time_t when, const std::vector<SamplePoint>& found,
                   const std::string& certificate) {
        ASSERT_TRUE(log.Read(serial, when));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, serial, when + 60, found));
        ASSERT_TRUE(log.Write(serial, when + 120));
        // Fixed to GOOD, so the job ends passing whatever was found, and the unit gets a next due
        // date from it.
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsLeft, serial, when + 180, GOOD));
        ASSERT_TRUE(log.Record(serial, when + 240, certificate));
    }
    // Sets the unit's own interval, which replaces the 365 days the untagged units are due by.
    void Tag(const std::string& serial, const std::string& tag, int intervalDays) {
        SessionEvent e = log.Event(SessionEventKind::UnitSet, serial);
        e.Text("tag", tag).Number("interval_days", intervalDays);
        ASSERT_TRUE(log.Append(e, JOB_DAY));
    }
    // Three units: in date, due within 30 days, overdue; and one never left passing.
    void Fill() {
        // Due at -10 + 365, so 355 days after JOB_DAY and well outside the 30-day warning.
        Calibrate("SN-IN", JOB_DAY - 10 * DAY, GOOD, "VC-BENCH-3-2027-0001");
        Calibrate("SN-SOON", JOB_DAY - 20 * DAY, GOOD, "VC-BENCH-3-2027-0002");
        // With 40 days instead of 365 the unit is due at -20 + 40, 20 days ahead and inside the
        // 30-day warning.
        Tag("SN-SOON", "PT-104 loop", 40);
        Calibrate("SN-OLD", JOB_DAY - 400 * DAY, GOOD, "VC-BENCH-3-2026-0001");
        // A second job gives the drift chart an earlier as-left result to compare with. The unit
        // is due at -380 + 365, so it is 15 days overdue.
        Calibrate("SN-OLD", JOB_DAY - 380 * DAY, DRIFTED, "VC-BENCH-3-2026-0002");
        // Read but not checked, so there is no passing calibration to count a due date from.
        ASSERT_TRUE(log.Read("SN-NEW", JOB_DAY));
    }
    // PR-07 in date (renewed between two checks), CM-2 overdue, OLD-1 retired;
    // SN-A checked with PR-07 and CM-2, SN-B with PR-07 on its new certificate.
    void FillReferences() {
        ASSERT_TRUE(log.Standard("PR-07", "pressure reference", "C-1", "2027-03-31", JOB_DAY - 90 * DAY));
        ASSERT_TRUE(log.Standard("CM-2", "current meter", "K-7", "2026-12-31", JOB_DAY - 90 * DAY));
        ASSERT_TRUE(log.Standard("OLD-1", "", "X-1", "2028-01-01", JOB_DAY - 90 * DAY));
        ASSERT_TRUE(log.Retire("OLD-1", JOB_DAY - 50 * DAY));
        // A check carries its own copy of the standard's certificate and due date, so this one
        // keeps C-1 after the register moves on to C-2.
        const ReferenceUse pr{"PR-07", "pressure reference", "8841", "C-1", "2027-03-31", "", false};
        const ReferenceUse cm{"CM-2", "current meter", "", "K-7", "2026-12-31", "", true};
        ASSERT_TRUE(log.Read("SN-A", JOB_DAY - 30 * DAY));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, "SN-A", JOB_DAY - 30 * DAY + 60, DRIFTED, 0.5, {pr}));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsLeft, "SN-A", JOB_DAY - 2 * DAY, GOOD, 0.5, {pr, cm}));
        // Registering a known id again renews it: the register still holds three standards, and
        // PR-07 now shows C-2.
        ASSERT_TRUE(log.Standard("PR-07", "pressure reference", "C-2", "2027-12-31", JOB_DAY - DAY));
        ASSERT_TRUE(log.Read("SN-B", JOB_DAY));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, "SN-B", JOB_DAY + 60, GOOD, 0.5,
                              {{"PR-07", "pressure reference", "8841", "C-2", "2027-12-31", "", false}}));
    }
    // Keeps the order of Rows(), so comparing the result checks sorting as well as filtering.
    std::vector<std::string> Serials(const HistoryBrowser& b) {
        std::vector<std::string> serials;
        for (const UnitDue& u : b.Rows()) serials.push_back(u.serial);
        return serials;
    }

    // The order of these members matters: folder is made from dir, and log from folder.
    ScratchFolder dir;
    std::string folder = dir.File("state");
    JobLog log{folder};
    // Handed to the browser as the current date, so due marks don't depend on the day the tests
    // run.
    std::string today = DateOfDay(JOB_DAY / DAY);
};

TEST_F(HistoryViewTest, UnitsAreMarkedSoonestDueFirstAndFilteredBySerialTypeOrTag) {
    Fill();
    HistoryBrowser browser(folder, today);
    ASSERT_TRUE(browser.Reload()) << browser.Message();
    // A unit with no passing calibration comes before even the overdue one; the rest follow by due
    // date, at -15, +20 and +355 days.
    EXPECT_EQ(Serials(browser), (std::vector<std::string>{"SN-NEW", "SN-OLD", "SN-SOON", "SN-IN"}));
    std::vector<std::string> marks;
    for (const UnitDue& u : browser.Rows()) marks.push_back(DueMark(u));
    EXPECT_EQ(marks, (std::vector<std::string>{"due now", "OVERDUE", "due soon", ""}));
    EXPECT_EQ(browser.Rows()[2].dueDate, DateOfDay(JOB_DAY / DAY + 20));

    struct Case {
        const char* filter;
        std::vector<std::string> serials;
    };
    // The list is built before the first SetFilter, so Serials(browser) here is the unfiltered
    // order. The cases match a serial with blanks trimmed and case ignored, a tag, and the type
    // that all four units share; an empty filter brings every unit back.
    for (const Case& c : {Case{"  old ", {"SN-OLD"}}, Case{"pt-104", {"SN-SOON"}}, Case{"g100", Serials(browser)},
                          Case{"nothing", {}}, Case{"", Serials(browser)}}) {
        browser.SetFilter(c.filter);
        EXPECT_EQ(Serials(browser), c.serials) << c.filter;
    }
}

TEST_F(HistoryViewTest, AUnitsJobsAndItsDriftChartWithTheToleranceBand) {
    Fill();
    HistoryBrowser browser(folder, today);
    ASSERT_TRUE(browser.Reload()) << browser.Message();
    browser.SetFilter("SN-OLD");
    // Row numbers count within the filtered list, so row 0 is SN-OLD here, though it stands second
    // without the filter.
    ASSERT_TRUE(browser.SelectRow(0));
    ASSERT_NE(browser.Selected(), nullptr);
    ASSERT_EQ(browser.JobRowsOfUnit().size(), 2u);
    // Jobs are listed oldest first, so index 1 is the one that was found drifted.
    const HistoryJobRow& second = browser.JobRowsOfUnit()[1];
    EXPECT_EQ(second.state, "closed");
    EXPECT_EQ(second.asFound, "fail");
    EXPECT_EQ(second.asLeft, "pass");
    EXPECT_EQ(second.certificate, "VC-BENCH-3-2026-0002");
    EXPECT_EQ(second.revision, 1);

    const DriftChart chart = browser.Chart(false);
    ASSERT_EQ(chart.columns.size(), 2u);
    EXPECT_DOUBLE_EQ(chart.tolerance, 0.5);
    // The first job has nothing to drift from; the second drifted from what the first left.
    ASSERT_EQ(chart.lines.size(), 3u);
    // Drift is this job's as-found value less the previous job's as-left value at the same point:
    // 0.3, 0.8 and -0.2.
    const std::vector<double> expected = {0.4 - 0.1, 0.6 - -0.2, 0.1 - 0.3};
    for (std::size_t i = 0; i < 3; ++i) {
        // The step is the job's column, counted from 0. Each line has a single entry, for column
        // 1, as column 0 has no earlier job.
        EXPECT_EQ(chart.lines[i].step, std::vector<int>{1});
        ASSERT_EQ(chart.lines[i].drift.size(), 1u);
        EXPECT_NEAR(chart.lines[i].drift[0], expected[i], 1e-9);
    }
    // The axis must take in the band as well as the data: the lowest drift is only -0.2, yet low
    // has to reach -0.5, while high has to reach the 0.8 that lies beyond the band.
    EXPECT_LE(chart.low, -chart.tolerance);
    EXPECT_GE(chart.high, 0.8);
    const DriftChart current = browser.Chart(true);
    EXPECT_DOUBLE_EQ(current.tolerance, 0.05);
    // The same subtraction on the third number of the first point.
    EXPECT_NEAR(current.lines[0].drift[0], 0.02 - 0.01, 1e-9);
}

TEST_F(HistoryViewTest, AJobsRecordIsIssuedAgainTheSameAndCarriesItsCertificateAndNextDate) {
    Fill();
    HistoryBrowser browser(folder, today);
    ASSERT_TRUE(browser.Reload());
    browser.SetFilter("SN-OLD");
    ASSERT_TRUE(browser.SelectRow(0));
    const std::string first = browser.RecordOfJob(0);
    EXPECT_NE(first.find("VC-BENCH-3-2026-0001"), std::string::npos);
    EXPECT_NE(first.find("anna"), std::string::npos);
    // Its own next date, not the unit's latest.
    EXPECT_NE(first.find(DateOfDay(JOB_DAY / DAY - 400 + 365)), std::string::npos);
    // Later work on other units changes nothing of it.
    Calibrate("SN-IN", JOB_DAY, GOOD, "VC-BENCH-3-2027-0003");
    // A new browser loads the history afresh, so the record is built again with the added job
    // present.
    HistoryBrowser again(folder, today);
    ASSERT_TRUE(again.Reload());
    again.SetFilter("SN-OLD");
    ASSERT_TRUE(again.SelectRow(0));
    EXPECT_EQ(again.RecordOfJob(0), first);
    // SN-OLD has jobs 0 and 1; an index past the last gives an empty record.
    EXPECT_EQ(again.RecordOfJob(2), "");
}

TEST_F(HistoryViewTest, TheConnectedUnitsDueText) {
    Fill();
    HistoryStore store;
    // Reload brings the logged events into the store, which is then opened directly, without a
    // browser.
    ASSERT_TRUE(HistoryBrowser(folder, today).Reload());
    ASSERT_TRUE(store.Open(HistoryStorePath(folder))) << store.Message();
    struct Case {
        const char* serial;
        std::string text;
    };
    for (const Case& c : {Case{"SN-IN", "Due " + DateOfDay(JOB_DAY / DAY - 10 + 365)},
                          Case{"SN-SOON", "Due " + DateOfDay(JOB_DAY / DAY + 20) + " (within 30 days)"},
                          Case{"SN-OLD", "OVERDUE since " + DateOfDay(JOB_DAY / DAY - 380 + 365)},
                          Case{"SN-NEW", "Due now: no passing calibration in the history"}}) {
        // Declared inside the loop, so a result left from the previous unit can't pass for this
        // one's.
        std::optional<UnitDue> due;
        std::string message;
        ASSERT_TRUE(DueOfUnit(store, c.serial, "G100", today, due, &message)) << message;
        ASSERT_TRUE(due) << c.serial;
        EXPECT_EQ(DueStatusText(*due), c.text);
    }
    std::optional<UnitDue> none;
    // An unknown serial is no error: the call succeeds and leaves the result empty. The message
    // pointer may be null.
    ASSERT_TRUE(DueOfUnit(store, "SN-UNKNOWN", "G100", today, none, nullptr));
    EXPECT_FALSE(none);
    // The separator appears only between two texts; when either is empty the other stands alone.
    EXPECT_EQ(StatusWithDue("Read 6 pages", "Due 2027-01-01"), "Read 6 pages   |   Due 2027-01-01");
    EXPECT_EQ(StatusWithDue("", "Due 2027-01-01"), "Due 2027-01-01");
    EXPECT_EQ(StatusWithDue("Read 6 pages", ""), "Read 6 pages");
}

TEST_F(HistoryViewTest, AStoreThatCannotBeOpenedIsSaidAndShowsNothing) {
    Fill();
    {
        // The inner block closes the file, so the junk is on disk before the browser tries to open
        // it.
        std::ofstream junk(HistoryStorePath(folder), std::ios::binary | std::ios::trunc);
        junk << "this is not a database, it only has its name";
    }
    HistoryBrowser browser(folder, today);
    EXPECT_FALSE(browser.Reload());
    EXPECT_TRUE(browser.Failed());
    // rfind with position 0 tests for a prefix: the fixed text comes first, and the detail that
    // names the file follows.
    EXPECT_EQ(browser.Message().rfind(HISTORY_STORE_UNAVAILABLE, 0), 0u) << browser.Message();
    EXPECT_NE(browser.Message().find("history.db"), std::string::npos) << browser.Message();
    EXPECT_TRUE(browser.Rows().empty());
    // Selecting in an empty list still returns true, so Selected() is what tells whether there is
    // a unit.
    EXPECT_TRUE(browser.SelectRow(0));
    EXPECT_EQ(browser.Selected(), nullptr);
}

TEST_F(HistoryViewTest, TheRegistersStandardsAreMarkedAndEachListsTheChecksItTouched) {
    FillReferences();
    HistoryBrowser browser(folder, today);
    ASSERT_TRUE(browser.Reload()) << browser.Message();
    EXPECT_EQ(browser.ReferenceMessage(), "");
    ASSERT_EQ(browser.Standards().size(), 3u);
    std::vector<std::string> marks;
    for (int i = 0; i < 3; ++i) marks.push_back(browser.StandardMark(i));
    // The order follows the ids, not the due dates: OLD-1, due in 2028, stands before PR-07, due
    // in 2027. The retired mark shows although that date has not passed.
    EXPECT_EQ(marks, (std::vector<std::string>{"OVERDUE", "retired " + DateOfDay(JOB_DAY / DAY - 50), ""}));
    // The dash is the register's missing serial; the 8841 given with the checks is not carried
    // over to it.
    EXPECT_EQ(browser.StandardText(2), "PR-07  pressure reference  serial -  certificate C-2  due 2027-12-31");
    EXPECT_EQ(browser.SelectedStandard(), nullptr);

    // The second argument is the earliest date to list; empty sets no limit.
    ASSERT_TRUE(browser.SelectStandard(2, "")) << browser.ReferenceMessage();
    ASSERT_NE(browser.SelectedStandard(), nullptr);
    const std::vector<ReferenceCheckRow>& rows = browser.StandardChecks();
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        const char* serial;
        const char* stage;
        const char* verdict;
        const char* certificate;
    };
    // Each row shows the certificate used at that check, so the first two stay on C-1 after the
    // renewal.
    const Expected expected[] = {
        {"SN-A", "as found", "fail", "C-1"}, {"SN-A", "as left", "pass", "C-1"}, {"SN-B", "as found", "pass", "C-2"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].unitSerial, expected[i].serial) << i;
        EXPECT_EQ(StageText(rows[i]), expected[i].stage) << i;
        EXPECT_EQ(rows[i].verdict, expected[i].verdict) << i;
        EXPECT_EQ(rows[i].certificate, expected[i].certificate) << i;
        EXPECT_EQ(rows[i].unitType, "G100");
        EXPECT_EQ(rows[i].station, "BENCH-3");
        EXPECT_EQ(rows[i].user, "anna");
        EXPECT_FALSE(rows[i].overdue);
    }
    // Oldest check first, in the order the log took them.
    EXPECT_LT(rows[0].seq, rows[1].seq);
    EXPECT_EQ(rows[0].time.substr(0, 10), DateOfDay(JOB_DAY / DAY - 30));

    // The command line lists the same rows, from the same query.
    HistoryStore store;
    ASSERT_TRUE(store.Open(HistoryStorePath(folder))) << store.Message();
    std::vector<ReferenceCheckRow> listed;
    std::string error;
    ASSERT_TRUE(ReferenceCheckRows(store, "PR-07", "", listed, &error)) << error;
    ASSERT_EQ(listed.size(), rows.size());
    EXPECT_EQ(ReferenceCheckLine(listed[1]), ReferenceCheckLine(rows[1]));
    EXPECT_EQ(ReferenceCheckLine(rows[1]), rows[1].time + "  as left   pass  G100 SN-A  BENCH-3 #" +
                                               std::to_string(rows[1].seq) + "  anna  certificate C-1 due 2027-03-31");

    // CM-2 was used in SN-A's as-left check alone, and the row keeps the overdue flag given with
    // that check.
    ASSERT_TRUE(browser.SelectStandard(0, ""));
    ASSERT_EQ(browser.StandardChecks().size(), 1u);
    EXPECT_TRUE(browser.StandardChecks()[0].overdue);
    EXPECT_EQ(browser.StandardChecks()[0].due, "2026-12-31");

    struct Since {
        const char* from;
        std::size_t rows;
    };
    // The checks lie 30 days before, 2 days before and on JOB_DAY, so a start of 2027-01-01 drops
    // the first and 2027-01-05 drops all three. Blanks around the date are ignored.
    for (const Since& c : {Since{" "
                                 "2026-12-01 ",
                                 3},
                           Since{"2027-01-01", 2}, Since{"2027-01-05", 0}, Since{"", 3}}) {
        ASSERT_TRUE(browser.SelectStandard(2, c.from)) << c.from << ": " << browser.ReferenceMessage();
        EXPECT_EQ(browser.StandardChecks().size(), c.rows) << c.from;
    }
    // A date that can't be read also empties the list, so rows of the previous selection don't
    // stay under the error.
    EXPECT_FALSE(browser.SelectStandard(2, "yesterday"));
    EXPECT_EQ(browser.ReferenceMessage(), "From needs a date as YYYY-MM-DD, not 'yesterday'");
    EXPECT_TRUE(browser.StandardChecks().empty());
    EXPECT_TRUE(browser.SelectStandard(1, ""));
    // The next valid selection clears the message.
    EXPECT_EQ(browser.ReferenceMessage(), "");
    EXPECT_TRUE(browser.StandardChecks().empty()) << "retired before any check";
}

TEST_F(HistoryViewTest, ARegisterThatCannotBeReadIsSaidAndTheUnitsStayShown) {
    FillReferences();
    // The store has to exist before its view can be dropped, so one browser loads it first and is
    // gone by the end of the statement.
    ASSERT_TRUE(HistoryBrowser(folder, today).Reload());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(HistoryStorePath(folder).c_str(), &db), SQLITE_OK);
    // EXPECT, not ASSERT, so that the connection is closed even when the statement fails.
    EXPECT_EQ(sqlite3_exec(db, "DROP VIEW reference_register", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    HistoryBrowser browser(folder, today);
    // Reload reports on the units; trouble with the register shows in ReferenceMessage() and
    // leaves Failed() false.
    ASSERT_TRUE(browser.Reload()) << browser.Message();
    EXPECT_FALSE(browser.Failed());
    EXPECT_EQ(browser.Rows().size(), 2u);
    EXPECT_EQ(browser.ReferenceMessage().rfind(REGISTER_UNAVAILABLE, 0), 0u) << browser.ReferenceMessage();
    EXPECT_NE(browser.ReferenceMessage().find("reference_register"), std::string::npos) << browser.ReferenceMessage();
    EXPECT_TRUE(browser.Standards().empty());
    EXPECT_TRUE(browser.SelectStandard(0, ""));
    EXPECT_EQ(browser.SelectedStandard(), nullptr);
}

}  // namespace
