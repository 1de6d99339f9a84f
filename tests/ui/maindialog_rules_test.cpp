// The checks the main window runs when a field is left, the refusal chain, the
// Lin.correction switch and the unit labels.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "support/MainDialogFixture.h"
#include "ui/QtPrompter.h"

namespace {

// Checks how the main window guards its fields: a value is tested when the focus leaves it, and a
// refusal shows one box, then brings the focus back with the text selected. Most tests type into a
// field, move the focus to another and compare the messages, the field texts and the fields
// derived from them. Further tests cover the Lin.correction switch, which trades the end-point
// fields for a table, the unit labels, and the hooks that open later windows. The window has to be
// shown and active throughout, because focus changes drive the checks.
class MainDialogRules : public MainDialogFixture {
protected:
    // Without an active window Qt reports no focus widget, and the focus checks could not hold.
    void SetUp() override {
        Open();
        ShowActive();
    }

    QWidget* Focused() const { return QApplication::focusWidget(); }

    // Selected text means that the next key typed replaces the refused value. The id must be one
    // of the window's number fields.
    void ExpectFocusWithAllSelected(int id) {
        auto* edit = window->NumEditFor(id);
        EXPECT_EQ(Focused(), edit) << "focus on " << (Focused() ? Focused()->objectName().toStdString() : "none");
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
};

TEST_F(MainDialogRules, ZeroSpanIsRefusedAndTheFocusReturns) {
    // The upper value is set first; leaving 203 at 0 then makes both ends equal and the span zero.
    SetField(205, "0.0");
    TypeAndLeave(203, "0", 211);
    ASSERT_EQ(prompter.Texts(), QStringList({"Span cannot be 0!!"}));
    EXPECT_EQ(prompter.messages[0].caption, "Vornel Calibration");
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_EQ(prompter.messages[0].buttons, PromptButtons::Ok);
    ExpectFocusWithAllSelected(203);
    // The refused entry stays in the field, reformatted from 0 to 0.0, for the user to correct.
    EXPECT_EQ(Text(203), "0.0");
    EXPECT_EQ(Text(205), "0.0");
    // The span field keeps its last value, 100.0, although 203 and 205 now give zero.
    EXPECT_EQ(Text(207), "100.0") << "derived fields wait for a valid span";
}

// Derived values are the low end plus a percentage of the span. From -20 to 120 the span is 140,
// so 20 % gives 8.0, 25 % gives 15.0 and 75 % gives 85.0.
TEST_F(MainDialogRules, AValidSpanUpdatesTheDerivedFields) {
    SetField(205, "120.0");
    TypeAndLeave(203, "-20", 211);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(Text(203), "-20.0");
    EXPECT_EQ(Text(207), "140.0");
    EXPECT_EQ(Text(213), "8.0");
    EXPECT_EQ(Text(222), "15.0");
    EXPECT_EQ(Text(226), "85.0");
    // The set points follow their own field too.
    TypeAndLeave(221, "50", 211);
    // 50 % of the span is 70, and from -20 that gives 50.0.
    EXPECT_EQ(Text(222), "50.0");
    TypeAndLeave(212, "100", 211);
    EXPECT_EQ(Text(213), "120.0");
}

TEST_F(MainDialogRules, EndPositionsMustStayWithinOneRevolution) {
    struct Case {
        int field;
        const char* typed;
        const char* message;
        const char* shown;
    };
    // 1000 is the pointer position at 0 % and 204 the one at 100 %. A position out of range is put
    // back to its old value. In the last case 135 is below 180 too, yet the message is the one
    // about equal positions and the typed value stays, so that check comes before the range.
    const Case cases[] = {
        {1000, "170",
         "FS must be within one revolution (pointer position between 180 deg and 100% FS)!!\n"
         "Do the zero offset first",
         "225.0"},
        {204, "190",
         "FS must be within one revolution (pointer position between 0% FS and 179.9deg)!!\n"
         "Do the zero offset first",
         "135.0"},
        {1000, "135", "Pointer position at 0% and 100%FS cannot be the same!!", "135.0"},
    };
    for (const Case& c : cases) {
        // Both ends are put back for each case, since the last one leaves its typed value in the
        // field.
        SetField(1000, "225.0");
        SetField(204, "135.0");
        prompter.Clear();
        TypeAndLeave(c.field, c.typed, 211);
        EXPECT_EQ(prompter.Texts(), QStringList({c.message})) << c.typed;
        EXPECT_EQ(Text(c.field), c.shown) << c.typed;
        ExpectFocusWithAllSelected(c.field);
    }
}

// The two limits themselves are allowed. Field 206 is the swing through zero: from 180 to 135 it
// is 135 + 360 - 180 = 315.0, and with 179.9 it becomes 359.9, just short of a full turn.
TEST_F(MainDialogRules, PositionsAtTheSeamAreAccepted) {
    TypeAndLeave(1000, "180", 211);
    EXPECT_EQ(Text(206), "315.0");
    TypeAndLeave(204, "179.9", 211);
    EXPECT_EQ(Text(206), "359.9");
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainDialogRules, ARefusalStartsNoFurtherChecksWhileItIsShown) {
    SetField(205, "0.0");
    // While the box is up the focus moves on from the field the user went to,
    // whose own check would refuse the same span again.
    prompter.whileOpen = [this](const RecordedMessage&) {
        if (prompter.messages.size() > 3) return;  // a chain: fail below rather than loop
        // The focus enters 205 and leaves it again, which would start that field's own check on
        // the same zero span.
        window->Control(211)->setFocus(Qt::MouseFocusReason);
        window->Control(205)->setFocus(Qt::TabFocusReason);
        window->Control(212)->setFocus(Qt::MouseFocusReason);
    };
    TypeAndLeave(203, "0", 205);
    EXPECT_EQ(prompter.Texts(), QStringList({"Span cannot be 0!!"}));
    ExpectFocusWithAllSelected(203);

    // Leaving the field again is a new attempt: one more message, no more.
    prompter.whileOpen = nullptr;
    window->Control(205)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(prompter.messages.size(), 2u);
    ExpectFocusWithAllSelected(203);
}

// The scripted prompter opens no real window, so this repeats the case with Qt's own boxes, whose
// opening and closing moves the focus by itself.
TEST_F(MainDialogRules, RealMessageBoxesEndTheChainToo) {
    // The Qt boxes themselves take and give back the focus; each is closed as it opens.
    struct ClosingPrompter : QtPrompter {
        int shown = 0;
        PromptAnswer Message(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon,
                             PromptButtons buttons, PromptAnswer defaultButton) override {
            ++shown;
            // The box blocks inside Message until it is closed. The timer is set beforehand and
            // fires in the box's own event loop; without it the test would wait forever.
            QTimer::singleShot(0, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) box->accept();
            });
            return QtPrompter::Message(parent, caption, text, icon, buttons, defaultButton);
        }
    } boxes;
    // The window from SetUp talks to the scripted prompter, so it is replaced by one that uses the
    // real boxes.
    window.reset();
    window = std::make_unique<MainDialog>(ports, boxes, documents, options);
    ShowActive();
    // Equal positions make both fields refusable, so handing the focus back from 204 to 1000 could
    // bring up a second box.
    SetField(1000, "200.0");
    SetField(204, "200.0");
    window->Control(1000)->setFocus(Qt::TabFocusReason);
    window->Control(204)->setFocus(Qt::TabFocusReason);
    // Several rounds, because closing a box queues focus and activation events that can queue
    // more. A late second box would be counted before the check.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_EQ(Text(1000), "200.0");
}

