// The main window's form: controls by id, their kinds and states, the dialog-unit
// geometry, and the keys the window must not react to.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "support/ColumnHeadings.h"
#include "support/MainDialogFixture.h"
#include "ui/DialogUnits.h"
#include "ui/MainLayout.h"
#include "version/Version.h"

namespace {

// Opens the main window through the shared fixture and compares it with fixed expectations: which
// controls exist, how they start, where they stand, and what the keyboard, the close box, Exit and
// About do. Controls are looked up by object name, which is the control's id written in decimal.
// Positions are expected in dialog units, converted with the window's own font and compared with
// the rows of MainDialogLayout(). The DialogUnits test stands apart and needs no window. Open()
// has to run before window is used, and ShowActive() before keys are sent.
class MainLayoutTest : public MainDialogFixture {};

TEST_F(MainLayoutTest, EveryControlOfTheFormIsFoundByItsId) {
    Open();
    EXPECT_EQ(window->windowTitle(), "Vornel Calibration");
    struct Expect {
        int id;
        const char* className;
        const char* caption;
    };
    const Expect controls[] = {
        {201, "QGroupBox", "Input"},        {210, "QGroupBox", "Damping"},   {216, "QGroupBox", "Output"},
        {220, "QGroupBox", "Relays"},       {235, "QGroupBox", "Misc"},      {239, "QGroupBox", "Actual Data"},
        {248, "QGroupBox", "Unit"},         {249, "QGroupBox", "File"},      {208, "QCheckBox", "Lin.correction"},
        {1001, "QPushButton", "SET"},       {1002, "QPushButton", "SET"},    {1003, "QPushButton", "Lin.table"},
        {4, "QPushButton", "Read"},         {3, "QPushButton", "Write"},     {5, "QPushButton", "Factory reset"},
        {10, "QPushButton", "Zero"},        {11, "QPushButton", "Check..."}, {6, "QPushButton", "Load"},
        {7, "QPushButton", "Save"},         {8, "QPushButton", "Report"},    {2, "QPushButton", "Exit"},
        {9, "QPushButton", "Sensor Debug"}, {229, "QRadioButton", "NO"},     {230, "QRadioButton", "NC"},
        {231, "QRadioButton", "OFF"},       {232, "QRadioButton", "NO"},     {233, "QRadioButton", "NC"},
        {234, "QRadioButton", "OFF"},       {1004, "QLabel", "units"},       {1010, "QLabel", "units"},
    };
    for (const Expect& c : controls) {
        // The search asks for a plain QWidget, so a control of the wrong kind is still found and
        // then fails on its class with its id in the message, instead of looking like a missing
        // one.
        QWidget* widget = window->findChild<QWidget*>(QString::number(c.id));
        ASSERT_NE(widget, nullptr) << c.id;
        EXPECT_TRUE(widget->inherits(c.className)) << c.id;
        QString caption;
        // Push buttons, radio buttons and check boxes share QAbstractButton, while group boxes and
        // labels do not derive from it, so just one of these three casts matches a control of the
        // table.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget)) caption = group->title();
        if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
        EXPECT_EQ(caption, c.caption) << c.id;
    }
    for (int id : {1000, 203, 204, 205, 206, 207, 211, 212, 213, 214, 215, 217, 218, 219, 221, 222, 223, 225, 226, 227})
        EXPECT_NE(window->findChild<NumEdit*>(QString::number(id)), nullptr) << id;
    // These must exist as line edits and yet fail the cast to NumEdit: serial number, type, unit
    // and the read-only displays hold free text that a numeric field would reject or reformat.
    for (int id : {236, 237, 244, 245, 241, 242, 243, 1046, 10460}) {
        auto* edit = window->findChild<QLineEdit*>(QString::number(id));
        ASSERT_NE(edit, nullptr) << id;
        EXPECT_EQ(qobject_cast<NumEdit*>(edit), nullptr) << id << " is a plain text field";
    }
}

TEST_F(MainLayoutTest, StatesOfTheFreshForm) {
    Open();
    for (int id : {206, 207, 245, 241, 242, 243, 1046, 10460})
        EXPECT_TRUE(qobject_cast<QLineEdit*>(window->Control(id))->isReadOnly()) << id;
    // Read-only and disabled are separate states: 206 and 207 are both, while 245 is read-only
    // without being listed here.
    for (int id : {206, 207, 213, 222, 226, 1003}) EXPECT_FALSE(window->Control(id)->isEnabled()) << id;
    for (int id : {1000, 204, 203, 205, 217, 218, 1001, 1002}) EXPECT_TRUE(window->Control(id)->isEnabled()) << id;
    EXPECT_TRUE(window->Control(ID_SENSOR_DEBUG)->isHidden());
    EXPECT_EQ(qobject_cast<QLineEdit*>(window->Control(236))->maxLength(), 10);
    EXPECT_EQ(qobject_cast<QLineEdit*>(window->Control(237))->maxLength(), 10);
    EXPECT_EQ(qobject_cast<QLineEdit*>(window->Control(244))->maxLength(), 6);

    auto* combo = qobject_cast<QComboBox*>(window->Control(ID_COM_PORT));
    // Entry n stands for port n + 1, a rule the port tests rely on when they pass an index to
    // activated().
    ASSERT_EQ(combo->count(), 16);
    EXPECT_EQ(combo->itemText(0), "COM1");
    EXPECT_EQ(combo->itemText(15), "COM16");
    auto* progress = qobject_cast<QProgressBar*>(window->Control(ID_PROGRESS));
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
    EXPECT_EQ(progress->value(), 0);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        EXPECT_TRUE(button->isFlat()) << button->text().toStdString();
        // Qt turns autoDefault on for push buttons inside a QDialog, and Enter would then press
        // one of them. Both flags must be off for the Enter test below to hold.
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
    }
    // The factory record is shown: a few fields of each group.
    EXPECT_EQ(Text(1000), "225.0");
    EXPECT_EQ(Text(204), "135.0");
    // Field 206 follows from the two positions above: 135.0 - 225.0 = -90.0, and a full turn added
    // gives 270.0.
    EXPECT_EQ(Text(206), "270.0");
    EXPECT_EQ(Text(219), "3.00");
    EXPECT_EQ(Text(212), "20.0");
    EXPECT_EQ(Text(222), "25.0");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(window->Control(230))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(window->Control(232))->isChecked());
    EXPECT_EQ(Text(245), "");
}

