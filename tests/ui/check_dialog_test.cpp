// The measured check in the window, driven headless through its steps against
// the simulated unit, tick by tick: the Check command and its Write-first
// offer, a passing check, a point that fails and its retake, the meter, a
// plan refused with the plan's own message, the line lost during the check,
// and the dialog's texts whole at its default size.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <cmath>
#include <functional>
#include <optional>

#include "files/ReferenceRegister.h"
#include "files/SessionLog.h"
#include "model/unit/Angles.h"
#include "session/CheckLaunch.h"
#include "session/HistoryFeed.h"
#include "session/Workstation.h"
#include "sim/PointerSchedule.h"
#include "support/MainDialogFixture.h"
#include "support/SampleJobs.h"
#include "ui/CheckDialog.h"
#include "ui/DialogIds.h"
#include "ui/DialogLayouts.h"
#include "ui/DialogUnits.h"
#include "ui/TextFit.h"

namespace {

class CheckDialogTest : public MainDialogFixture {
protected:
    CheckDialogTest() {
        // 0, 50 and 100 bar at 225.0, 0.0 and 135.0 deg, 4, 12 and 20 mA: a table across the 0 deg line.
        unit.LoadParams(SampleRecord());
        // The hook captures this and reads script when a dialog opens, so a test may put in a new
        // script between two calls of OnCheck().
        options.runDialog = [this](QDialog& dialog) {
            auto* check = qobject_cast<CheckDialog*>(&dialog);
            // Another kind of dialog is turned away as Rejected and is not counted in dialogs.
            if (check == nullptr) return static_cast<int>(QDialog::Rejected);
            ++dialogs;
            // Read before the script runs, so it holds the stage the dialog opened with and not
            // one chosen later.
            stageShown = Radio(*check, ID_CHECK_AS_LEFT)->isChecked() ? CheckStage::AsLeft : CheckStage::AsFound;
            if (script) script(*check);
            // Copied while the dialog still exists; tests look at the record after OnCheck() has
            // returned.
            recorded = check->Recorded();
            return check->result();
        };
    }

    // Brings the window to the state a check needs: online, with the unit's table read. Before a
    // read the Check command is refused, as a later test shows.
    void OpenAndRead() {
        OpenOnline();
        window->OnRead();
        ASSERT_TRUE(TickUntilIdle());
        ASSERT_TRUE(window->AsFound().has_value());
    }

