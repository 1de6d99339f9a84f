// The history window offscreen over a real store fed from a real session log:
// units marked and filtered, a unit's jobs and drift chart, a job's record
// written again as the same PDF, a store that cannot be opened said in the
// window; the register's standards and the checks each touched, a register
// that cannot be read said on its page; and the main window's way to it (menu, Ctrl+Shift+H) and its status
// area naming the connected unit's due date once read.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <sqlite3.h>

#include <fstream>
#include <optional>

#include "files/HistoryStore.h"
#include "files/SessionLog.h"
#include "session/HistoryFeed.h"
#include "support/MainDialogFixture.h"
#include "support/SampleJobs.h"
#include "ui/DialogIds.h"
#include "ui/HistoryWindow.h"

namespace {

const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {50, -0.2, 0.0}, {100, 0.3, -0.01}};
// The tests expect "fail" of a check with these points and "pass" of one with GOOD. The 0.6 at the
// middle point is the largest second value in the three sets.
const std::vector<SamplePoint> DRIFTED = {{0, 0.4, 0.02}, {50, 0.6, 0.01}, {100, 0.1, -0.02}};
const std::vector<SamplePoint> MOVED = {{0, -0.3, -0.01}, {50, 0.25, 0.02}, {100, 0.45, 0.03}};
// 2006-04-01 00:00 UTC: a year before it the window's fixture day (2007-03-05) is within 30 days of due.
constexpr std::time_t APRIL_2006 = 1143849600;