TEST_F(MainLayoutTest, ControlsStandWhereTheirDialogUnitsSay) {
    Open();
    const DialogUnits du(window->font());
    EXPECT_EQ(window->size(), QSize(du.X(438), du.Y(351)));
    for (const ControlRow& def : MainDialogLayout()) {
        // A row with id 0 has no number to look it up by. Combo boxes are passed over as well, so
        // a wrong combo rectangle would not be noticed here.
        if (def.id == 0 || def.kind == ControlKind::ComboBox) continue;
        QWidget* widget = window->Control(def.id);
        ASSERT_NE(widget, nullptr) << def.id;
        const QRect expected = du.Rect(def.x, def.y, def.width, def.height);
        if (def.kind == ControlKind::Label || def.id == ID_STATUS) {
            // Captions wider than their box grow away from their control; Status
            // grows to the right to show "Transmitting 13" whole.
            EXPECT_EQ(widget->geometry().topLeft(), expected.topLeft()) << def.id;
            EXPECT_GE(widget->width(), expected.width()) << def.id;
        } else {
            EXPECT_EQ(widget->geometry(), expected) << def.id;
        }
    }
    // Tab order follows the form: within the Input group, positions before readings.
    EXPECT_EQ(window->Control(1000)->nextInFocusChain(), window->Control(204));
    EXPECT_EQ(window->Control(204)->nextInFocusChain(), window->Control(203));
}