    static QRadioButton* Radio(CheckDialog& dialog, int id) { return qobject_cast<QRadioButton*>(dialog.Control(id)); }
    static void Click(CheckDialog& dialog, int id) { qobject_cast<QAbstractButton*>(dialog.Control(id))->click(); }
    // setText emits textChanged but not textEdited, and it also works on a disabled field, so this
    // sets a value without imitating key presses.
    static void Type(CheckDialog& dialog, int id, const QString& text) {
        qobject_cast<QLineEdit*>(dialog.Control(id))->setText(text);
    }
    // A cell without an item and a cell with empty text both give an empty string, so comparing
    // with "" covers a result that was cleared either way.
    static QString Cell(CheckDialog& dialog, int row, int column) {
        QTableWidgetItem* item = dialog.Results().item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    static QString LabelText(CheckDialog& dialog, int id) { return qobject_cast<QLabel*>(dialog.Control(id))->text(); }

    // Brings the simulated pointer to where the unit's table reads `reading` (gauge units).
    void PointerTo(double reading) {
        const auto tenths = static_cast<int16_t>(std::lround(reading * 10.0));
        unit.SetToolPosition(ReadingToPos(unit.Params(), tenths));
    }
    // The dialog's current point: the pointer brought to its target, `reference`
    // and `meter` typed, Take, and ticks until the point has its result.
    // `at`: where the pointer is brought instead (gauge units).
    void TakePoint(CheckDialog& dialog, const QString& reference = QString(), const QString& meter = QString(),
                   std::optional<double> at = std::nullopt) {
        const CheckTarget* target = window->Check().CurrentTarget();
        ASSERT_NE(target, nullptr);
        const int index = window->Check().Current();
        PointerTo(at.value_or(target->target));
        Type(dialog, ID_CHECK_REFERENCE, reference);
        Type(dialog, ID_CHECK_METER_MA, meter);
        Click(dialog, ID_CHECK_TAKE);
        ASSERT_TRUE(
            TickUntil([&] { return window->Check().Results()[static_cast<std::size_t>(index)].has_value(); }, 3000));
    }
    void StartPlan(CheckDialog& dialog, const QString& points, bool meter = false) {
        Type(dialog, ID_CHECK_POINTS, points);
        qobject_cast<QCheckBox*>(dialog.Control(ID_CHECK_METER))->setChecked(meter);
        Type(dialog, ID_CHECK_SETTLE_S, "0.5");
        Click(dialog, ID_CHECK_START);
    }

    std::function<void(CheckDialog&)> script;
    // Counts every check dialog opened in the test and is never set back, so tests that open
    // several compare it with a running total.
    int dialogs = 0;
    CheckStage stageShown = CheckStage::AsFound;
    // Overwritten each time a check dialog closes, so it speaks for the last one only.
    std::optional<CheckRecord> recorded;
};

TEST_F(CheckDialogTest, APassingCheckIsTakenPointByPointAndRecorded) {
    OpenAndRead();
    QString steadinessWhileTaking;
    script = [&](CheckDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Measured check");
        // The plan's defaults, shown as the fields take them.
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_POINTS))->text(), "0, 25, 50, 75, 100");
        EXPECT_TRUE(Radio(dialog, ID_CHECK_IN_PERCENT)->isChecked());
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_READING_TOL))->text(), "0.50");
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_CURRENT_TOL))->text(), "0.50");
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_BAND))->text(), "0.10");
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_SETTLE_S))->text(), "2.0");
        EXPECT_FALSE(dialog.Control(ID_CHECK_TAKE)->isEnabled());
        EXPECT_FALSE(dialog.Control(ID_CHECK_FINISH)->isEnabled());
        EXPECT_EQ(LabelText(dialog, ID_CHECK_UNITS_FIRST), "bar");

        StartPlan(dialog, "0, 50, 100");
        ASSERT_TRUE(window->Check().Active());
        EXPECT_FALSE(dialog.Control(ID_CHECK_START)->isEnabled());
        EXPECT_FALSE(dialog.Control(ID_CHECK_POINTS)->isEnabled());
        ASSERT_EQ(dialog.Results().rowCount(), 3);
        EXPECT_EQ(Cell(dialog, 1, COLUMN_TARGET), "50.00");
        EXPECT_EQ(qobject_cast<QGroupBox*>(dialog.Control(ID_CHECK_POINT_GROUP))->title(),
                  "Point 1 of 3: 0.0 % of span");
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_TARGET))->text(), "0.00");

        // The live values and the steadiness indicator follow the polls.
        PointerTo(25.0);
        ASSERT_TRUE(TickUntil([&] { return window->Check().Live().valid; }, 300));
        ASSERT_TRUE(TickUntil([&] { return LabelText(dialog, ID_CHECK_STEADINESS).startsWith("Settling"); }, 300));
        ASSERT_TRUE(TickUntil([&] { return LabelText(dialog, ID_CHECK_STEADINESS) == "Steady"; }, 300));
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_READING))->text(), "25.0");
        EXPECT_FALSE(window->Check().Results()[0].has_value()) << "steady, but not taken before Take";

        PointerTo(0.0);
        Type(dialog, ID_CHECK_REFERENCE, QString());
        Click(dialog, ID_CHECK_TAKE);
        steadinessWhileTaking = LabelText(dialog, ID_CHECK_STEADINESS);
        EXPECT_FALSE(dialog.Control(ID_CHECK_TAKE)->isEnabled()) << "armed";
        ASSERT_TRUE(TickUntil([&] { return window->Check().Results()[0].has_value(); }, 3000));
        EXPECT_EQ(Cell(dialog, 0, COLUMN_RESULT), "pass");
        EXPECT_EQ(Cell(dialog, 0, COLUMN_READING), "0.00");
        EXPECT_EQ(Cell(dialog, 0, COLUMN_READING_ERROR), "0.0000");
        EXPECT_EQ(Cell(dialog, 0, COLUMN_UNIT_MA), "4.000");
        EXPECT_EQ(LabelText(dialog, ID_CHECK_VERDICT), "1 of 3 points taken");
        EXPECT_TRUE(dialog.Control(ID_CHECK_TAKE)->isEnabled()) << "the next point";
        TakePoint(dialog);
        TakePoint(dialog);
        EXPECT_EQ(LabelText(dialog, ID_CHECK_VERDICT), "Every point passes: the check passes.");
        ASSERT_TRUE(dialog.Control(ID_CHECK_FINISH)->isEnabled());
        Click(dialog, ID_CHECK_FINISH);
    };
    window->OnCheck();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(steadinessWhileTaking.startsWith("Taking: ")) << steadinessWhileTaking.toStdString();
    ASSERT_TRUE(recorded.has_value());
    EXPECT_TRUE(recorded->passes);
    EXPECT_EQ(recorded->stage, CheckStage::AsFound);
    ASSERT_EQ(recorded->points.size(), 3u);
    // By hand: the pointer stands where the table reads 50.0 bar, which drives 12 mA.
    EXPECT_DOUBLE_EQ(recorded->points[1].reading, 50.0);
    EXPECT_DOUBLE_EQ(recorded->points[1].expectedCurrent, 12.0);
    EXPECT_DOUBLE_EQ(recorded->points[1].reportedCurrent, 12.0);
    EXPECT_DOUBLE_EQ(recorded->points[1].readingError, 0.0);
    EXPECT_EQ(window->ResultText(), "Check as found: passes");
    EXPECT_FALSE(window->Check().Active());
    EXPECT_EQ(window->CheckDialogIfOpen(), nullptr);
    EXPECT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();
}