TEST_F(MainDialogRules, UncheckingLinCorrectionAsksBeforeErasingTheTable) {
    CalParams table;
    SetFactoryDefaults(table);
    // Five points 67.5 degrees apart, in tenths of a degree: 292.5 plus 67.5 reaches 360 and is
    // stored as 0. Readings run from 0 to 1000 and currents from 512 to 2560.
    const uint16_t pos[5] = {2250, 2925, 0, 675, 1350};
    for (int i = 0; i < 5; ++i) {
        table.point_pos[i] = pos[i];
        table.point_reading[i] = static_cast<int16_t>(250 * i);
        table.point_current[i] = static_cast<uint16_t>(512 + 512 * i);
    }
    table.no_of_points = 5;
    unit.LoadParams(table);
    // SetUp opens the window without waiting for the link, and the Read needs the unit online.
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }));
    qobject_cast<QAbstractButton*>(window->Control(ID_READ))->click();
    ASSERT_TRUE(TickUntilIdle());
    auto* box = qobject_cast<QCheckBox*>(window->Control(ID_LIN_CORRECTION));
    ASSERT_TRUE(box->isChecked());
    EXPECT_TRUE(window->Control(ID_LIN_TABLE)->isEnabled());
    // With a table in force the end positions, range values and other two-point fields are locked.
    for (int id : {1000, 204, 203, 205, 217, 218, 1001, 1002}) EXPECT_FALSE(window->Control(id)->isEnabled()) << id;

    // A click unticks the box before the question is answered, so after No or Cancel the window
    // has to tick it again and leave the table whole.
    for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Cancel}) {
        prompter.answers = {answer};
        box->click();
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(window->Params().no_of_points, 5);
        EXPECT_FALSE(window->Control(1000)->isEnabled());
    }
    ASSERT_EQ(prompter.messages.size(), 2u);
    const RecordedMessage& question = prompter.messages[0];
    EXPECT_EQ(question.text, "Do you want to erase Lin.Table?");
    EXPECT_EQ(question.icon, PromptIcon::Question);
    EXPECT_EQ(question.buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(question.defaultButton, PromptAnswer::No);

    prompter.answers = {PromptAnswer::Yes};
    box->click();
    EXPECT_FALSE(box->isChecked());
    const CalParams& p = window->Params();
    // Erasing leaves a two-point table: the first point stays, and the last one (135.0 degrees,
    // 1000, 2560) moves from index 4 to index 1.
    EXPECT_EQ(p.no_of_points, 2);
    EXPECT_EQ(p.point_pos[1], 1350);
    EXPECT_EQ(p.point_reading[1], 1000);
    EXPECT_EQ(p.point_current[1], 2560);
    // Freed entries have all bits set, which reads as 0xFFFF in the unsigned positions and as -1
    // in the signed readings.
    EXPECT_EQ(p.point_pos[2], 0xFFFF);
    EXPECT_EQ(p.point_reading[4], -1);
    EXPECT_FALSE(window->Control(ID_LIN_TABLE)->isEnabled());
    for (int id : {1000, 204, 203, 205, 217, 218, 1001, 1002}) EXPECT_TRUE(window->Control(id)->isEnabled()) << id;
    EXPECT_EQ(Text(204), "135.0");
}

