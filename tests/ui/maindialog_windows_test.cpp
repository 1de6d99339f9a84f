// The table and debug windows opened from the main window: the record goes in
// and (on OK) comes back, the main window's one timer steps the session while
// they drive the link and hands them the steps, and the hidden service button
// appears only on its key combination.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "session/DebugSequencer.h"
#include "support/MainDialogFixture.h"
#include "ui/TableWindow.h"
#include "ui/DebugWindow.h"

namespace {

class MainDialogWindows : public MainDialogFixture {};

TEST_F(MainDialogWindows, SensorDebugButtonAppearsOnlyOnCtrlShiftD) {
    Open();
    ShowActive();
    QWidget* button = window->Control(ID_SENSOR_DEBUG);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isHidden());
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(button->isHidden());
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(button->isHidden());
}

TEST_F(MainDialogWindows, LinTableEditsTheWorkingRecordOnOkOnly) {
    bool timerWhileOpen = true;
    bool accept = false;
    options.runDialog = [&](QDialog& dialog) {
        auto* table = qobject_cast<TableWindow*>(&dialog);
        if (table == nullptr) return static_cast<int>(QDialog::Rejected);
        timerWhileOpen = window->Timer().isActive();
        // The window starts from the form as typed: Gauge 100 % reading 80.0.
        EXPECT_EQ(table->Field(1, TableColumn::Reading)->text(), "80.0");
        table->Field(0, TableColumn::Position)->setText("230.0");
        if (!accept) return static_cast<int>(QDialog::Rejected);
        table->OnOk();
        return dialog.result();
    };
    OpenOnline();
    window->Timer().start();
    SetField(ID_GAUGE100, "80.0");
    qobject_cast<QAbstractButton*>(window->Control(ID_LIN_TABLE))->setEnabled(true);

    window->OnLinTable();         // Cancel: the record keeps its table
    EXPECT_TRUE(timerWhileOpen);  // the one timer steps the session while the window is open
    EXPECT_TRUE(window->Timer().isActive());
    EXPECT_EQ(window->Params().point_pos[0], 2250);
    EXPECT_EQ(window->Params().point_reading[1], 800);

    accept = true;
    // The new 0 % position moves the set points in gauge terms: asked, and taken.
    prompter.answers = {PromptAnswer::Yes};
    window->OnLinTable();
    EXPECT_EQ(window->Params().point_pos[0], 2300);
    EXPECT_EQ(Text(ID_POS0), "230.0");
    EXPECT_EQ(Text(ID_FS_POS), "265.0");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Question);
    window->Timer().stop();
}

TEST_F(MainDialogWindows, SensorDebugDrivesTheLinkAndLeavesItToThePolling) {
    bool seenCycleStart = false;
    options.runDialog = [&](QDialog& dialog) {
        auto* debug = qobject_cast<DebugWindow*>(&dialog);
        if (debug == nullptr) return static_cast<int>(QDialog::Rejected);
        seenCycleStart = debug->Sequencer()->State() == DebugState::Debug1 &&
                         !window->Session().Shared().Exchange().AwaitingReply();
        window->Session().Schedule().request =
            LinkRequest::ReadTrim;  // a trim read still waiting when the window closes
        return static_cast<int>(QDialog::Accepted);
    };
    OpenOnline();
    window->OnSensorDebug();
    EXPECT_TRUE(seenCycleStart);
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);
    // The main polling carries on.
    unit.SetStatus(113);
    EXPECT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Busy"; }));
}