TEST_F(CheckDialogTest, AFailingPointIsShownFailedAndARetakeReplacesIt) {
    struct Case {
        const char* name;
        bool meter;
        QString reference;  // typed at the second point
        QString meterMa;
        int failingColumn;
        const char* error;  // as the record shows it
        const char* result;
    } cases[] = {
        // 51 bar typed where the unit reads 50: -1 % of the 100 bar span, and the
        // 12 mA it drives is 1 % of the current span short of the table's at 51 bar.
        {"reference", false, "51", QString(), COLUMN_READING_ERROR, "-1.0000", "FAIL reading and current"},
        // 12.2 mA on the meter where 12 mA are expected: +1.25 % of the 16 mA span.
        {"meter", true, QString(), "12.2", COLUMN_CURRENT_ERROR, "+1.2500", "FAIL current"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window) OpenAndRead();
        script = [&](CheckDialog& dialog) {
            StartPlan(dialog, "0, 50, 100", c.meter);
            EXPECT_EQ(dialog.Results().isColumnHidden(COLUMN_METER_MA), !c.meter);
            TakePoint(dialog, QString(), c.meter ? "4" : QString());
            TakePoint(dialog, c.reference, c.meterMa);
            TakePoint(dialog, QString(), c.meter ? "20" : QString());
            EXPECT_EQ(Cell(dialog, 1, COLUMN_RESULT), c.result);
            EXPECT_EQ(Cell(dialog, 1, c.failingColumn), c.error);
            EXPECT_EQ(dialog.Results().item(1, c.failingColumn)->foreground().color(), QColor(0xb0, 0, 0));
            EXPECT_EQ(Cell(dialog, 0, COLUMN_RESULT), "pass");
            EXPECT_EQ(Cell(dialog, 2, COLUMN_RESULT), "pass");
            EXPECT_EQ(LabelText(dialog, ID_CHECK_VERDICT), "1 of 3 points fail: the check fails.");

            // Retake of the failing point: chosen in the table, taken again right.
            EXPECT_FALSE(dialog.Control(ID_CHECK_RETAKE)->isEnabled()) << "nothing chosen";
            dialog.Results().selectRow(1);
            ASSERT_TRUE(dialog.Control(ID_CHECK_RETAKE)->isEnabled());
            Click(dialog, ID_CHECK_RETAKE);
            EXPECT_EQ(window->Check().Current(), 1);
            EXPECT_EQ(Cell(dialog, 1, COLUMN_RESULT), "");
            EXPECT_FALSE(dialog.Control(ID_CHECK_FINISH)->isEnabled());
            EXPECT_EQ(LabelText(dialog, ID_CHECK_VERDICT), "2 of 3 points taken");
            TakePoint(dialog, QString(), c.meter ? "12" : QString());
            EXPECT_EQ(Cell(dialog, 1, COLUMN_RESULT), "pass");
            EXPECT_EQ(LabelText(dialog, ID_CHECK_VERDICT), "Every point passes: the check passes.");
            Click(dialog, ID_CHECK_FINISH);
        };
        recorded.reset();
        window->OnCheck();
        ASSERT_TRUE(recorded.has_value());
        EXPECT_TRUE(recorded->passes);
        EXPECT_EQ(recorded->plan.meter, c.meter);
    }
}

// With the meter in the plan, Take on an empty meter field arms nothing and gives one message, so
// a point cannot be recorded without its measured current.
TEST_F(CheckDialogTest, WithAMeterTheMetersCurrentIsNeededBeforeTake) {
    OpenAndRead();
    script = [&](CheckDialog& dialog) {
        StartPlan(dialog, "0, 100", true);
        EXPECT_TRUE(dialog.Control(ID_CHECK_METER_MA)->isEnabled());
        Type(dialog, ID_CHECK_METER_MA, QString());
        Click(dialog, ID_CHECK_TAKE);
        EXPECT_FALSE(window->Check().Armed());
        // An ASSERT, because the next line indexes the first message.
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, MSG_CHECK_METER_EMPTY);
    };
    // The script returns with the run started and neither finished nor rejected, so the
    // expectation below shows that the run does not outlive its dialog.
    window->OnCheck();
    EXPECT_FALSE(window->Check().Active()) << "closing the dialog stops the run";
}

TEST_F(CheckDialogTest, APlanThatCannotBeTakenIsRefusedWithItsReason) {
    OpenAndRead();
    script = [&](CheckDialog& dialog) {
        const struct {
            QString points;
            const char* message;
        } cases[] = {
            {"0, 50, x", "Test point 3 is not a number."},
            {"0, 50, 40",
             "Test points must run from the 0 % end of the span towards the 100 % end: point 3 (40 %) "
             "is not past point 2 (50 %)."},
            {"", "A check needs at least one test point."},
        };
        for (const auto& c : cases) {
            prompter.Clear();
            Type(dialog, ID_CHECK_POINTS, c.points);
            Click(dialog, ID_CHECK_START);
            EXPECT_FALSE(window->Check().Active()) << c.points.toStdString();
            ASSERT_EQ(prompter.messages.size(), 1u);
            EXPECT_EQ(prompter.messages[0].text, c.message);
        }
        // Points in gauge units are held against the table's span.
        Radio(dialog, ID_CHECK_IN_UNITS)->setChecked(true);
        prompter.Clear();
        Type(dialog, ID_CHECK_POINTS, "0 50 100");
        Click(dialog, ID_CHECK_START);
        EXPECT_TRUE(prompter.messages.empty());
        ASSERT_TRUE(window->Check().Active());
        EXPECT_EQ(window->Check().Plan().scale, PointScale::GaugeUnits);
        EXPECT_EQ(Cell(dialog, 1, COLUMN_TARGET), "50.00");
    };
    window->OnCheck();
}

// The line drops after one point has been taken and while the dialog is still open. The run ends,
// the user is told, and the dialog goes back to its plan stage.
TEST_F(CheckDialogTest, ALineLostDuringTheCheckStopsItAndSaysSo) {
    OpenAndRead();
    script = [&](CheckDialog& dialog) {
        StartPlan(dialog, "0, 50, 100");
        TakePoint(dialog);
        unit.HangUp();
        // The loss is noticed in the ticks after the hang-up and not in the call itself.
        ASSERT_TRUE(TickUntil([&] { return !window->Check().Active(); }, 100));
        EXPECT_EQ(window->Check().EndReason(), CheckEnd::LineLost);
        EXPECT_TRUE(prompter.Texts().contains(MSG_CHECK_LINE_LOST)) << prompter.Texts().join("|").toStdString();
        // Back to the plan: a new check can start once the unit answers again.
        EXPECT_TRUE(dialog.Control(ID_CHECK_START)->isEnabled());
        EXPECT_FALSE(dialog.Control(ID_CHECK_TAKE)->isEnabled());
        EXPECT_FALSE(dialog.Control(ID_CHECK_FINISH)->isEnabled());
        EXPECT_EQ(LabelText(dialog, ID_CHECK_VERDICT), "");
    };
    window->OnCheck();
    EXPECT_EQ(dialogs, 1);
    // The point taken before the loss makes no partial record.
    EXPECT_FALSE(recorded.has_value());
}

