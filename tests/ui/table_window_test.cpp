/*
 * Runs the linearization table window against a simulated unit, with simulated time moved on by
 * the tests and a scripted prompter answering in place of message boxes. Some tests build the
 * window directly and tick the session, whose steps are passed on to the window; others go through
 * RunLinTableWindow, whose callback plays the user and returns the dialog's result. Status and
 * position travel from the simulator over the link into the window's fields, while edits reach the
 * caller's record only when OK is accepted. Answers have to be queued before the click or focus
 * change that raises the question, because the prompter replies within that call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "link/DevLink.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/ColumnHeadings.h"
#include "support/SampleRecords.h"
#include "support/ScriptedPrompter.h"
#include "support/TickLoop.h"
#include "session/UnitSession.h"
#include "ui/TableWindow.h"
#include "ui/NumEdit.h"

namespace {

// Controls are found by number: 500, 600 and 700 plus the row give position, reading and current,
// 800 plus the row the capture button, 202 the number of points, 241 the live position and 1046
// the line status.
class TableWindowTest : public ::testing::Test {
protected:
    // The port is opened before a window exists, so each test starts with an open link and an idle
    // line unless it sends something itself.
    void SetUp() override { ASSERT_TRUE(link.Open(ComNumber(1))); }

    void Open(const CalParams& params = FactoryRecord()) {
        // On a second call the new window is built before the old one is destroyed, so for a
        // moment both refer to the same session.
        dlg = std::make_unique<TableWindow>(&session, params, prompter);
    }
    // Focus changes count only in an active window, so tests that depend on leaving a field or on
    // key presses wait for this first.
    bool Activate() {
        dlg->show();
        dlg->activateWindow();
        return QTest::qWaitForWindowActive(dlg.get());
    }
    // The id has to belong to a line edit, as the cast result is used at once; labels are cast
    // separately where they are read.
    QString Text(int id) const { return qobject_cast<QLineEdit*>(dlg->Control(id))->text(); }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(dlg->Control(id)); }
    void Tick() {
        // Time moves before the session steps. With no table window attached to the session, a
        // tick moves the simulator's time and nothing else.
        sim.Advance(10);
        // As the main window's timer: the session's step, handed to the window while it has the link.
        if (session.Table() != nullptr) dlg->ShowStep(session.Step());
    }
    // Each round is one Tick, so 10 units of simulated time; the limit lets a state that never
    // comes fail the test instead of hanging it.
    bool TickUntil(const std::function<bool()>& done, int limit = 2000) {
        return RunTicksUntil([this] { Tick(); }, done, limit);
    }
    void FocusAndLeave(QWidget* field, QWidget* next) {
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Order matters here: the opener needs the simulator, the session needs the opener, and the
    // references below bind to parts of the session.
    SimUnit sim;
    SimPortOpener opener{sim};
    UnitSession session{opener};
    SharedLink& shared = session.Shared();
    DevLink& link = shared.Link();
    FrameExchange& exchange = shared.Exchange();
    LinkSchedule& schedule = shared.Schedule();
    LinkHandover& handover = shared.Handover();
    UnitCopy& unitCopy = session.Unit();
    ScriptedPrompter prompter;
    // Declared last and so destroyed first, while the session and prompter it was given still
    // exist.
    std::unique_ptr<TableWindow> dlg;
};

TEST_F(TableWindowTest, FormShowsTheRecord) {
    CalParams p = FactoryRecord();
    SetText(p.units, "bar");
    Open(p);
    EXPECT_EQ(dlg->windowTitle(), "Linearization table");
    EXPECT_FALSE(handover.Active());
    EXPECT_FALSE(exchange.AwaitingReply());
    // Every row has its controls, but only the factory record's two points are enabled; the units
    // label stands in all rows, used or not.
    for (int row = 0; row < MAX_POINTS; ++row) {
        for (int base : {500, 600, 700}) {
            auto* edit = qobject_cast<NumEdit*>(dlg->Control(base + row));
            ASSERT_NE(edit, nullptr) << base + row;
            EXPECT_EQ(edit->isEnabled(), row < 2) << base + row;
        }
        ASSERT_NE(Button(800 + row), nullptr);
        EXPECT_EQ(Button(800 + row)->text(), QString::number(row + 1));
        EXPECT_EQ(qobject_cast<QLabel*>(dlg->Control(1004 + row))->text(), "bar");
    }
    // Positions and readings are held in tenths and currents in 1/128 mA, so a reading of 1000
    // shows as 100.0 and a current of 2560 as 20.00. Rows past the last point stay blank.
    EXPECT_EQ(Text(500), "225.0");
    EXPECT_EQ(Text(601), "100.0");
    EXPECT_EQ(Text(701), "20.00");
    EXPECT_EQ(Text(502), "");
    EXPECT_EQ(Text(202), "02");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->Control(202))->maxLength(), 2);
    // Status and live position are blank because no tick has run yet, so nothing has been polled.
    EXPECT_EQ(Text(1046), "");
    EXPECT_EQ(Text(241), "");
    EXPECT_EQ(Button(1)->text(), "OK");
    EXPECT_EQ(Button(2)->text(), "Cancel");
    EXPECT_EQ(Button(3)->text(), "Recalculate\nOutput");

    Open(FactoryRecord());  // no units: the labels say "units"
    EXPECT_EQ(qobject_cast<QLabel*>(dlg->Control(1010))->text(), "units");
}

TEST_F(TableWindowTest, HeadingsInsideTheFrameAndThePointerPositionInDegrees) {
    Open();
    dlg->show();
    ExpectHeadingsInsideTheFrame(*dlg, "Input", *dlg->Control(500));
    // The live position carries its unit as the position column does.
    const QRect field = dlg->Control(241)->geometry();
    // Counts the "deg" labels that start at or beyond the field's right edge and lie within its
    // height, so those of the position column are not mistaken for it.
    int units = 0;
    for (const QLabel* label : dlg->findChildren<QLabel*>())
        if (label->text() == "deg" && label->geometry().left() >= field.right() &&
            label->geometry().top() >= field.top() && label->geometry().bottom() <= field.bottom())
            ++units;
    EXPECT_EQ(units, 1);
}

TEST_F(TableWindowTest, TakesTheLinkOnlyAtAFrameBoundaryAndGivesItBack) {
    // The main polling was waiting for an identification reply: that reply is
    // awaited and thrown away before the window's first status request.
    exchange.Send(EncodeIdent(link.BusAddress()));
    while (!exchange.AwaitingReply()) exchange.Step();
    Open();
    EXPECT_TRUE(handover.Active());
    EXPECT_TRUE(exchange.AwaitingReply());
    // The count is taken with the old reply still outstanding. It must be the same when the
    // handover ends, which shows that the window sent nothing of its own before then.
    const size_t frames = sim.FrameLog().size();
    ASSERT_TRUE(TickUntil([&] { return !handover.Active(); }));
    EXPECT_EQ(sim.FrameLog().size(), frames);
    ASSERT_TRUE(TickUntil([&] { return !Text(1046).isEmpty(); }));
    EXPECT_EQ(Text(1046), "Online");
    EXPECT_EQ(sim.FrameLog().back(), "S208600R07P?");

    // Closed with its status request half sent: the request goes out whole,
    // stepped by whoever drives the link next.
    ASSERT_TRUE(TickUntil([&] { return link.TxIndex() == 5; }));
    dlg->reject();
    ASSERT_TRUE(handover.Active());
    dlg->ShowStep(UnitStep{});  // a step handed to the closed window no longer drives the link
    EXPECT_EQ(link.TxIndex(), 5);
    // The window no longer steps the link, so the test steps the handover itself, at most 100
    // times so that one that never finishes fails below.
    for (int i = 0; i < 100 && handover.Active(); ++i) {
        sim.Advance(10);
        handover.Step();
    }
    // The finished request still draws a reply, which has to be received and dropped; left
    // pending, it could be taken for the answer to the next request.
    EXPECT_EQ(handover.Last(), HandoverStep::ReplyDropped);
    EXPECT_EQ(sim.FrameLog().back(), "S208600R07P?");
    EXPECT_FALSE(exchange.AwaitingReply());
}

TEST_F(TableWindowTest, TimerPollsStatusAndPosition) {
    Open();
    sim.SetStatus(150);
    sim.SetToolPosition(1234);
    // The unit's position is in tenths of a degree, so 1234 shows as 123.4.
    ASSERT_TRUE(TickUntil([&] { return Text(1046) == "Calibrating"; }));
    EXPECT_EQ(Text(241), "123.4");
    sim.SetStatus(82);
    ASSERT_TRUE(TickUntil([&] { return Text(1046) == "Online"; }));

    // A captured position lands in the row's field.
    Button(801)->click();
    EXPECT_EQ(Text(501), "123.4");
    EXPECT_TRUE(prompter.messages.empty());

    sim.SetNoTarget(true);
    ASSERT_TRUE(TickUntil([&] { return Text(241) == "Error"; }));
    Button(800)->click();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Invalid pointer position!\nPossibly the target is missing");
    EXPECT_EQ(prompter.messages[0].caption, "Linearization table");
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    // A refused capture leaves the field's former value in place.
    EXPECT_EQ(Text(500), "225.0");
}

TEST_F(TableWindowTest, CaptureIsRefusedWhileTheLineIsQuiet) {
    Open();
    sim.SetToolPosition(1234);
    ASSERT_TRUE(TickUntil([&] { return Text(1046) == "Online"; }));
    sim.SetSilent(true);
    ASSERT_TRUE(TickUntil([&] { return Text(1046) == "Offline"; }, 1000));
    // A usable position is still held, so the refusal that follows has to come from the state of
    // the line and not from a missing value.
    ASSERT_EQ(unitCopy.live.pos_L, 1234) << "the last position said stays";
    Button(800)->click();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Vornel is not ready or is not communicating");
    EXPECT_EQ(Text(500), "225.0");

    sim.SetSilent(false);
    ASSERT_TRUE(TickUntil([&] { return Text(1046) == "Online"; }, 1000));
    Button(800)->click();
    EXPECT_EQ(Text(500), "123.4");
    // Still one message: the capture after the line came back went through without a word.
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST_F(TableWindowTest, PortLostShowsTheErrorOnceAndStops) {
    Open();
    ASSERT_TRUE(TickUntil([&] { return Text(1046) == "Online"; }));
    sim.HangUp();
    // Many ticks follow the loss, so an error reported on every step would show up as more than
    // one message.
    for (int i = 0; i < 50; ++i) Tick();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text == "COM port error" || prompter.messages[0].text == "COM Port Error");
    EXPECT_EQ(prompter.messages[0].caption, "Linearization table");
    EXPECT_FALSE(link.IsOpen());
    // The editor still works; capture does nothing with the port closed.
    Button(800)->click();
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST_F(TableWindowTest, NewNumberOfPointsAsksThenRebuilds) {
    Open();
    ASSERT_TRUE(Activate());
    auto* points = qobject_cast<QLineEdit*>(dlg->Control(202));
    points->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    points->selectAll();
    QTest::keyClicks(points, "5x");
    // The letter is turned away while typing; the leading zero comes only when the field is left.
    EXPECT_EQ(points->text(), "5");
    prompter.answers = {PromptAnswer::Yes};
    dlg->Control(500)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(prompter.messages.size(), 1u);
    const RecordedMessage& m = prompter.messages[0];
    EXPECT_EQ(m.text, "Do you want to create a new Lin.Table?");
    EXPECT_EQ(m.caption, "Linearization table");
    EXPECT_EQ(m.icon, PromptIcon::Question);
    EXPECT_EQ(m.buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(m.defaultButton, PromptAnswer::No);
    EXPECT_EQ(points->text(), "05");
    // Five points spread 270 degrees over four gaps of 67.5, starting at 225.0 and wrapping at
    // 360: 225.0 + 67.5 = 292.5, then 360.0 becomes 0.0, then 67.5 and 135.0.
    const char* pos[] = {"225.0", "292.5", "0.0", "67.5", "135.0"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(500 + i), pos[i]);
        EXPECT_TRUE(dlg->Control(700 + i)->isEnabled());
    }
    // Five points use rows 0 to 4, so row 5 is the first one disabled.
    EXPECT_FALSE(dlg->Control(705)->isEnabled());

    // Cancel (the box's default would be No) keeps the table and shows the old number.
    points->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    points->selectAll();
    QTest::keyClicks(points, "9");
    prompter.answers = {PromptAnswer::Cancel};
    dlg->Control(500)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(points->text(), "05");
    EXPECT_FALSE(dlg->Control(505)->isEnabled());
}

TEST_F(TableWindowTest, OkChecksTheTableAndHandsItBack) {
    CalParams record = FactoryRecord();
    // The callback stands in for the user's time in the dialog; what it returns decides whether
    // the record is taken.
    const bool taken = RunLinTableWindow(nullptr, session, record, prompter, [&](QDialog& d) {
        auto& w = static_cast<TableWindow&>(d);
        // Equal positions are refused; the window stays open.
        w.Field(1, TableColumn::Position)->SetValue(225.0);
        qobject_cast<QPushButton*>(w.Control(1))->click();
        // The check fails before any question is asked, so the queued answer below is still there
        // for the second OK.
        EXPECT_NE(w.result(), QDialog::Accepted);
        w.Field(1, TableColumn::Position)->SetValue(100.0);
        w.Field(1, TableColumn::Reading)->SetValue(50.0);
        prompter.answers = {PromptAnswer::Yes};  // the set points read other values: taken all the same
        qobject_cast<QPushButton*>(w.Control(1))->click();
        return w.result();
    });
    EXPECT_TRUE(taken);
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[0].text,
              "Pointer position values must have increasing trend!!\nEqual values are not allowed!");
    EXPECT_EQ(prompter.messages[0].caption, "Linearization table");
    // Fields are turned back into tenths: 100.0 is stored as 1000 and 50.0 as 500.
    EXPECT_EQ(record.point_pos[1], 1000);
    EXPECT_EQ(record.point_reading[1], 500);

    // Cancel hands nothing back.
    const CalParams before = record;
    const bool cancelled = RunLinTableWindow(nullptr, session, record, prompter, [&](QDialog& d) {
        auto& w = static_cast<TableWindow&>(d);
        w.Field(0, TableColumn::Position)->SetValue(10.0);
        qobject_cast<QPushButton*>(w.Control(2))->click();
        return w.result();
    });
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(SameParams(record, before));

    // Refused while a request is pending.
    schedule.request = LinkRequest::ReadPages;
    // The flag tells a refusal to open from a window that opened and was cancelled, since both
    // return false.
    bool ran = false;
    EXPECT_FALSE(RunLinTableWindow(nullptr, session, record, prompter, [&](QDialog& d) {
        ran = true;
        return d.result();
    }));
    EXPECT_FALSE(ran);
}

TEST_F(TableWindowTest, OkAsksBeforeATableMovesTheSetPointsInGaugeTerms) {
    CalParams record = FactoryRecord();
    SetText(record.units, "bar");
    const CalParams before = record;
    // The first answer keeps the window open with the fields as they are; the second takes the table.
    prompter.answers = {PromptAnswer::No, PromptAnswer::Yes};
    bool stayedOpen = false;
    const bool taken = RunLinTableWindow(nullptr, session, record, prompter, [&](QDialog& d) {
        auto& w = static_cast<TableWindow&>(d);
        w.Field(1, TableColumn::Reading)->SetValue(160.0);
        qobject_cast<QPushButton*>(w.Control(1))->click();
        stayedOpen = w.result() != QDialog::Accepted && w.Field(1, TableColumn::Reading)->text() == "160.0";
        qobject_cast<QPushButton*>(w.Control(1))->click();
        return w.result();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(taken);
    EXPECT_EQ(record.point_reading[1], 1600);
    // The table changes what a position reads, not where the set points lie, and that is why their
    // gauge values move.
    EXPECT_EQ(record.switch_0_pos, before.switch_0_pos) << "the set points keep their positions";
    ASSERT_EQ(prompter.messages.size(), 2u);
    // Both questions read alike because No left the edited field untouched. Raising the end
    // reading from 100.0 to 160.0 scales each value by 1.6: 20.0 becomes 32.0, 25.0 becomes 40.0
    // and 75.0 becomes 120.0.
    for (const RecordedMessage& m : prompter.messages) {
        EXPECT_EQ(m.text,
                  "The set points stay at their pointer positions, so with the new table they switch at other gauge "
                  "values:\nTime SW: 20.0 -> 32.0 bar\nRE1 setpoint: 25.0 -> 40.0 bar\n"
                  "RE2 setpoint: 75.0 -> 120.0 bar\nDo you want to take the new table?");
        EXPECT_EQ(m.icon, PromptIcon::Question);
        EXPECT_EQ(m.buttons, PromptButtons::YesNo);
        EXPECT_EQ(m.defaultButton, PromptAnswer::No);
    }

    // A table that leaves every set point at its gauge value is taken without a word.
    prompter.Clear();
    EXPECT_TRUE(RunLinTableWindow(nullptr, session, record, prompter, [&](QDialog& d) {
        auto& w = static_cast<TableWindow&>(d);
        // Only the output current changes here; positions and readings still match the record, so
        // no set point moves in gauge terms and there is nothing to ask.
        w.Field(1, TableColumn::Current)->SetValue(19.0);
        qobject_cast<QPushButton*>(w.Control(1))->click();
        return w.result();
    }));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(record.point_current[1], 19 * 128);
}

TEST_F(TableWindowTest, RecalculateFromTheButton) {
    CalParams p = FactoryRecord();
    p.no_of_points = 4;
    // The positions are evenly spaced but the readings are not, so the expected currents show that
    // the output is recalculated from the readings.
    const uint16_t pos[] = {100, 200, 300, 400};
    const int16_t reading[] = {100, 200, 600, 1100};
    const uint16_t current[] = {512, 1024, 1536, 2560};
    for (int i = 0; i < 4; ++i) {
        p.point_pos[i] = pos[i];
        p.point_reading[i] = reading[i];
        p.point_current[i] = current[i];
    }
    Open(p);
    prompter.answers = {PromptAnswer::Yes};
    Button(3)->click();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompter.messages[0].defaultButton, PromptAnswer::No);
    // The current runs in line with the reading from 4 mA at 10.0 to 20 mA at 110.0. At 20.0 that
    // is 4 + 16 * 10 / 100 = 5.60, where the record had 1024 / 128 = 8.00; at 60.0 it is 12.00, as
    // before.
    EXPECT_EQ(Text(700), "4.00");
    EXPECT_EQ(Text(701), "5.60");
    EXPECT_EQ(Text(702), "12.00");
    EXPECT_EQ(Text(703), "20.00");
}

TEST_F(TableWindowTest, EnterAndEscapeDoNothing) {
    Open();
    ASSERT_TRUE(Activate());
    dlg->Control(500)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // By default a QDialog closes on Escape and presses its default button on Return, so both keys
    // have to be kept from it.
    QTest::keyClick(dlg->Control(500), Qt::Key_Escape);
    QTest::keyClick(dlg->Control(500), Qt::Key_Return);
    Button(800)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Button(800), Qt::Key_Enter);
    QApplication::processEvents();
    // Visibility is the telling check: QDialog::Rejected is 0 as well, so the result alone would
    // look the same after Escape had closed the window.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_TRUE(prompter.messages.empty());  // not even the capture button was pressed
}

}  // namespace