TEST_F(MainDialogWindows, SensorDebugTakesAndGivesBackTheLinkAtFrameBoundaries) {
    std::string firstLine;
    size_t framesAtClose = 0;
    options.runDialog = [&](QDialog& dialog) {
        auto* debug = qobject_cast<DebugWindow*>(&dialog);
        if (debug == nullptr) return static_cast<int>(QDialog::Rejected);
        const DevLink& link = window->Session().Link();
        auto tick = [&] {
            unit.Advance(10);
            window->OnTimer();  // the one timer, stepped here tick by tick
        };
        for (int i = 0; i < 500 && debug->LogText().size() <= LOG_HEADER_LENGTH; ++i) tick();
        firstLine = debug->LogText().substr(LOG_HEADER_LENGTH, 16);
        // Closed with debug block 1 half sent.
        for (int i = 0; i < 500 && !(debug->Sequencer()->State() == DebugState::Debug1 && link.TxIndex() == 6); ++i)
            tick();
        framesAtClose = unit.FrameLog().size();
        return static_cast<int>(QDialog::Accepted);
    };
    OpenOnline();
    // Opened while the main window's status request is half sent.
    ASSERT_TRUE(
        TickUntil([this] { return MainAt(SequencerState::Poll, false) && window->Session().Link().TxIndex() == 4; }));
    const size_t framesAtOpen = unit.FrameLog().size();
    window->OnSensorDebug();
    ASSERT_GT(framesAtClose, framesAtOpen);
    // The status request went out whole, and its reply was not logged.
    EXPECT_EQ(unit.FrameLog()[framesAtOpen], "S208600R07P?");
    EXPECT_EQ(unit.FrameLog()[framesAtOpen + 1], "S208F00R10P?");
    EXPECT_EQ(firstLine.substr(4), ">  00001 52 ");

    // The main window's ticks finish the half-sent block, then poll.
    EXPECT_TRUE(window->Session().Handover().Active());
    unit.SetStatus(113);
    EXPECT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Busy"; }));
    ASSERT_GE(unit.FrameLog().size(), framesAtClose + 2);
    EXPECT_EQ(unit.FrameLog()[framesAtClose], "S208F00R10P?");
    EXPECT_EQ(unit.FrameLog()[framesAtClose + 1], "S208600R07P?");
}

// The one timer: while a window has the link, each tick's step goes to it and
// the main window's fields stay as they were; once it closes, to the main window.
TEST_F(MainDialogWindows, TheOneTimerHandsTheStepsToTheOpenWindow) {
    bool tableShown = false;
    bool debugShown = false;
    bool mainStatusKept = false;
    options.runDialog = [&](QDialog& dialog) {
        EXPECT_EQ(window->OpenStepView(), dynamic_cast<StepView*>(&dialog));
        unit.SetStatus(150);
        if (auto* table = qobject_cast<TableWindow*>(&dialog)) {
            auto* status = qobject_cast<QLineEdit*>(table->Control(ID_LINTAB_STATUS));
            tableShown = TickUntil([&] { return status->text() == "Calibrating"; }, 2000);
        }
        if (auto* debug = qobject_cast<DebugWindow*>(&dialog)) {
            auto* log = qobject_cast<QPlainTextEdit*>(debug->Control(ID_TRIM_LOG));
            // A line after the header (which the field shows with plain line feeds).
            debugShown = TickUntil([&] { return log->toPlainText().size() > static_cast<int>(LOG_HEADER_LENGTH); },
                                   2000);
        }
        mainStatusKept = Text(ID_STATUS) == "Online";
        unit.SetStatus(82);
        return static_cast<int>(QDialog::Rejected);
    };
    OpenOnline();
    qobject_cast<QAbstractButton*>(window->Control(ID_LIN_TABLE))->setEnabled(true);
    window->OnLinTable();
    EXPECT_TRUE(tableShown);
    EXPECT_TRUE(mainStatusKept);
    EXPECT_EQ(window->OpenStepView(), nullptr);
    mainStatusKept = false;
    window->OnSensorDebug();
    EXPECT_TRUE(debugShown);
    EXPECT_TRUE(mainStatusKept);
    EXPECT_EQ(window->OpenStepView(), nullptr);
    unit.SetStatus(150);
    EXPECT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Service"; }));
}

}  // namespace