TEST_F(CheckDialogTest, RefusedBeforeAReadAndClosingMidwayAsksFirst) {
    OpenOnline();
    // Online but not yet read: the refusal comes before any dialog is made, so the hook is never
    // called.
    window->OnCheck();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, MSG_CHECK_NEEDS_READ);

    window->OnRead();
    ASSERT_TRUE(TickUntilIdle());
    // Removes the refusal, so the two messages counted at the end are the two questions about
    // stopping.
    prompter.Clear();
    bool stillRunning = false;
    script = [&](CheckDialog& dialog) {
        StartPlan(dialog, "0, 50, 100");
        TakePoint(dialog);
        prompter.answers = {PromptAnswer::No};
        // Rejecting during a run asks first. No leaves the run active, which is noted before the
        // second try, where Yes ends it.
        dialog.reject();
        stillRunning = window->Check().Active();
        prompter.answers = {PromptAnswer::Yes};
        dialog.reject();
    };
    window->OnCheck();
    EXPECT_TRUE(stillRunning) << "No keeps the check";
    EXPECT_FALSE(window->Check().Active());
    EXPECT_FALSE(recorded.has_value());
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[0].text, ASK_CHECK_STOP);
}

TEST_F(CheckDialogTest, ACheckClosedOrLostMidwayIsLoggedStoppedWithItsPoints) {
    const std::string folder = Path("state/vornel").toStdString();
    SessionLog log(folder);
    options.sessionLog = &log;
    OpenAndRead();
    const std::function<void(CheckDialog&)> closed = [&](CheckDialog& dialog) {
        prompter.answers = {PromptAnswer::Yes};
        dialog.reject();
    };
    const std::function<void(CheckDialog&)> lost = [&](CheckDialog&) {
        unit.HangUp();
        ASSERT_TRUE(TickUntil([&] { return !window->Check().Active(); }, 100));
    };
    const struct {
        const char* reason;
        std::function<void(CheckDialog&)> stop;
    } cases[] = {{"closed", closed}, {"line lost", lost}};  // the lost line last
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        script = [&](CheckDialog& dialog) {
            StartPlan(dialog, "0, 50, 100");
            TakePoint(dialog);
            c.stop(dialog);
        };
        window->OnCheck();
        std::vector<SessionLogEntry> entries;
        ASSERT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
        std::vector<const SessionLogEntry*> stopped;
        for (const SessionLogEntry& e : entries)
            if (e.event == "check-stopped" && e.line.MemberText("reason") == c.reason) stopped.push_back(&e);
        ASSERT_EQ(stopped.size(), 1u);
        EXPECT_EQ(stopped[0]->unit.serial, "SN17");
        EXPECT_EQ(stopped[0]->line.Member("points_taken")->text, "1");
        EXPECT_EQ(stopped[0]->line.Member("points_planned")->text, "3");
        ASSERT_EQ(stopped[0]->line.Member("points")->items.size(), 1u);
        EXPECT_EQ(stopped[0]->line.Member("points")->items[0].Member("target")->text, "0");
    }
    window.reset();  // before the log it was given
}

TEST_F(CheckDialogTest, UnwrittenChangesOfferWriteFirstAndEachAnswerIsFollowed) {
    OpenAndRead();
    const int time1 = unit.Params().time_1;
    SetField(ID_TIME0, "0.70");

    // Cancel: neither written nor checked.
    prompter.answers = {PromptAnswer::Cancel};
    window->OnCheck();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, ASK_CHECK_WRITE_FIRST);
    EXPECT_EQ(prompter.messages[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);

    // No: the unit is checked as it is, the form's change left unwritten.
    prompter.answers = {PromptAnswer::No};
    window->OnCheck();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(stageShown, CheckStage::AsFound);
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);
    Tick(50);
    EXPECT_EQ(unit.Params().time_1, time1);

    // Yes: written, read back, then the dialog opens, as left by default.
    prompter.answers = {PromptAnswer::Yes};
    window->OnCheck();
    EXPECT_EQ(dialogs, 1) << "not before the write is verified";
    EXPECT_TRUE(window->Launch().AwaitingWrite());
    ASSERT_TRUE(TickUntil([&] { return dialogs == 2; }));
    EXPECT_EQ(unit.Params().time_1, 70);
    EXPECT_EQ(window->ResultText(), TEXT_WRITTEN_VERIFIED);
    EXPECT_EQ(stageShown, CheckStage::AsLeft);
    EXPECT_EQ(prompter.messages.size(), 3u);

    // Nothing unwritten now: straight to the dialog.
    window->OnCheck();
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(prompter.messages.size(), 3u);
}

// A write by another program (vornel-cli write) in the unit's open job on this
// station: the window's first check of the unit opens as left, as vornel-cli's would.
TEST_F(CheckDialogTest, AWriteInTheUnitsOpenJobOpensTheDialogAsLeft) {
    const std::string folder = Path("state/vornel").toStdString();
    SessionLog log(folder);
    HistoryFeed history(folder);
    options.sessionLog = &log;
    options.history = &history;
    // The window goes before the log and history it holds.
    const std::shared_ptr<void> closeWindow(nullptr, [this](void*) { window.reset(); });
    JobLog before(folder, ThisWorkstation().station);
    const std::time_t now = std::time(nullptr);
    ASSERT_TRUE(before.Read("SN17", now - 600));
    ASSERT_TRUE(before.Write("SN17", now - 300));
    OpenAndRead();
    window->OnCheck();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(stageShown, CheckStage::AsLeft);

    // Its record closes the job: the unit's next check is as found again.
    ASSERT_TRUE(before.Record("SN17", now, "VC-1"));
    window->OnCheck();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(stageShown, CheckStage::AsFound);
}

