/*
 * Drives a numeric edit field through simulated keys, focus changes and hand-made events. Typing
 * is filtered at once, while the range is enforced only when the field loses the focus, after
 * which the window is notified. Cases that move the real focus call Activate() first and then
 * alternate FocusField() and LeaveField(); the others send keys or events straight to the field
 * and need no active window.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "ui/NumEdit.h"

namespace {

// A window with the field and a second edit to move the focus to.
class NumEditTest : public ::testing::Test {
protected:
    // Both edits are children of the window, which deletes them, so the raw pointers live as long
    // as it does. The range 0.0 to 359.9 with one decimal holds unless a case calls Setup again.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        edit = new NumEdit(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->Setup(0.0, 359.9, 1);
    }

    // Returns false when the platform never activates the window, so callers assert on it before
    // relying on focus.
    bool Activate() {
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) return false;
        LeaveField();  // the window hands its first field the focus; start elsewhere
        return other->hasFocus();
    }

    void FocusField() {
        edit->setFocus(Qt::OtherFocusReason);
        // Lets pending events run, so that the effects of the focus change are in place before the
        // caller checks them.
        QCoreApplication::processEvents();
    }

    void LeaveField() {
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    NumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(NumEditTest, TypedKeysAreFiltered) {
    // The letter, comma and plus are dropped, leaving 125.
    QTest::keyClicks(edit, "1a2,+5");
    EXPECT_EQ(edit->text(), "125");
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, ".");
    EXPECT_EQ(edit->text(), "12.5");
    QTest::keyClicks(edit, ".");
    EXPECT_EQ(edit->text(), "12.5");
    // Minus toggles the sign at the front wherever the cursor stands. The cursor moves with its
    // digit, from 4 to 5 and back to 4, so the Backspace below removes the 5.
    edit->setCursorPosition(4);
    QTest::keyClicks(edit, "-");
    EXPECT_EQ(edit->text(), "-12.5");
    EXPECT_EQ(edit->cursorPosition(), 5);
    QTest::keyClicks(edit, "-");
    EXPECT_EQ(edit->text(), "12.5");
    EXPECT_EQ(edit->cursorPosition(), 4);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "12.");
    edit->setCursorPosition(0);
    // A real keyboard's Delete also carries the text "\x7f".
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QCoreApplication::sendEvent(edit, &del);
    EXPECT_EQ(edit->text(), "2.");
    // With the cursor at the end, a Ctrl+A that did nothing would make the 7 give "2.7" instead of
    // "7".
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // select all, not a typed "a"
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(edit->text(), "7");
}

// The sign shifts the digits by one, so the selection start must go from 1 to 2. Otherwise the 9
// would replace the wrong characters instead of "45".
TEST_F(NumEditTest, MinusMovesTheSelectionWithTheDigits) {
    edit->setText("345");
    edit->setSelection(1, 2);  // "45"
    QTest::keyClicks(edit, "-");
    EXPECT_EQ(edit->text(), "-345");
    EXPECT_EQ(edit->selectionStart(), 2);
    EXPECT_EQ(edit->selectedText(), "45");
    QTest::keyClicks(edit, "9");  // replaces the selection
    EXPECT_EQ(edit->text(), "-39");
}

// Text set from code bypasses the key filter. The sign toggle keeps the foreign characters, and
// the value is read from the leading number, -12.
TEST_F(NumEditTest, PastedTextIsNotFilteredAndSurvivesSignToggling) {
    edit->setText(QString::fromUtf8("12\u00b0x"));
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, "-");
    EXPECT_EQ(edit->text(), QString::fromUtf8("-12\u00b0x"));
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_EQ(edit->GetValue(), -12.0);
}

TEST_F(NumEditTest, FocusLossClampsBeforeTheWindowHears) {
    ASSERT_TRUE(Activate());
    QString textWhenNotified;
    // Records the text at the moment of the signal: 359.9 rather than 400 shows that clamping came
    // first.
    QObject::connect(edit, &NumEdit::FocusLost, [&] { textWhenNotified = edit->text(); });
    QSignalSpy gained(edit, &NumEdit::FocusGained);

    FocusField();
    EXPECT_EQ(gained.count(), 1);
    QTest::keyClicks(edit, "400");
    EXPECT_EQ(edit->GetValue(), 400.0);  // still focused: as typed
    LeaveField();
    EXPECT_EQ(edit->text(), "359.9");
    EXPECT_EQ(textWhenNotified, "359.9");

    FocusField();
    edit->clear();
    // The minus typed after the 5 still goes to the front, giving -5.
    QTest::keyClicks(edit, "5-");
    LeaveField();
    EXPECT_EQ(edit->text(), "0.0");  // -5 brought up to the lower bound

    FocusField();
    edit->clear();
    EXPECT_FALSE(edit->IsEmpty());  // stale until the field reads its text
    LeaveField();
    // An emptied field stays empty on leaving; it is not clamped to 0.0.
    EXPECT_EQ(edit->text(), "");
    EXPECT_TRUE(edit->IsEmpty());
}

// A value set from code may lie outside the range, here 25 over a limit of 20, and shows as given
// until the field has gained and lost the focus.
TEST_F(NumEditTest, SetValueIsClampedOnlyByTheNextFocusLoss) {
    ASSERT_TRUE(Activate());
    edit->Setup(4.0, 20.0, 2);
    edit->SetValue(25.0);
    EXPECT_EQ(edit->text(), "25.00");
    FocusField();
    LeaveField();
    EXPECT_EQ(edit->text(), "20.00");
    // Redraws the current value at once, without waiting for a focus change.
    edit->SetDecimals(1);
    EXPECT_EQ(edit->text(), "20.0");
    edit->ClearText(true);
    EXPECT_EQ(edit->text(), "");
}

TEST_F(NumEditTest, ContextMenuDoesNotCountAsLeavingTheField) {
    QSignalSpy lost(edit, &NumEdit::FocusLost);
    edit->setText("400");
    // A popup takes the focus only for a while, so the half-typed 400 must be neither clamped nor
    // announced.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(edit, &popup);
    EXPECT_EQ(edit->text(), "400");
    EXPECT_EQ(lost.count(), 0);

    // Losing the focus to another window does count as leaving: the text is clamped and the signal
    // sent.
    QFocusEvent toMessageBox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(edit, &toMessageBox);
    EXPECT_EQ(edit->text(), "359.9");
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(edit->LastFocusOutReason(), Qt::ActiveWindowFocusReason);
}

}  // namespace