TEST_F(MainLayoutTest, InputHeadingsInsideTheFrame) {
    Open();
    window->show();
    ExpectHeadingsInsideTheFrame(*window, "Input", *window->Control(ID_POS0));
}

TEST(DialogUnitsScale, PositionsGrowWithTheFont) {
    QFont small = QApplication::font();
    small.setPointSize(8);
    QFont large = small;
    large.setPointSize(16);
    const DialogUnits du8(small);
    const DialogUnits du16(large);
    EXPECT_GT(du16.BaseX(), du8.BaseX());
    EXPECT_GT(du16.BaseY(), du8.BaseY());
    // Doubling the point size should about double the pixels. Font metrics are whole pixels, hence
    // the wide tolerance, and the cast to double keeps the division from being cut to an integer.
    EXPECT_NEAR(du16.X(438) / double(du8.X(438)), 2.0, 0.3);
    EXPECT_NEAR(du16.Y(351) / double(du8.Y(351)), 2.0, 0.3);
    // The conversion itself: a quarter of the average width, an eighth of the height.
    const DialogUnits fixed(6, 13);
    // Worked out: 72 * 6 / 4 = 108, 24 * 13 / 8 = 39, 30 * 6 / 4 = 45, and 12 * 13 / 8 = 19.5,
    // which becomes 20. The height shows that halves round up and are not cut off.
    EXPECT_EQ(fixed.Rect(72, 24, 30, 12), QRect(108, 39, 45, 20));
    EXPECT_EQ(fixed.X(438), 657);
    // 351 * 13 / 8 = 570.375 rounds down to 570, so the conversion goes to the nearest pixel and
    // not to the next higher one.
    EXPECT_EQ(fixed.Y(351), 570);
}

TEST_F(MainLayoutTest, EnterAndEscapeDoNothingTheCloseBoxEndsLikeExit) {
    Open();
    ShowActive();
    window->Control(ID_READ)->setFocus();
    // Return and the keypad's Enter are different key codes in Qt, so both are sent. Escape goes
    // to a field and to the window itself, because a QDialog would normally close on it from
    // either place.
    QTest::keyClick(window->Control(ID_READ), Qt::Key_Return);
    QTest::keyClick(window->Control(ID_READ), Qt::Key_Enter);
    QTest::keyClick(window->Control(1000), Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->ShutDown());
    // The unit has not come online yet, so a Read set off by Enter would have been refused with a
    // message; an empty list shows that no click happened.
    EXPECT_TRUE(prompter.messages.empty()) << "Enter pressed the Read button";

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->ShutDown());
    // Closing leaves the port choice on disk as the bare number, 1 for COM1, with CRLF line ends.
    EXPECT_EQ(ReadFile(Path("vornel.ini")), QByteArray("[COM SETTINGS]\r\nCOM PORT=1\r\n"));
}

TEST_F(MainLayoutTest, ExitButtonEndsTheWindow) {
    Open();
    ShowActive();
    qobject_cast<QPushButton*>(window->Control(ID_EXIT))->click();
    EXPECT_FALSE(window->isVisible());
    // Exit ends the dialog with the Rejected code, so a caller cannot tell it from a cancel by
    // result() and has ShutDown() to go by.
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_TRUE(window->ShutDown());
}

TEST_F(MainLayoutTest, AboutBoxShowsTitleAndVersion) {
    QString caption;
    QStringList texts;
    // This hook stands in for running the dialog modally: it inspects the finished dialog and
    // returns the result code at once, so the test does not block waiting for a user.
    options.runDialog = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts << label->text();
        EXPECT_NE(dialog.findChild<QPushButton*>("1"), nullptr);
        EXPECT_FALSE(dialog.windowIcon().isNull());
        return int(QDialog::Accepted);
    };
    Open();
    window->OnAbout();
    EXPECT_EQ(caption, "About Vornel Calibration SW");
    EXPECT_EQ(texts, QStringList({"Vornel Calibration Software", "Version " + QString::fromLatin1(VORNEL_VERSION)}));
}

}  // namespace