// A write that reads back differently must not lead to a check, since the unit would then not hold
// what the form shows.
TEST_F(CheckDialogTest, AWriteFirstThatIsNotVerifiedOpensNoCheck) {
    OpenAndRead();
    // Set after the first read and before the write, so only the write's verification meets the
    // wrong byte.
    unit.SetMisstoredByte(193, 0x01);
    SetField(ID_TIME0, "0.70");
    prompter.answers = {PromptAnswer::Yes};
    window->OnCheck();
    // Waits for the end of the write whichever way it goes; the lines below then tell that it
    // ended without a dialog.
    ASSERT_TRUE(TickUntil([&] { return !window->Launch().AwaitingWrite(); }));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(prompter.Texts().contains(MSG_CHECK_WRITE_NOT_VERIFIED)) << prompter.Texts().join("|").toStdString();
}

TEST_F(CheckDialogTest, TheButtonAndTheShortcutOpenIt) {
    OpenAndRead();
    auto* button = qobject_cast<QPushButton*>(window->Control(ID_CHECK));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Check...");
    button->click();
    EXPECT_EQ(dialogs, 1);
    // Qt delivers a shortcut only to an active window. The button before needed none of this,
    // because click() calls its handler directly.
    ShowActive();
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs, 2);
}

TEST_F(CheckDialogTest, AFallingCheckWithAMeterNamesEachPointAsItWaits) {
    OpenAndRead();
    script = [&](CheckDialog& dialog) {
        qobject_cast<QCheckBox*>(dialog.Control(ID_CHECK_FALLING))->setChecked(true);
        qobject_cast<QCheckBox*>(dialog.Control(ID_CHECK_METER))->setChecked(true);
        Click(dialog, ID_CHECK_START);
        ASSERT_TRUE(window->Check().Active());
        ASSERT_EQ(dialog.Results().rowCount(), 9);
        // Every row in view at the default size, below plain headings.
        dialog.show();
        QTableWidget& table = dialog.Results();
        for (int r = 0; r < table.rowCount(); ++r)
            EXPECT_TRUE(table.viewport()->rect().contains(table.visualRect(table.model()->index(r, 0)))) << r;
        EXPECT_EQ(table.horizontalHeaderItem(COLUMN_UNIT_MA)->text(), "Reported\n(mA)");
        EXPECT_EQ(table.horizontalHeaderItem(COLUMN_TARGET)->text(), "Target\n(bar)");
        EXPECT_EQ(table.horizontalHeaderItem(COLUMN_READING_ERROR)->text(), "Reading\nerror (%)");
        EXPECT_EQ(Cell(dialog, 5, COLUMN_POINT), "6 down");
        EXPECT_EQ(Cell(dialog, 5, COLUMN_TARGET), "75.00");
        // Values as a technician types them: the reference a little off, the meter's own reading.
        const QString references[] = {"", "25.1", "", "74.9", ""};
        const QString meters[] = {"4.012", "8.003", "11.990", "16.021", "19.995"};
        for (int i = 0; i < 5; ++i) TakePoint(dialog, references[i], meters[i]);
        EXPECT_EQ(Cell(dialog, 1, COLUMN_REFERENCE), "25.10");
        EXPECT_EQ(Cell(dialog, 1, COLUMN_READING_ERROR), "-0.1000");
        EXPECT_EQ(Cell(dialog, 3, COLUMN_METER_MA), "16.021");
        EXPECT_EQ(Cell(dialog, 3, COLUMN_RESULT), "pass");
        EXPECT_EQ(LabelText(dialog, ID_CHECK_VERDICT), "5 of 9 points taken");

        // On the way down: the sixth point waits for the pointer to settle.
        PointerTo(75.0);
        ASSERT_TRUE(TickUntil([&] { return LabelText(dialog, ID_CHECK_STEADINESS).startsWith("Settling"); }, 300));
        Tick(30);
        EXPECT_EQ(qobject_cast<QGroupBox*>(dialog.Control(ID_CHECK_POINT_GROUP))->title(),
                  "Point 6 of 9, falling: 75.0 % of span");
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_TARGET))->text(), "75.00");
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_READING))->text(), "75.0");
        EXPECT_TRUE(dialog.Control(ID_CHECK_METER_MA)->isEnabled());
        EXPECT_TRUE(dialog.Control(ID_CHECK_TAKE)->isEnabled());
        Type(dialog, ID_CHECK_METER_MA, "16.008");
        // A picture for the documentation, when asked for.
        if (qEnvironmentVariableIsSet("VORNEL_CHECK_PICTURE")) {
            dialog.show();
            EXPECT_TRUE(dialog.grab().save(qEnvironmentVariable("VORNEL_CHECK_PICTURE")));
        }
    };
    window->OnCheck();
}