class HistoryWindowTest : public MainDialogFixture {
protected:
    // Logs one whole job: read, check as found, write, check as left, record, each 60 s after the
    // one before. The as-left points are GOOD in every job, so jobs differ in what was found. A
    // failed assertion leaves this helper alone; the calling test runs on.
    void Calibrate(JobLog& jobs, const std::string& serial, std::time_t when, const std::vector<SamplePoint>& found,
                   const std::string& certificate, const std::string& type = "G100") {
        ASSERT_TRUE(jobs.Append(jobs.Event(SessionEventKind::Read, serial, type), when));
        ASSERT_TRUE(jobs.Check(SessionEventKind::CheckAsFound, serial, when + 60, found));
        ASSERT_TRUE(jobs.Write(serial, when + 120));
        ASSERT_TRUE(jobs.Check(SessionEventKind::CheckAsLeft, serial, when + 180, GOOD));
        // The job's last event, 240 s after its first. The PDF's creation date is compared with
        // the last event's time.
        ASSERT_TRUE(jobs.Record(serial, when + 240, certificate));
    }
    // One unit for each state of the list. SN-IN was calibrated 10 days ago and is in date; SN-OLD
    // last 380 days ago, 15 more than a year of 365, and is overdue; SN-NEW was read but never
    // calibrated, and is due now.
    void FillThree() {
        JobLog jobs(folder);
        Calibrate(jobs, "SN-IN", JOB_DAY - 10 * DAY, GOOD, "VC-BENCH-3-2027-0001");
        Calibrate(jobs, "SN-OLD", JOB_DAY - 1100 * DAY, GOOD, "VC-BENCH-3-2024-0001");
        Calibrate(jobs, "SN-OLD", JOB_DAY - 740 * DAY, MOVED, "VC-BENCH-3-2025-0001");
        Calibrate(jobs, "SN-OLD", JOB_DAY - 400 * DAY, DRIFTED, "VC-BENCH-3-2026-0001");
        Calibrate(jobs, "SN-OLD", JOB_DAY - 380 * DAY, DRIFTED, "VC-BENCH-3-2026-0002");
        ASSERT_TRUE(jobs.Read("SN-NEW", JOB_DAY));
    }
    // PR-07 in date and CM-2 overdue; SN-A checked as found with PR-07, as left with both.
    void FillReferences() {
        JobLog jobs(folder);
        ASSERT_TRUE(jobs.Standard("PR-07", "pressure reference", "C-1", "2027-03-31", JOB_DAY - 90 * DAY));
        ASSERT_TRUE(jobs.Standard("CM-2", "current meter", "K-7", "2026-12-31", JOB_DAY - 90 * DAY));
        const ReferenceUse pr{"PR-07", "pressure reference", "", "C-1", "2027-03-31", "", false};
        // The closing true goes with CM-2's date having passed, and its check is expected to read
        // "used OVERDUE". PR-07 has false, and that cell stays empty.
        const ReferenceUse cm{"CM-2", "current meter", "", "K-7", "2026-12-31", "", true};
        ASSERT_TRUE(jobs.Read("SN-A", JOB_DAY - 30 * DAY));
        ASSERT_TRUE(jobs.Check(SessionEventKind::CheckAsFound, "SN-A", JOB_DAY - 30 * DAY + 60, DRIFTED, 0.5, {pr}));
        ASSERT_TRUE(jobs.Check(SessionEventKind::CheckAsLeft, "SN-A", JOB_DAY - 2 * DAY, GOOD, 0.5, {pr, cm}));
    }
    // Today is given as JOB_DAY, turned from seconds into a day number, and not taken from the
    // clock. The due states the tests expect therefore hold whenever they run.
    std::unique_ptr<HistoryWindow> OpenHistory() {
        return std::make_unique<HistoryWindow>(folder, DateOfDay(JOB_DAY / DAY), prompter);
    }
    // A cell without an item reads as empty text, so a comparison fails instead of following a
    // null pointer.
    static QString Cell(QTableWidget* table, int row, int column) {
        QTableWidgetItem* item = table->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    static QString Cell(QTableView* table, int row, int column) {
        return table->model()->index(row, column).data().toString();
    }
    // An invalid QVariant means the model gives the row no background, which is how an unmarked
    // row is told from a marked one.
    static QVariant Background(QTableView* table, int row) {
        return table->model()->index(row, 0).data(Qt::BackgroundRole);
    }

    // Initialised after the base fixture is constructed, so Path can be called here.
    std::string folder = Path("state/vornel").toStdString();
};

TEST_F(HistoryWindowTest, UnitsJobsDriftAndARecordWrittenAgainTheSame) {
    FillThree();
    auto history = OpenHistory();
    history->resize(820, 760);
    history->show();
    EXPECT_TRUE(history->MessageLabel()->isHidden());
    QTableView* units = history->Units();
    ASSERT_EQ(units->model()->rowCount(), 3);
    // The units were logged as SN-IN, SN-OLD, SN-NEW, so the list does not simply keep the order
    // of entry: the two that need work stand above the one in date.
    EXPECT_EQ(Cell(units, 0, 0), "SN-NEW");
    EXPECT_EQ(Cell(units, 0, 6), "due now");
    EXPECT_EQ(Cell(units, 1, 0), "SN-OLD");
    EXPECT_EQ(Cell(units, 1, 6), "OVERDUE");
    EXPECT_TRUE(Background(units, 0).isValid());
    // "due now" and "OVERDUE" share one marking; the text in column 6 tells them apart.
    EXPECT_EQ(Background(units, 1), Background(units, 0));
    EXPECT_FALSE(Background(units, 2).isValid()) << "in date: unmarked";
    EXPECT_EQ(Cell(units, 2, 6), "");

    // Typed in lower case to show that the filter ignores case. SN-OLD is the one match and so
    // moves from row 1 to row 0, the row selected next.
    QTest::keyClicks(history->FilterEdit(), "old");
    ASSERT_EQ(units->model()->rowCount(), 1);
    units->selectRow(0);
    QTableWidget* jobs = history->Jobs();
    ASSERT_EQ(jobs->rowCount(), 4);
    // Jobs run from oldest to newest: row 0 is the one from 1100 days back, found GOOD, and row 3
    // the one from 380 days back, found DRIFTED.
    EXPECT_EQ(Cell(jobs, 0, 5), "pass");
    EXPECT_EQ(Cell(jobs, 3, 5), "fail");
    EXPECT_EQ(Cell(jobs, 3, 7), "VC-BENCH-3-2026-0002");
    // The count follows the three points of a check, 0, 50 and 100, not the four jobs.
    ASSERT_EQ(history->Plot()->Chart().lines.size(), 3u);
    EXPECT_FALSE(history->Plot()->Chart().current);
    history->DriftKind()->setCurrentIndex(1);
    EXPECT_TRUE(history->Plot()->Chart().current);
    // repaint draws at once, where update would wait for the event loop, so the drawing read next
    // belongs to the kind just chosen.
    history->Plot()->repaint();
    const DriftDrawing& drawing = history->Plot()->Drawing();
    EXPECT_TRUE(drawing.message.isEmpty());
    ASSERT_EQ(drawing.labels.size(), 3u);
    EXPECT_TRUE(drawing.area.contains(drawing.band.center()));

    EXPECT_FALSE(history->RecordButton()->isEnabled());
    jobs->selectRow(0);
    ASSERT_TRUE(history->RecordButton()->isEnabled());
    // One answer for each of the two clicks below; both write the same job's record, to different
    // files.
    prompter.files = {Path("first.pdf"), Path("again.pdf")};
    history->RecordButton()->click();
    history->RecordButton()->click();
    ASSERT_EQ(prompter.fileDialogs.size(), 2u);
    EXPECT_EQ(prompter.fileDialogs[0].request.initialName, "VC-BENCH-3-2024-0001");
    const QByteArray first = ReadFile(Path("first.pdf"));
    EXPECT_TRUE(first.startsWith("%PDF"));
    // Equal byte for byte, so nothing in the PDF may depend on the time of writing or the file's
    // name.
    EXPECT_EQ(ReadFile(Path("again.pdf")), first);
    // Dated by its job's last event, not when it was written: the same file however late.
    const QString last = QString::fromStdString(history->Browser().Jobs()[0].last);
    // Converted to UTC because the PDF date it is compared with ends in Z; without that, the
    // digits could differ by the zone's offset.
    const QByteArray digits = QDateTime::fromString(last, Qt::ISODate).toUTC().toString("yyyyMMddHHmmss").toLatin1();
    EXPECT_TRUE(first.contains("/CreationDate (D:" + digits + "Z)")) << last.toStdString();
    EXPECT_TRUE(history->ResultLabel()->text().contains("again.pdf"));
    EXPECT_TRUE(prompter.messages.empty());

    // README's picture: every unit, the overdue one chosen with its drift.
    if (qEnvironmentVariableIsSet("VORNEL_HISTORY_PICTURE")) {
        // Has to come before selectRow(1): the filtered list has one row, and SN-OLD is at row 1
        // again once all three are back.
        history->FilterEdit()->clear();
        units->selectRow(1);
        jobs->selectRow(3);
        history->DriftKind()->setCurrentIndex(0);
        history->ResultLabel()->clear();
        EXPECT_TRUE(history->grab().save(qEnvironmentVariable("VORNEL_HISTORY_PICTURE")));
    }
}

TEST_F(HistoryWindowTest, AStoreThatCannotBeOpenedIsSaidInTheWindow) {
    FillThree();
    {
        // The inner block closes the stream, so the junk is on disk before the window opens the
        // store. The session log beside it is left as it was.
        std::ofstream junk(HistoryStorePath(folder), std::ios::binary | std::ios::trunc);
        junk << "not a database";
    }
    auto history = OpenHistory();
    history->show();
    EXPECT_FALSE(history->MessageLabel()->isHidden());
    // Only the opening is compared, which leaves room for the particular reason after it.
    EXPECT_TRUE(history->MessageLabel()->text().startsWith(HISTORY_STORE_UNAVAILABLE));
    // The log still holds three units, yet none is listed when the store cannot be opened.
    EXPECT_EQ(history->Units()->model()->rowCount(), 0);
    EXPECT_FALSE(history->FilterEdit()->isEnabled());
    EXPECT_FALSE(history->Plot()->Drawing().message.isEmpty());
    EXPECT_TRUE(prompter.messages.empty()) << "said in the window, not in a box";
}

TEST_F(HistoryWindowTest, AStandardOfTheRegisterListsEveryCheckItTouched) {
    FillReferences();
    auto history = OpenHistory();
    history->show();
    history->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(history->Tabs()->tabText(1), HISTORY_REFERENCES_TAB);
    QComboBox* choice = history->StandardChoice();
    ASSERT_EQ(choice->count(), 2);
    // Neither standard was given a serial number, and the entry shows a dash in its place.
    EXPECT_EQ(choice->itemText(0), "CM-2  current meter  serial -  certificate K-7  due 2026-12-31  OVERDUE");
    EXPECT_TRUE(choice->itemData(0, Qt::BackgroundRole).isValid()) << "overdue: marked";
    EXPECT_FALSE(choice->itemData(1, Qt::BackgroundRole).isValid());
    QTableWidget* checks = history->StandardChecks();
    // CM-2 was used in the as-left check alone, while PR-07, chosen further down, was used in
    // both.
    ASSERT_EQ(checks->rowCount(), 1) << "CM-2, the first, is chosen";
    EXPECT_EQ(Cell(checks, 0, 1), "as left");
    EXPECT_EQ(Cell(checks, 0, 10), "used OVERDUE");

    choice->setCurrentIndex(1);
    ASSERT_EQ(checks->rowCount(), 2);
    // Every cell but the sequence number, checked apart.
    const QString row[] = {"as found", "fail", "G100", "SN-A", "BENCH-3", "", "anna", "C-1", "2027-03-31", ""};
    // Holds columns 1 to 10, because column 0 is the time and is checked by its date below. Index
    // 5 is column 6, the sequence number, hence the skip in the loop.
    for (int c = 0; c < 10; ++c) {
        if (c == 5) continue;
        EXPECT_EQ(Cell(checks, 0, c + 1), row[c]) << c;
    }
    // The as-found check was logged first and has the smaller number. They are compared as numbers
    // because as text "10" would come before "9".
    EXPECT_LT(Cell(checks, 0, 6).toLongLong(), Cell(checks, 1, 6).toLongLong());
    EXPECT_TRUE(Cell(checks, 0, 0).startsWith(DateOfDay(JOB_DAY / DAY - 30).c_str()));
    EXPECT_EQ(Cell(checks, 1, 2), "pass");
    EXPECT_TRUE(history->ReferenceLabel()->isHidden());

    // A start 10 days back drops the as-found check of 30 days ago and keeps the as-left one of 2
    // days ago.
    QTest::keyClicks(history->SinceEdit(), DateOfDay(JOB_DAY / DAY - 10).c_str());
    ASSERT_EQ(checks->rowCount(), 1);
    EXPECT_EQ(Cell(checks, 0, 1), "as left");
    history->SinceEdit()->setText("2099-01-01");
    EXPECT_EQ(checks->rowCount(), 0);
    EXPECT_EQ(history->ReferenceLabel()->text(), "No check was taken with PR-07 since 2099-01-01");
    // Text that is no date empties the list and gives the reason, so an unfiltered list is never
    // taken for the answer.
    history->SinceEdit()->setText("last week");
    EXPECT_EQ(checks->rowCount(), 0);
    EXPECT_FALSE(history->ReferenceLabel()->isHidden());
    EXPECT_EQ(history->ReferenceLabel()->text(), "From needs a date as YYYY-MM-DD, not 'last week'");
    EXPECT_TRUE(history->MessageLabel()->isHidden()) << "the units are not concerned";
    EXPECT_TRUE(prompter.messages.empty());

    if (qEnvironmentVariableIsSet("VORNEL_REFERENCES_PICTURE")) {
        history->SinceEdit()->clear();
        history->resize(820, 420);
        EXPECT_TRUE(history->grab().save(qEnvironmentVariable("VORNEL_REFERENCES_PICTURE")));
    }
}

TEST_F(HistoryWindowTest, ARegisterThatCannotBeReadIsSaidOnItsPageAndTheUnitsStay) {
    FillReferences();
    // Builds the store from the log first, since otherwise there would be no view to drop. The
    // browser is a temporary and is gone before SQLite opens the file below.
    ASSERT_TRUE(HistoryBrowser(folder, DateOfDay(JOB_DAY / DAY)).Reload());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(HistoryStorePath(folder).c_str(), &db), SQLITE_OK);
    // Drops the register's view and leaves the rest of the store, so the units can still be read.
    // EXPECT, not ASSERT, so that the connection is closed even when this fails.
    EXPECT_EQ(sqlite3_exec(db, "DROP VIEW reference_register", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto history = OpenHistory();
    history->show();
    EXPECT_TRUE(history->MessageLabel()->isHidden());
    EXPECT_EQ(history->Units()->model()->rowCount(), 1);
    EXPECT_FALSE(history->ReferenceLabel()->isHidden());
    EXPECT_TRUE(history->ReferenceLabel()->text().startsWith(REGISTER_UNAVAILABLE));
    EXPECT_EQ(history->StandardChoice()->count(), 0);
    EXPECT_FALSE(history->StandardChoice()->isEnabled());
    EXPECT_EQ(history->StandardChecks()->rowCount(), 0);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(HistoryWindowTest, TheMainWindowOpensItAndShowsTheConnectedUnitsDueDate) {
    {
        JobLog jobs(folder);
        Calibrate(jobs, "SN17", APRIL_2006, GOOD, "VC-BENCH-3-2006-0001");
    }
    SessionLog log(folder);
    HistoryFeed feed(folder);
    // The window gets plain pointers through the options, so both objects must outlive it, and
    // they have to be set before OpenOnline.
    options.sessionLog = &log;
    options.history = &feed;
    CalParams record{};
    SetFactoryDefaults(record);
    // The same serial number as the logged job; it ties the unit that is read to its history.
    SetText(record.serial_no, "SN17");
    SetText(record.type, "G100");
    unit.LoadParams(record);
    OpenOnline();
    // Connected but not yet read, so there is no unit to give a due date for.
    EXPECT_EQ(window->DueText(), "");
    qobject_cast<QPushButton*>(window->Control(ID_READ))->click();
    ASSERT_TRUE(TickUntilIdle());
    // Calibrated on 2006-04-01, the unit is due a year later. From 2007-03-05 that is 26 days to
    // the end of March and one more, 27 in all, so within 30.
    EXPECT_EQ(window->DueText(), "Due 2007-04-01 (within 30 days)");
    auto* bar = qobject_cast<QProgressBar*>(window->Control(ID_PROGRESS));
    // The bar carries both texts: the result of the read at the start and the due date at the end.
    EXPECT_TRUE(bar->format().endsWith("Due 2007-04-01 (within 30 days)")) << bar->format().toStdString();
    EXPECT_TRUE(bar->format().startsWith(window->ResultText())) << bar->format().toStdString();

    QMenu* more = qobject_cast<QPushButton*>(window->Control(ID_MORE))->menu();
    QStringList entries;
    for (QAction* a : more->actions()) entries << a->text();
    EXPECT_TRUE(entries.contains(HISTORY_MENU_TEXT)) << entries.join(", ").toStdString();
    // Qt delivers a shortcut to the active window, so the window has to be shown and active before
    // the keys are sent.
    ShowActive();
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    HistoryWindow* history = window->HistoryWindowIfOpen();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->Units()->model()->rowCount(), 1);
    EXPECT_EQ(Cell(history->Units(), 0, 0), "SN17");
    EXPECT_EQ(Cell(history->Units(), 0, 5), "2007-04-01");
    EXPECT_EQ(Cell(history->Units(), 0, 6), "due soon");
    EXPECT_TRUE(prompter.messages.empty());
    window.reset();  // before the log and the history it was given
}

}  // namespace