// Ticking the box changes the mode but adds no points. The next Read goes by the unit's data, and
// a unit with two points turns the mode off again.
TEST_F(MainDialogRules, CheckingLinCorrectionSwitchesToTableModeUntilATwoPointRead) {
    unit.LoadFactoryDefaults();
    auto* box = qobject_cast<QCheckBox*>(window->Control(ID_LIN_CORRECTION));
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(window->Control(ID_LIN_TABLE)->isEnabled());
    EXPECT_FALSE(window->Control(1001)->isEnabled());
    // Still the two end points, so the count alone does not tell whether table mode is on.
    EXPECT_EQ(window->Params().no_of_points, 2);
    EXPECT_TRUE(prompter.messages.empty());

    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }));
    prompter.answers = {PromptAnswer::Yes};  // the table mode chosen is let go
    qobject_cast<QAbstractButton*>(window->Control(ID_READ))->click();
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(window->Control(ID_LIN_TABLE)->isEnabled());
    EXPECT_TRUE(window->Control(1001)->isEnabled());
}

TEST_F(MainDialogRules, UnitLabelsFollowTheGaugeUnitsText) {
    auto* units = qobject_cast<QLineEdit*>(window->Control(ID_UNITS));
    units->setFocus();
    QTest::keyClicks(units, "MPa");
    for (int id = 1004; id <= 1010; ++id) EXPECT_EQ(qobject_cast<QLabel*>(window->Control(id))->text(), "MPa") << id;
    // MPa takes three of the six places, so x, y and z fit and the w is dropped.
    QTest::keyClicks(units, "xyzw");  // at most 6 characters
    EXPECT_EQ(units->text(), "MPaxyz");
    units->selectAll();
    QTest::keyClick(units, Qt::Key_Delete);
    // An empty text falls back to the word units, so the labels are not left blank.
    EXPECT_EQ(qobject_cast<QLabel*>(window->Control(1010))->text(), "units");
}

// A pending request of either kind tried here holds the later window back without a message; once
// it is cleared the same call opens the window.
TEST_F(MainDialogRules, LaterWindowsOpenOnlyWithoutAPendingRequest) {
    int opened = 0;
    bool timerWhileOpen = true;
    window->SetLinTableHook([&](MainDialog& main) {
        ++opened;
        timerWhileOpen = main.Timer().isActive();
    });
    window->Timer().start();
    // Set by hand, and no ticks run before the call, so the request is still waiting when
    // OnLinTable looks at it.
    window->Session().Schedule().request = LinkRequest::ReadPages;
    // The button is off while Lin.correction is unticked. Enabling it leaves the pending request
    // as the reason the window stays shut.
    qobject_cast<QAbstractButton*>(window->Control(ID_LIN_TABLE))->setEnabled(true);
    window->OnLinTable();
    EXPECT_EQ(opened, 0);
    window->Session().Schedule().request = LinkRequest::None;
    window->OnLinTable();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(timerWhileOpen);  // the one timer steps the session while the window is open
    EXPECT_TRUE(window->Timer().isActive());
    int debugOpened = 0;
    window->SetSensorDebugHook([&](MainDialog&) { ++debugOpened; });
    // Another kind of request than before, to show that the rule is not tied to reading pages.
    window->Session().Schedule().request = LinkRequest::ReadZero;
    window->OnSensorDebug();
    EXPECT_EQ(debugOpened, 0);
    window->Session().Schedule().request = LinkRequest::None;
    window->OnSensorDebug();
    EXPECT_EQ(debugOpened, 1);
    EXPECT_TRUE(prompter.messages.empty());
}

}  // namespace