// A point is taken where the gauge was brought for it: while it stands at the
// point before, the dialog says it waits for it to move; settled far from the
// target with no reference typed, the dialog asks, and each answer is followed.
TEST_F(CheckDialogTest, AReadingFarFromTheTargetIsAskedAboutNotTaken) {
    OpenAndRead();
    script = [&](CheckDialog& dialog) {
        StartPlan(dialog, "0, 50, 100");
        TakePoint(dialog);
        // Point 2 armed with the gauge still at 0 bar: no "Steady", nothing taken.
        Click(dialog, ID_CHECK_TAKE);
        EXPECT_FALSE(TickUntil([&] { return window->Check().Results()[1].has_value(); }, 300));
        EXPECT_EQ(LabelText(dialog, ID_CHECK_STEADINESS),
                  QStringLiteral("Taking: ") + QString::fromLatin1(TEXT_CHECK_AWAITING_MOVE));
        EXPECT_TRUE(prompter.messages.empty());

        // At 100 bar: asked; Cancel waits, and the same reading is not asked about again.
        prompter.answers = {PromptAnswer::Cancel, PromptAnswer::No, PromptAnswer::Ok, PromptAnswer::Yes};
        PointerTo(100.0);
        ASSERT_TRUE(TickUntil([&] { return prompter.messages.size() == 1; }, 300));
        EXPECT_EQ(prompter.messages[0].text,
                  "The unit reads 100.0 bar for the target 50.0 bar. Is the gauge at 50.0 "
                  "bar?\n\nYes: take the point as the unit reads it.\nNo: type the "
                  "reference.\nCancel: wait for the gauge.");
        EXPECT_EQ(prompter.messages[0].buttons, PromptButtons::YesNoCancel);
        EXPECT_EQ(prompter.messages[0].defaultButton, PromptAnswer::Cancel);
        EXPECT_FALSE(TickUntil([&] { return prompter.messages.size() > 1; }, 300));
        EXPECT_FALSE(window->Check().Results()[1].has_value());

        // Moved to 80 bar and settled: asked again; No leaves the reference to be typed.
        PointerTo(80.0);
        ASSERT_TRUE(TickUntil([&] { return prompter.messages.size() == 2; }, 300));
        EXPECT_FALSE(window->Check().Armed());
        EXPECT_TRUE(dialog.Control(ID_CHECK_TAKE)->isEnabled());
        // A reference further from the target than the window is refused.
        Type(dialog, ID_CHECK_REFERENCE, "65");
        Click(dialog, ID_CHECK_TAKE);
        ASSERT_EQ(prompter.messages.size(), 3u);
        EXPECT_EQ(prompter.messages[2].text, QString::fromUtf8("The reference 65.0 bar is further from the target "
                                                               "50.0 bar than the window (\u00B110.0 bar).\nType "
                                                               "what the reference shows at the target."));
        EXPECT_FALSE(window->Check().Armed());
        // One within it is taken whatever the unit reads.
        Type(dialog, ID_CHECK_REFERENCE, "55");
        Click(dialog, ID_CHECK_TAKE);
        ASSERT_TRUE(TickUntil([&] { return window->Check().Results()[1].has_value(); }, 300));
        EXPECT_DOUBLE_EQ(window->Check().Results()[1]->reference, 55.0);
        EXPECT_DOUBLE_EQ(window->Check().Results()[1]->reading, 80.0);

        // Point 3 at 20 bar: Yes takes it as the unit reads it.
        PointerTo(20.0);
        Click(dialog, ID_CHECK_TAKE);
        ASSERT_TRUE(TickUntil([&] { return window->Check().Results()[2].has_value(); }, 300));
        EXPECT_EQ(prompter.messages.size(), 4u);
        EXPECT_DOUBLE_EQ(window->Check().Results()[2]->reading, 20.0);
        EXPECT_EQ(Cell(dialog, 2, COLUMN_RESULT), "FAIL reading and current");
    };
    window->OnCheck();
}

// The default plan, rising and falling, taken as it opens (no setting
// touched) on a pointer jittering by 0.1 and 0.2 deg: every point settles
// within 5 s of the gauge standing at it, the span's ends too.
TEST_F(CheckDialogTest, TheDefaultCheckIsTakenOnAJitteringGaugeWithoutTouchingASetting) {
    for (const int noise : {1, 2}) {
        SCOPED_TRACE("noise " + std::to_string(noise));
        unit.SetNoise(noise, 5);
        if (!window) OpenAndRead();
        script = [&](CheckDialog& dialog) {
            qobject_cast<QCheckBox*>(dialog.Control(ID_CHECK_FALLING))->setChecked(true);
            Click(dialog, ID_CHECK_START);
            ASSERT_EQ(window->Check().Targets().size(), 9u);
            while (window->Check().State() == CheckRunState::Running) {
                const int index = window->Check().Current();
                PointerTo(window->Check().CurrentTarget()->target);
                Click(dialog, ID_CHECK_TAKE);
                ASSERT_TRUE(TickUntil(
                    [&] { return window->Check().Results()[static_cast<std::size_t>(index)].has_value(); }, 500))
                    << "point " << index + 1 << ": " << LabelText(dialog, ID_CHECK_STEADINESS).toStdString();
            }
            EXPECT_EQ(LabelText(dialog, ID_CHECK_VERDICT), "Every point passes: the check passes.");
            Click(dialog, ID_CHECK_FINISH);
        };
        window->OnCheck();
        ASSERT_TRUE(recorded.has_value());
        EXPECT_TRUE(recorded->passes);
        EXPECT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();
    }
}

// While a point does not settle the dialog says why; the take can be
// cancelled, or taken as it stands and is then marked so.
TEST_F(CheckDialogTest, WhyNotSteadyIsSaidAndATakeCanBeCancelledOrTakenAsItStands) {
    OpenAndRead();
    script = [&](CheckDialog& dialog) {
        StartPlan(dialog, "0, 50, 100");
        EXPECT_FALSE(dialog.Control(ID_CHECK_CANCEL_TAKE)->isEnabled());
        EXPECT_FALSE(dialog.Control(ID_CHECK_TAKE_NOW)->isEnabled());
        // The pointer turning: 1.7 bar of reading a second.
        PointerSchedule schedule;
        std::string error;
        ASSERT_TRUE(PointerSchedule::Parse("0:2250,10000:2700", &schedule, &error)) << error;
        unit.SetPointerSchedule(schedule);
        Click(dialog, ID_CHECK_TAKE);
        ASSERT_TRUE(dialog.Control(ID_CHECK_CANCEL_TAKE)->isEnabled());
        ASSERT_TRUE(
            TickUntil([&] { return LabelText(dialog, ID_CHECK_STEADINESS).contains("Not steady: spread"); }, 300));
        const QString why = LabelText(dialog, ID_CHECK_STEADINESS);
        EXPECT_TRUE(why.startsWith("Taking: Not steady: spread ")) << why.toStdString();
        EXPECT_TRUE(why.contains(" bar over the last 0.5 s, band 0.2 bar")) << why.toStdString();
        // Cancelled: the point stays open, unarmed, and is not taken.
        Click(dialog, ID_CHECK_CANCEL_TAKE);
        EXPECT_FALSE(window->Check().Armed());
        EXPECT_TRUE(dialog.Control(ID_CHECK_TAKE)->isEnabled());
        EXPECT_FALSE(dialog.Control(ID_CHECK_TAKE_NOW)->isEnabled());
        EXPECT_FALSE(TickUntil([&] { return window->Check().Results()[0].has_value(); }, 100));
        // Taken as it stands: the medians of the polls held, marked in the row.
        Click(dialog, ID_CHECK_TAKE);
        Click(dialog, ID_CHECK_TAKE_NOW);
        ASSERT_TRUE(window->Check().Results()[0].has_value());
        EXPECT_TRUE(window->Check().Results()[0]->unsettled);
        EXPECT_TRUE(Cell(dialog, 0, COLUMN_RESULT).endsWith(", unsettled"))
            << Cell(dialog, 0, COLUMN_RESULT).toStdString();
        EXPECT_EQ(dialog.Results().item(0, COLUMN_RESULT)->toolTip(), "taken unsettled");
        EXPECT_EQ(window->Check().Current(), 1);
        EXPECT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();
    };
    window->OnCheck();
}

// The as-left check opens with the plan of the session's as-found check, all
// of it (points, direction, tolerances, settle rule, window), and the
// technician may still change it.
TEST_F(CheckDialogTest, TheAsLeftCheckOpensWithTheAsFoundPlan) {
    OpenAndRead();
    auto field = [](CheckDialog& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.Control(id))->text(); };
    script = [&](CheckDialog& dialog) {
        Type(dialog, ID_CHECK_READING_TOL, "0.25");
        Type(dialog, ID_CHECK_CURRENT_TOL, "0.3");
        Type(dialog, ID_CHECK_BAND, "0.2");
        Type(dialog, ID_CHECK_WINDOW, "5");
        qobject_cast<QCheckBox*>(dialog.Control(ID_CHECK_FALLING))->setChecked(true);
        StartPlan(dialog, "0, 50, 100");
        while (window->Check().State() == CheckRunState::Running) TakePoint(dialog);
        Click(dialog, ID_CHECK_FINISH);
    };
    window->OnCheck();
    ASSERT_TRUE(recorded.has_value());
    const CheckPlan found = recorded->plan;
    EXPECT_EQ(found.points, (std::vector<double>{0, 50, 100}));

    // A write, then the as-left check.
    SetField(ID_TIME0, "0.70");
    prompter.answers = {PromptAnswer::Yes};
    script = [&](CheckDialog& dialog) {
        EXPECT_TRUE(Radio(dialog, ID_CHECK_AS_LEFT)->isChecked());
        EXPECT_EQ(field(dialog, ID_CHECK_POINTS), "0, 50, 100");
        EXPECT_TRUE(qobject_cast<QCheckBox*>(dialog.Control(ID_CHECK_FALLING))->isChecked());
        EXPECT_EQ(field(dialog, ID_CHECK_READING_TOL), "0.25");
        EXPECT_EQ(field(dialog, ID_CHECK_CURRENT_TOL), "0.30");
        EXPECT_EQ(field(dialog, ID_CHECK_BAND), "0.20");
        EXPECT_EQ(field(dialog, ID_CHECK_SETTLE_S), "0.5");
        EXPECT_EQ(field(dialog, ID_CHECK_WINDOW), "5.0");
        // Still the technician's to change.
        ASSERT_TRUE(dialog.Control(ID_CHECK_POINTS)->isEnabled());
        Type(dialog, ID_CHECK_POINTS, "0, 100");
        Click(dialog, ID_CHECK_START);
        ASSERT_TRUE(window->Check().Active());
        EXPECT_EQ(window->Check().Stage(), CheckStage::AsLeft);
        EXPECT_EQ(window->Check().Plan().points, (std::vector<double>{0, 100}));
        EXPECT_DOUBLE_EQ(window->Check().Plan().window, 5.0);
        EXPECT_DOUBLE_EQ(window->Check().Plan().readingTolerance, 0.25);
        EXPECT_TRUE(window->Check().Plan().falling);
        window->Check().Cancel();
    };
    window->OnCheck();
    ASSERT_TRUE(TickUntil([&] { return dialogs == 2; }));
}

TEST_F(CheckDialogTest, TextsAreWholeAtTheDefaultSize) {
    OpenAndRead();
    script = [&](CheckDialog& dialog) {
        const DialogUnits du(dialog.font());
        EXPECT_EQ(dialog.size(), QSize(du.X(CHECK_DLG_SIZE.width), du.Y(CHECK_DLG_SIZE.height)));
        StartPlan(dialog, "0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100");
        // Wide numbers: the pointer mirrored across the span, errors up to 100 %,
        // each reading far from its target taken as the unit reads it.
        prompter.answers.assign(21, PromptAnswer::Yes);
        for (int i = 0; i < 21; ++i) {
            const CheckTarget* target = window->Check().CurrentTarget();
            ASSERT_NE(target, nullptr);
            TakePoint(dialog, QString(), QString(), 100.0 - target->target);
        }
        prompter.answers.clear();
        dialog.show();
        const QImage picture = dialog.grab().toImage();
        EXPECT_FALSE(picture.isNull());
        const QRect inside = dialog.rect();
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&dialog) || widget->parentWidget() != &dialog) continue;
            const QString name = widget->objectName() + " " + widget->metaObject()->className();
            EXPECT_TRUE(inside.contains(widget->geometry())) << name.toStdString();
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
            if (auto* b = qobject_cast<QAbstractButton*>(widget)) text = b->text();
            if (text.isEmpty()) continue;
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << name.toStdString() << " " << text.toStdString();
        }
        // Every column of the table shows its widest text: nothing to scroll sideways.
        QTableWidget& table = dialog.Results();
        int columns = 0;
        for (int c = 0; c < CHECK_COLUMNS; ++c)
            if (!table.isColumnHidden(c)) columns += table.columnWidth(c);
        EXPECT_LE(columns, table.viewport()->width());
        EXPECT_FALSE(table.horizontalScrollBar()->isVisible());
        for (int c = 0; c < CHECK_COLUMNS; ++c) {
            if (table.isColumnHidden(c)) continue;
            const QFontMetrics metrics(table.font());
            for (int r = 0; r < table.rowCount(); ++r)
                EXPECT_LE(metrics.horizontalAdvance(table.item(r, c)->text()), table.columnWidth(c)) << r << "," << c;
        }
        // The longest steadiness text fits its label.
        auto* steadiness = qobject_cast<QLabel*>(dialog.Control(ID_CHECK_STEADINESS));
        EXPECT_LE(steadiness->fontMetrics().horizontalAdvance("Taking: Settling, 600.0 s left"),
                  dialog.width() - steadiness->geometry().left());
        // Why a point is not steady, at its longest, in the label's two lines.
        steadiness->setText("Taking: Not steady: pointer spread 123.4 deg over the last 600 s, band 100.5 deg");
        EXPECT_LE(steadiness->heightForWidth(steadiness->width()), steadiness->height());
    };
    window->OnCheck();
}

}  // namespace

// The standards named in the dialog are judged against the register before the
// check starts: an overdue one is asked about (No starts nothing, Yes takes it
// and marks it), an unknown one refused; the check names them, and the
// settings keep them for the next check.
TEST_F(CheckDialogTest, TheStandardsNamedAreJudgedAskedAboutAndRememberedInTheSettings) {
    const std::string folder = Path("state/vornel").toStdString();
    SessionLog log(folder);
    options.sessionLog = &log;
    const Workstation by{"anna", "BENCH-3"};
    ReferenceStandard pr;
    pr.id = "PR-07";
    pr.kind = "pressure reference";
    pr.certificate = "C-1";
    pr.due = "2007-03-05";  // today: still in date
    ReferenceStandard cm = pr;
    cm.id = "CM-2";
    cm.kind = "current meter";
    cm.certificate = "K-7";
    cm.due = "2007-03-04";
    ASSERT_TRUE(log.Append(ReferenceAddedEvent(pr, by)));
    ASSERT_TRUE(log.Append(ReferenceAddedEvent(cm, by)));
    OpenAndRead();
    script = [&](CheckDialog& dialog) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_REFERENCES))->text(), "");
        Type(dialog, ID_CHECK_REFERENCES, "PR-07 XX");
        StartPlan(dialog, "0, 100");
        EXPECT_FALSE(window->Check().Active());
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
        EXPECT_EQ(prompter.messages[0].text, "Reference XX is not in the register (vornel-cli references list).");

        Type(dialog, ID_CHECK_REFERENCES, "PR-07, CM-2");
        prompter.answers = {PromptAnswer::No};
        StartPlan(dialog, "0, 100");
        EXPECT_FALSE(window->Check().Active()) << "No starts nothing";
        ASSERT_EQ(prompter.messages.size(), 2u);
        EXPECT_EQ(
            prompter.messages[1].text,
            "Reference CM-2 (current meter, certificate K-7) was due 2007-03-04: its certificate has run out.\n\n" +
                QString::fromLatin1(ASK_CHECK_OVERDUE));
        EXPECT_EQ(prompter.messages[1].defaultButton, PromptAnswer::No);

        prompter.answers = {PromptAnswer::Yes};
        StartPlan(dialog, "0, 100");
        ASSERT_TRUE(window->Check().Active());
        EXPECT_FALSE(dialog.Control(ID_CHECK_REFERENCES)->isEnabled());
        TakePoint(dialog);
        TakePoint(dialog);
        Click(dialog, ID_CHECK_FINISH);
    };
    window->OnCheck();
    ASSERT_TRUE(recorded.has_value());
    ASSERT_EQ(recorded->references.size(), 2u);
    EXPECT_EQ(recorded->references[0],
              (ReferenceUse{"PR-07", "pressure reference", "", "C-1", "2007-03-05", "", false}));
    EXPECT_TRUE(recorded->references[1].overdue);

    // Opened again, the dialog names them; the settings keep them past the window.
    script = [&](CheckDialog& dialog) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_REFERENCES))->text(), "PR-07, CM-2");
    };
    window->OnCheck();
    EXPECT_EQ(dialogs, 2);
    window->reject();
    window.reset();
    EXPECT_EQ(ReadFile(Path("vornel.ini")),
              QByteArray("[COM SETTINGS]\r\nCOM PORT=1\r\n[CHECK]\r\nREFERENCES=PR-07, CM-2\r\n"));
    script = [&](CheckDialog& dialog) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(ID_CHECK_REFERENCES))->text(), "PR-07, CM-2");
    };
    OpenAndRead();
    window->OnCheck();
    EXPECT_EQ(dialogs, 3);
    window.reset();  // before the log it writes to
}
