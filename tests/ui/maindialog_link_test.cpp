// The main window with the simulated unit: connect, live values, Read, Write,
// Factory reset, Zero and SET.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "files/CalFile.h"
#include "files/CalRecord.h"
#include "model/form/InputRules.h"
#include "session/LinkTexts.h"
#include "support/MainDialogFixture.h"
#include "ui/ZeroDialog.h"

namespace {

// Runs the main window against a simulated unit and checks both ends: what the window shows and
// asks, and what the unit holds or was sent. A click merely schedules a request; Tick() and
// TickUntil() then move time on so that polls and page transfers take place, and the unit's record
// is compared once the window is idle again. Messages are recorded by prompter, and answers have
// to be queued before the click that raises the question. MainDialogZero adds a hook that answers
// the Zero dialog, and two tests use ZeroDialog by itself.
class MainDialogLink : public MainDialogFixture {
protected:
    // click() runs the connected handlers before it returns, so messages and the scheduled request
    // can be checked on the next line. Qt ignores click() on a disabled button, and an id that is
    // not a button gives a null pointer here.
    void Click(int id) { qobject_cast<QAbstractButton*>(window->Control(id))->click(); }
    // The unit answers again: nothing asked while the line was quiet reaches it later.
    void ExpectNothingReachesTheUnitOnceItAnswers(const CalParams& record) {
        prompter.Clear();
        unit.SetSilent(false);
        // A fatal assertion in a helper leaves just the helper, not the test that called it. Both
        // callers have this as their last step, so nothing runs on after a failure.
        ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }));
        // A request left over from the quiet time would need some ticks to be sent, so the record
        // is compared after a generous wait and not at the moment the status turns.
        Tick(3000);
        EXPECT_TRUE(SameParams(unit.Params(), record));
        EXPECT_TRUE(prompter.messages.empty());
    }
};

TEST_F(MainDialogLink, ComesOnlineWithTheFirmwareAndLiveValues) {
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(1000);
    Open();
    // Opening the port is not enough to be Online: the status stays Offline until ticks have let
    // the unit reply.
    EXPECT_EQ(Text(ID_STATUS), "Offline");
    EXPECT_EQ(ports.LastNumber(), ComNumber(1));
    ASSERT_TRUE(TickUntil([this] { return Text(ID_FW_VERSION) == "Vornel 1.0.7"; }));
    EXPECT_EQ(Text(ID_STATUS), "Online");
    // Positions are counted in tenths of a degree, so 1000 set in the unit is shown as 100.0.
    EXPECT_EQ(Text(ID_POINTER_POS), "100.0");
    EXPECT_FALSE(Text(ID_OUTPUT).isEmpty());
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainDialogLink, PortThatCannotBeOpenedShowsComErrorAndRecoversOnAnotherChoice) {
    // This has to come before Open(), because the window tries its port while it opens and the
    // failure is reported there.
    ports.SetAvailable(false);
    Open();
    ASSERT_EQ(prompter.messages.size(), 1u);
    const RecordedMessage& m = prompter.messages[0];
    EXPECT_EQ(m.caption, "Vornel Calibration");
    // The fixed text, then what the port layer said about this port.
    EXPECT_EQ(m.text,
              "COM Port error!\nIt has not been possible to connect to the selected port\n"
              "The selected COM port either does not exist or is occupied by another program\n"
              "Please select the correct port\n\nCOM1: no such device");
    EXPECT_EQ(m.icon, PromptIcon::Error);
    EXPECT_EQ(m.buttons, PromptButtons::Ok);
    EXPECT_EQ(Text(ID_STATUS), "COM Error");
    Tick(50);  // the timer runs but does nothing
    // Without a port no frame may go out, and the error status must not be overwritten by Offline
    // on the next tick.
    EXPECT_TRUE(unit.FrameLog().empty());
    EXPECT_EQ(Text(ID_STATUS), "COM Error");

    ports.SetAvailable(true);
    auto* combo = qobject_cast<QComboBox*>(window->Control(ID_COM_PORT));
    combo->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself. Index 2 is the third entry, COM3.
    emit combo->activated(2);
    EXPECT_EQ(window->ComPort(), ComNumber(3));
    EXPECT_EQ(ports.LastNumber(), ComNumber(3));
    EXPECT_EQ(Text(ID_STATUS), "Offline");
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }));
    // The count is still that of the first failure: recovering on another port raises no message
    // of its own.
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST_F(MainDialogLink, ChoosingTheOpenPortAgainReconnects) {
    OpenOnline();
    const int opens = ports.OpenCount();
    const long inits = unit.GetStats().inits;
    auto* combo = qobject_cast<QComboBox*>(window->Control(ID_COM_PORT));
    // The index does not change here, so a handler that listened for a changed index would miss
    // it. Choosing the same entry again is how a user forces a reconnect.
    emit combo->activated(0);
    EXPECT_EQ(ports.OpenCount(), opens + 1);
    EXPECT_EQ(unit.GetStats().inits, inits + 1);
    // Status and firmware are reset during the choice itself, before a tick has passed, so values
    // of the old connection are not left standing while the new one starts.
    EXPECT_EQ(Text(ID_STATUS), "Offline");
    EXPECT_EQ(Text(ID_FW_VERSION), "");
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }));
}

TEST_F(MainDialogLink, ALostLineIsReportedOnceAndReconnected) {
    unit.LoadFactoryDefaults();
    OpenOnline();
    const int opens = ports.OpenCount();
    unit.HangUp();
    ASSERT_TRUE(TickUntil([this] { return !prompter.messages.empty(); }, 2000));
    ASSERT_EQ(prompter.messages.size(), 1u);
    // Two spellings are accepted, so the test does not depend on which of them reports the loss.
    EXPECT_TRUE(prompter.messages[0].text == "COM Port Error" || prompter.messages[0].text == "COM port error")
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    // The port has already been opened again by the time the message is seen, and just once, so a
    // lost line does not lead to a series of reopen attempts and messages.
    EXPECT_EQ(ports.OpenCount(), opens + 1);
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }));
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST_F(MainDialogLink, ReadFillsTheFormWithTheUnitsRecord) {
    const CalParams record = UnitRecord();
    unit.LoadParams(record);
    OpenOnline();
    Click(ID_READ);
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::ReadPages);
    bool sawProgress = false;
    ASSERT_TRUE(TickUntil([&] {
        // The bar is back at 0 when the request ends, so its movement can be seen only while
        // ticking. The |= keeps a value above 50 once it was seen.
        sawProgress |= qobject_cast<QProgressBar*>(window->Control(ID_PROGRESS))->value() > 50;
        return window->Session().Schedule().request == LinkRequest::None;
    }));
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(qobject_cast<QProgressBar*>(window->Control(ID_PROGRESS))->value(), 0);
    EXPECT_EQ(Text(1000), "200.0");
    EXPECT_EQ(Text(204), "150.0");
    EXPECT_EQ(Text(203), "-20.0");
    EXPECT_EQ(Text(205), "120.0");
    EXPECT_EQ(Text(217), "5.00");
    EXPECT_EQ(Text(218), "19.00");
    EXPECT_EQ(Text(211), "0.29");
    EXPECT_EQ(Text(215), "1.50");
    EXPECT_EQ(Text(236), "SN17");
    EXPECT_EQ(Text(237), "G100");
    EXPECT_EQ(Text(244), "bar");
    EXPECT_EQ(Text(245), "01/02/2006");
    // The unit text appears in two places: the edit field and the labels beside the values, which
    // have to follow a Read too.
    EXPECT_EQ(qobject_cast<QLabel*>(window->Control(1004))->text(), "bar");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(window->Control(229))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(window->Control(234))->isChecked());
    // The texts above are rounded for display; this compares the stored counts, so a value that
    // merely looks right is caught here.
    EXPECT_TRUE(SameParams(window->Params(), record));
}

TEST_F(MainDialogLink, WriteLeavesTheUnitHoldingTheFormWithTodaysDate) {
    unit.LoadFactoryDefaults();
    OpenOnline();
    SetField(236, "SN99");
    SetField(237, "T-1");
    SetField(211, "0.50");
    SetField(219, "2.50");
    qobject_cast<QRadioButton*>(window->Control(231))->setChecked(true);
    // The date is stamped from today while Write is handled, so it has to be set before the click.
    // Neither end has this date beforehand.
    today = CalDate{31, 12, 2007};
    Click(ID_WRITE);
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::WritePages);
    ASSERT_TRUE(TickUntilIdle());
    // No question is asked although the serial number was changed: there has been no Read in this
    // test, so there is no unit name to compare with.
    EXPECT_TRUE(prompter.messages.empty());

    CalParams expected;
    SetFactoryDefaults(expected);
    SetText(expected.serial_no, "SN99");
    SetText(expected.type, "T-1");
    // Times are held in hundredths of a second: 0.50 s is 50.
    expected.time_1 = 50;
    // Currents are held at 128 counts per mA, so 2.50 mA is 2.5 * 128 = 320, against 384 for the
    // factory value of 3.00 mA.
    expected.output_error_value = 320;
    // 255 is the stored relay type behind the OFF button, 231, that was checked above.
    expected.switch_0_type = 255;
    expected.cal_day = 31;
    expected.cal_month = 12;
    expected.cal_year = 2007;
    EXPECT_TRUE(SameParams(unit.Params(), expected));
    EXPECT_TRUE(SameParams(window->Params(), expected));
    EXPECT_EQ(Text(245), "31/12/2007");
}

TEST_F(MainDialogLink, AWriteAfterChangingOnlyTheSerialNumberKeepsEveryOtherCount) {
    // Set points and a current between the form's steps: their shown texts convert to neighbouring counts.
    CalParams record = UnitRecord();
    record.sw_pos = 2222;
    record.switch_0_pos = 2333;
    record.switch_1_pos = 2444;
    // 386 / 128 = 3.0156 mA is shown as 3.02, and 3.02 * 128 = 386.56 is no longer 386. A Write
    // that converted untouched fields back from their text could change the value.
    record.output_error_value = 386;
    const QString file = Path("between.cal");
    ASSERT_TRUE(WriteFile(file, QByteArray::fromStdString(CalFileText(record))));
    // The record gets into the form in two ways, from a file and from the unit. In the file round
    // the unit still holds factory values, so the whole record has to be sent.
    for (const bool fromFile : {true, false}) {
        unit.LoadFactoryDefaults();
        if (!fromFile) unit.LoadParams(record);
        OpenOnline();
        if (fromFile) {
            prompter.files = {file};
            window->OnLoad();
        } else {
            Click(ID_READ);
            ASSERT_TRUE(TickUntilIdle());
        }
        // The shown text has lost precision: 2333 lies 333 tenths past 200.0 degrees on a range of
        // 3100, which is 10.74 %. Taken back from 10.7 % it would be about 2331.7.
        ASSERT_EQ(Text(ID_RE1_SET), "10.7");
        SetField(ID_SERIAL_NO, "SN4712");
        // After a Read the new serial number names another unit: No writes the form's.
        if (!fromFile) prompter.answers = {PromptAnswer::No};
        Click(ID_WRITE);
        ASSERT_TRUE(TickUntilIdle());
        EXPECT_EQ(window->ResultText(), "Written and verified") << fromFile;
        CalParams expected = record;
        SetText(expected.serial_no, "SN4712");
        // 5 March 2007 is the fixture's date for today, as this test does not set its own.
        expected.cal_day = 5;
        expected.cal_month = 3;
        expected.cal_year = 2007;
        CalParams unitHolds = unit.Params();
        EXPECT_EQ(unitHolds.switch_0_pos, 2333) << fromFile;
        EXPECT_TRUE(SameParams(unitHolds, expected)) << fromFile;
        EXPECT_EQ(Text(ID_RE1_SET), "10.7") << fromFile;
        if (!fromFile) {
            // Only the serial number is marked against what the Read found, and the record says the same.
            for (const QWidget* w : window->findChildren<QWidget*>())
                EXPECT_EQ(w->property("asFoundChanged").toBool(), w == window->Control(ID_SERIAL_NO))
                    << w->objectName().toStdString();
            const std::optional<CalRecordInfo> info = window->RecordInfo();
            ASSERT_TRUE(info.has_value());
            std::vector<std::string> changed;
            for (const CalRecordRow& row : CalRecordRows(info->asFound.params, info->asLeft))
                if (row.changed) changed.push_back(row.field);
            // The date differs as well because Write stamped it. It is listed as a changed row of
            // the record, yet its field on the form carries no mark.
            EXPECT_EQ(changed, (std::vector<std::string>{"Serial no", "Data of last cal"}));
        }
        // The window is destroyed before the next round, so the second OpenOnline() starts without
        // the loaded form, the result text or an as-found record of the first.
        window.reset();
    }
}

TEST_F(MainDialogLink, AReadKeepsTheAsFoundRecordAndEditsAreMarkedAgainstIt) {
    const CalParams record = UnitRecord();
    unit.LoadParams(record);
    OpenOnline();
    // The mark is a dynamic property. On a widget where it was not set, property() returns an
    // invalid value and toBool() makes that false, so unmarked widgets need no special case.
    auto marked = [this](int id) { return window->Control(id)->property("asFoundChanged").toBool(); };
    auto anyMarked = [this] {
        for (const QWidget* w : window->findChildren<QWidget*>())
            if (w->property("asFoundChanged").toBool()) return true;
        return false;
    };
    EXPECT_FALSE(window->AsFound().has_value());
    SetField(211, "0.50");
    EXPECT_FALSE(anyMarked());  // nothing is marked before a Read

    // The earlier edit of 211 makes Read ask whether to discard it. The answer must be waiting, as
    // the question comes up inside the click.
    prompter.answers = {PromptAnswer::Yes};  // the typed value is let go
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    ASSERT_TRUE(window->AsFound().has_value());
    EXPECT_TRUE(SameParams(window->AsFound()->params, record));
    EXPECT_EQ(window->AsFound()->serialNo, "SN17");
    EXPECT_EQ(window->AsFound()->type, "G100");
    EXPECT_EQ(window->AsFound()->firmware, "Vornel 1.0.7");
    EXPECT_EQ(window->AsFound()->port, "COM1");
    EXPECT_FALSE(window->AsFound()->readAt.empty());
    EXPECT_FALSE(anyMarked());  // the form shows what was found

    SetField(211, "0.50");
    EXPECT_TRUE(marked(211));
    EXPECT_EQ(window->Control(211)->toolTip(), "As found: 0.29");
    // The comparison is by value, not by text: 0.290 and the 0.29 that was found are the same 29
    // hundredths, so both mark and tooltip go away.
    SetField(211, "0.290");  // the same value typed differently
    EXPECT_FALSE(marked(211));
    EXPECT_EQ(window->Control(211)->toolTip(), "");

    qobject_cast<QRadioButton*>(window->Control(ID_RE1_OFF))->setChecked(true);
    // The three buttons show one value, the relay type, so they are marked together and each names
    // the type that was found, not its own former state.
    for (int id : {ID_RE1_NO, ID_RE1_NC, ID_RE1_OFF}) {
        EXPECT_TRUE(marked(id)) << id;
        EXPECT_EQ(window->Control(id)->toolTip(), "As found: NO");
    }
    SetField(ID_SERIAL_NO, "SN18");
    EXPECT_TRUE(marked(ID_SERIAL_NO));
    EXPECT_EQ(window->Control(ID_SERIAL_NO)->toolTip(), "As found: SN17");
    Tick(100);  // polling leaves the marks as they are
    EXPECT_TRUE(marked(ID_SERIAL_NO));
    EXPECT_FALSE(marked(ID_TIME1));

    // A write is no Read: the as-found record stays, and so do the marks.
    prompter.Clear();
    prompter.answers = {PromptAnswer::No};  // SN18 was typed on purpose: the unit takes it
    Click(ID_WRITE);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith("The form names another unit"))
        << prompter.Texts().join("|").toStdString();
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(window->ResultText(), "Written and verified");
    // Had the write replaced the as-found record, the marks would vanish and the before and after
    // comparison of this calibration would be lost.
    EXPECT_TRUE(SameParams(window->AsFound()->params, record));
    EXPECT_TRUE(marked(ID_SERIAL_NO));
    EXPECT_TRUE(marked(ID_RE1_OFF));
}

TEST_F(MainDialogLink, AWriteIsReadBackAndShownAsVerified) {
    unit.LoadFactoryDefaults();
    OpenOnline();
    EXPECT_EQ(window->ResultText(), "");
    SetField(211, "0.50");
    Click(ID_WRITE);
    // Waits for the last page to be on its way before the log is cleared. Cleared earlier, page
    // writes would still be logged; cleared later, some of the reads to be counted could be
    // missing.
    ASSERT_TRUE(TickUntil([this] {
        return MainAt(SequencerState::WritePages, true) && window->Session().Sequencer().Page() == TRANSFER_PAGES - 1;
    }));
    unit.ClearFrameLog();
    ASSERT_TRUE(TickUntilIdle());
    int reads = 0;
    // rfind() with position 0 can match just at the start, so this is a starts-with test. S20CF
    // begins a page read, S204F a page write.
    for (const std::string& f : unit.FrameLog()) reads += f.rfind("S20CF", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reads, 14);  // every page read back
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(window->ResultText(), "Written and verified");
    auto* bar = qobject_cast<QProgressBar*>(window->Control(ID_PROGRESS));
    EXPECT_TRUE(bar->isTextVisible());
    // The result is drawn on the progress bar as its text, so the bar's text has to be switched
    // off again when the next transfer begins.
    EXPECT_EQ(bar->text(), "Written and verified");
    EXPECT_EQ(Text(211), "0.50");
    EXPECT_EQ(window->Params().time_1, 50);

    // The next transfer clears it.
    Click(ID_READ);
    Tick(2);
    EXPECT_EQ(window->ResultText(), "");
    EXPECT_FALSE(bar->isTextVisible());
}

TEST_F(MainDialogLink, AUnitStoringAByteWrongIsReportedNamingTheField) {
    unit.LoadFactoryDefaults();
    // The given bits are flipped as the byte is stored: 0.50 s is 50, or 0x32, which becomes 0x33,
    // or 51, and is read back as 0.51 s.
    unit.SetMisstoredByte(193, 0x01);  // low byte of time_1
    OpenOnline();
    SetField(211, "0.50");
    Click(ID_WRITE);
    ASSERT_TRUE(TickUntilIdle());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_EQ(prompter.messages[0].text,
              "The unit does not hold what was written.\nThese differ when read back:\n"
              "Time 0: written 0.50 s, read back 0.51 s");
    // The result line tells a failed check from a failed transfer: the pages were sent, but
    // reading them back showed a difference.
    EXPECT_EQ(window->ResultText(), "Written, but the unit does not hold it");
    EXPECT_EQ(Text(211), "0.50");  // the form keeps what the technician wrote

    // Factory reset is read back the same way; its form stays as it was.
    prompter.messages.clear();
    // 384 is 0x0180, and flipping the lowest bit of its high byte leaves 0x0080, or 128 counts,
    // which is 1.00 mA. This setting replaces the earlier one, since Time 0 is not named in the
    // second message.
    unit.SetMisstoredByte(34, 0x01);  // output_error_value 384 -> 128
    prompter.answers = {PromptAnswer::Yes};
    Click(ID_FACTORY_RESET);
    ASSERT_TRUE(TickUntilIdle());
    // The first of the two messages is the reset question, so the error is at index 1.
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].text,
              "The unit does not hold what was written.\nThese differ when read back:\n"
              "Iout ERR: written 3.00 mA, read back 1.00 mA");
    EXPECT_EQ(Text(211), "0.50");
}

TEST_F(MainDialogLink, CommandsAreRefusedWhileTheUnitIsNotReady) {
    unit.LoadFactoryDefaults();
    // Status 113 makes a unit that still replies show as Busy, which separates this case from a
    // silent one.
    unit.SetStatus(113);
    Open();
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Busy"; }));
    SetField(236, "X");
    prompter.answers = {PromptAnswer::Yes};  // the factory reset question
    Click(ID_WRITE);
    Click(ID_READ);
    Click(ID_FACTORY_RESET);
    // The order matters: Factory reset asks its question first and finds the unit not ready
    // afterwards, so a Yes does not guarantee that anything is sent.
    EXPECT_EQ(prompter.Texts(),
              QStringList({"Vornel is not ready", "Vornel is not ready",
                           "Do you really want to do the factory reset of the unit?", "Vornel is not ready"}));
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);
    // Write had already taken the form and stamped the date.
    EXPECT_EQ(TextOf(window->Params().serial_no), "X");
    EXPECT_EQ(window->Params().cal_year, 2007);
    EXPECT_EQ(window->Params().cal_month, 3);
    EXPECT_EQ(window->Params().cal_day, 5);
}

// A unit that falls silent keeps its last status ("ready") and position: the
// window goes by the line it shows as Offline, and nothing runs when a unit answers.
TEST_F(MainDialogLink, EveryUnitCommandIsRefusedWhileTheWindowShowsOffline) {
    const CalParams record = UnitRecord();
    unit.LoadParams(record);
    int dialogs = 0;  // the Zero or Check dialog, were it opened
    // The counter is raised through the comma operator while the hook returns Rejected, so a
    // dialog opened by mistake is counted without stopping the test.
    options.runDialog = [&](QDialog&) { return ++dialogs, static_cast<int>(QDialog::Rejected); };
    OpenOnline();
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    unit.SetSilent(true);
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Offline"; }));

    prompter.answers = {PromptAnswer::Yes};  // the factory reset question
    Click(ID_READ);
    Click(ID_FACTORY_RESET);
    Click(ID_ZERO);
    Click(ID_SET0);
    window->OnCheck();
    // The edit is made after Read was clicked, so the discard question does not mix into the list
    // of messages.
    SetField(ID_TIME0, "0.50");
    Click(ID_WRITE);
    // Seven messages for six commands, as the reset adds its question. Zero and SET word the
    // refusal differently from the others because they need a live position as well.
    EXPECT_EQ(
        prompter.Texts(),
        QStringList({"Vornel is not ready", "Do you really want to do the factory reset of the unit?",
                     "Vornel is not ready", "Vornel is not ready or is not communicating",
                     "Vornel is not ready or is not communicating", "Vornel is not ready", "Vornel is not ready"}));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);

    // A unit answers again: nothing asked while Offline reaches it.
    ExpectNothingReachesTheUnitOnceItAnswers(record);
}

TEST_F(MainDialogLink, AWriteTheLineWentQuietUnderBeforeItStartedIsDroppedAndSaid) {
    const CalParams record = UnitRecord();
    unit.LoadParams(record);
    OpenOnline();
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    // Write is clicked while the window still shows Online, with a poll's reply that will not come.
    unit.SetSilent(true);
    // With the unit silent, this is a poll that will end in a time-out. Until then the window
    // still counts as Online, which opens the short gap in which a click is accepted.
    ASSERT_TRUE(TickUntil([this] { return MainAt(SequencerState::Poll, true); }));
    SetField(ID_TIME0, "0.50");
    Click(ID_WRITE);
    // The click was taken without complaint. The request then waits behind the pending poll, and
    // when that poll fails it is removed and reported, so that it cannot run against a unit
    // connected later.
    EXPECT_TRUE(prompter.messages.empty());
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Offline"; }));
    EXPECT_EQ(prompter.Texts(), QStringList({QString::fromLatin1(MSG_REQUEST_DROPPED)}));
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);

    ExpectNothingReachesTheUnitOnceItAnswers(record);
}

TEST_F(MainDialogLink, FactoryResetAsksFirstAndLeavesTheFormAlone) {
    const CalParams record = UnitRecord();
    unit.LoadParams(record);
    OpenOnline();
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());

    prompter.answers = {PromptAnswer::No};
    Click(ID_FACTORY_RESET);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Warning);
    EXPECT_EQ(prompter.messages[0].buttons, PromptButtons::YesNo);
    // Answering No must leave nothing scheduled; a request set before the question would still
    // run.
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);

    prompter.answers = {PromptAnswer::Yes};
    Click(ID_FACTORY_RESET);
    // The reset is an ordinary page write of the factory record, not a command of its own, which
    // is why it can be read back and checked like a Write.
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::WritePages);
    ASSERT_TRUE(TickUntilIdle());
    CalParams factory;
    SetFactoryDefaults(factory);
    EXPECT_TRUE(SameParams(unit.Params(), factory));
    EXPECT_EQ(Text(236), "SN17");  // the form still shows what it showed
    // The working record is also kept, not just the texts on the form. Until the next Read, the
    // form and the unit therefore hold different values.
    EXPECT_TRUE(SameParams(window->Params(), record));

    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    // Factory values include an empty serial number and no calibration date, so both fields are
    // cleared by the Read and do not keep the old unit's texts.
    EXPECT_EQ(Text(236), "");
    EXPECT_EQ(Text(245), "");
    EXPECT_EQ(Text(1000), "225.0");
}

TEST_F(MainDialogLink, ATransferOnALineSpoilingEveryTenthReplyIsGivenUpWithWhatToCheck) {
    struct Case {
        int button;
        const char* run;
        // A broken-off read leaves the unit as it was, while a broken-off write may have stored
        // some pages already, so the extra warning belongs to the write alone.
        bool partial;
    } cases[] = {{ID_READ, "read", false}, {ID_WRITE, "write", true}};
    unit.LoadParams(UnitRecord());
    OpenOnline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        ASSERT_TRUE(TickUntilIdle());
        prompter.messages.clear();
        Click(c.button);
        ASSERT_NE(window->Session().Schedule().request, LinkRequest::None);
        // The fault starts after the click, so that the command is accepted while Online. A run
        // needs 14 page replies in a row, so with each tenth one spoiled it cannot get through,
        // however often it restarts.
        unit.SetPeriodicFault(SimFault::Garbled, 10);
        ASSERT_TRUE(TickUntil([this] { return !prompter.messages.empty(); }, 40000));
        ASSERT_EQ(prompter.messages.size(), 1u);
        const QString text = prompter.messages[0].text;
        EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
        EXPECT_TRUE(text.startsWith(QStringLiteral("The ") + QLatin1String(c.run) +
                                    QStringLiteral(" was given up after 10 restarts (11 spoiled replies: 11 "
                                                   "garbled, 0 bad status, 0 time-outs, 0 cut short).\n")))
            << text.toStdString();
        EXPECT_TRUE(
            text.contains(QStringLiteral("Check the cable and the adapter, and that no other program "
                                         "uses the port.")))
            << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("the unit may hold a partial parameter set")), c.partial)
            << text.toStdString();
        // The request is gone; polling goes on and finds the unit again.
        EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);
        unit.SetPeriodicFault(SimFault::None, 0);
        unit.ClearFrameLog();
        ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }, 2000));
        Tick(300);
        // A log with frames in it shows that polling did resume; without this check the loop below
        // would pass on an empty log as well.
        EXPECT_GE(unit.FrameLog().size(), 10u);
        for (const std::string& frame : unit.FrameLog()) {
            EXPECT_NE(frame.rfind("S20CF", 0), 0u) << "no page read: " << frame;
            EXPECT_NE(frame.rfind("S204F", 0), 0u) << "no page written: " << frame;
        }
        EXPECT_EQ(prompter.messages.size(), 1u);
    }
}

// Zero: the dialog is answered by `choose`, then the run reads, shifts and writes
// the unit's zero offset.
class MainDialogZero : public MainDialogLink {
protected:
    // Called with the open dialog to play the user. It can be replaced between clicks, as the hook
    // looks it up each time; when it is empty, the dialog is left unanswered and counts as
    // rejected.
    std::function<void(ZeroDialog&)> choose;
    int dialogs = 0;

    void SetUp() override {
        options.runDialog = [this](QDialog& dialog) {
            ++dialogs;
            auto* zero = qobject_cast<ZeroDialog*>(&dialog);
            if (zero == nullptr) return int(QDialog::Rejected);
            if (choose) choose(*zero);
            // The dialog's own result is returned, not a fixed code, so an accept() that the
            // dialog refuses reaches the window as Rejected.
            return dialog.result();
        };
    }

    void Choose(int radioId, const QString& custom = QString()) {
        // Both values are captured by copy because the function runs later, when the parameters of
        // Choose() no longer exist.
        choose = [radioId, custom](ZeroDialog& dialog) {
            dialog.findChild<QRadioButton*>(QString::number(radioId))->setChecked(true);
            // A null string means no custom text was asked for. An empty but non-null one is still
            // entered, so a test can clear the field on purpose.
            if (!custom.isNull()) dialog.CustomEdit().setText(custom);
            dialog.accept();
        };
    }

    QString PositionAfterZero() {
        // Call this right after the click: it expects the run to be scheduled but not finished,
        // and then ticks it to its end.
        EXPECT_EQ(window->Session().Schedule().request, LinkRequest::ReadZero);
        EXPECT_TRUE(TickUntilIdle());
        // A few polls so that the shown position comes from the new offset.
        Tick(200);
        return Text(ID_POINTER_POS);
    }
};

TEST_F(MainDialogZero, ShiftsThePresentPositionTo225) {
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(1000);
    OpenOnline();
    Choose(1032);
    Click(ID_ZERO);
    EXPECT_EQ(dialogs, 1);
    // From 100.0 to 225.0 degrees: 2250 - 1000 = 1250 tenths.
    EXPECT_EQ(window->Session().Zero().shift, 1250);
    EXPECT_EQ(PositionAfterZero(), "225.0");
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainDialogZero, ShiftsToTheZeroPercentPositionOfTheWorkingRecord) {
    unit.LoadParams(UnitRecord());  // 0 % FS at 200.0 deg
    unit.SetToolPosition(3000);
    OpenOnline();
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    // The field and the record now differ, 210.0 against 200.0. The result of 200.0 shows that the
    // target is taken from the record and not from the text being edited.
    SetField(1000, "210.0");  // being edited: not the record's value
    Choose(1033);
    Click(ID_ZERO);
    EXPECT_EQ(PositionAfterZero(), "200.0");
}

TEST_F(MainDialogZero, ShiftsToACustomAngleAndOnlyOnOk) {
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(3500);
    unit.SetZeroOffset(100);
    // The position is set again after the offset, so that the unit reports 350.0 with the offset
    // of 100 in place.
    unit.SetToolPosition(3500);
    OpenOnline();
    choose = [](ZeroDialog& dialog) { dialog.reject(); };
    Click(ID_ZERO);
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);

    Choose(1034, "10.0");
    Click(ID_ZERO);
    // 100 - 3500 = -3400, and a full turn of 3600 added gives 200. The shift is added to the
    // offset already stored: 100 + 200 = 300.
    EXPECT_EQ(window->Session().Zero().shift, 200);
    EXPECT_EQ(PositionAfterZero(), "10.0");
    EXPECT_EQ(unit.ZeroOffset(), 300);
}

TEST_F(MainDialogZero, ALineGoneQuietWhileTheDialogIsOpenShiftsNothing) {
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(1000);
    unit.SetZeroOffset(100);
    OpenOnline();
    choose = [this](ZeroDialog& dialog) {
        unit.SetSilent(true);
        // Ticks run inside the hook, as the window's timer would go on while a modal dialog is
        // open, so the status can change between the click on Zero and OK.
        ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Offline"; }));
        dialog.findChild<QRadioButton*>(QStringLiteral("1032"))->setChecked(true);
        dialog.accept();
    };
    Click(ID_ZERO);
    EXPECT_EQ(dialogs, 1);
    // The state of the line is checked again after OK. Relying on the check made before the dialog
    // opened would have scheduled a shift of 1250 for a unit that no longer answers.
    EXPECT_EQ(prompter.Texts(), QStringList({"Vornel is not ready or is not communicating"}));
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);

    unit.SetSilent(false);
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }));
    Tick(2000);
    EXPECT_EQ(unit.ZeroOffset(), 100);
}

TEST_F(MainDialogZero, RefusedWithoutAValidPosition) {
    unit.LoadFactoryDefaults();
    unit.SetNoTarget(true);
    OpenOnline();
    Click(ID_ZERO);
    unit.SetStatus(113);
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Busy"; }));
    Click(ID_ZERO);
    // Both refusals come before the dialog opens. In the second case the target is still missing
    // too, yet the message is about readiness, so that check comes first.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(prompter.Texts(), QStringList({"Invalid pointer position!\nPossibly the target is missing",
                                             "Vornel is not ready or is not communicating"}));
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);
}

TEST_F(MainDialogZero, RefusedToAnUnsetZeroPercentPosition) {
    CalParams blank = UnitRecord();
    // 0xFFFF marks a point that is not set. Used as a number it would be 6553.5 degrees, so it
    // must not enter the shift calculation.
    blank.point_pos[0] = 0xFFFF;  // point 0 not set
    unit.LoadParams(blank);
    unit.SetToolPosition(1000);
    unit.SetZeroOffset(100);
    OpenOnline();
    Click(ID_READ);
    ASSERT_TRUE(TickUntilIdle());
    Choose(1033);
    Click(ID_ZERO);
    // Here the dialog does open: which target is wanted is known only after OK, and the other two
    // choices would have been possible.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(prompter.Texts(), QStringList({"the table has no 0% FS position (point 0 is not set)"}));
    EXPECT_EQ(window->Session().Schedule().request, LinkRequest::None);
    Tick(200);
    EXPECT_EQ(unit.ZeroOffset(), 100);
}

TEST(ZeroDialog, OkChoosesTheCheckedTargetAndRefusesAnEmptyCustomValue) {
    ScriptedPrompter prompter;
    ZeroDialog dialog(prompter);
    EXPECT_EQ(dialog.windowTitle(), "Zero offset");
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("1032")->isChecked());
    EXPECT_EQ(dialog.CustomEdit().Maximum(), 359.9);
    EXPECT_EQ(dialog.CustomEdit().Decimals(), 1);

    dialog.findChild<QRadioButton*>("1034")->setChecked(true);
    dialog.accept();
    // A dialog that was not finished has result 0, the same as Rejected, so this shows that the
    // accept() above did not go through.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "stays open";
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "If custom zero offset is selected the offset value must be entered!");
    EXPECT_EQ(prompter.messages[0].caption, "Zero offset");
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);

    dialog.CustomEdit().setText("12.3");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ShiftTo(), ZERO_SHIFT_CUSTOM);
    // The value is handed on in tenths of a degree, so 12.3 becomes 123.
    EXPECT_EQ(dialog.CustomTenths(), 123);
}

TEST(ZeroDialog, CustomValueIsKeptOnTheCircleAndOtherChoicesNeedNone) {
    ScriptedPrompter prompter;
    ZeroDialog dialog(prompter);
    // Typed and confirmed with Enter before the field could clamp itself.
    dialog.CustomEdit().setText("400");
    // 400 is held at the field's maximum of 359.9, or 3599 tenths. It is not wrapped around to
    // 40.0.
    EXPECT_EQ(dialog.CustomTenths(), 3599);
    // The field is emptied before another target is chosen, since an empty value is an error for
    // the custom choice alone.
    dialog.CustomEdit().setText("");
    dialog.findChild<QRadioButton*>("1033")->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ShiftTo(), ZERO_SHIFT_FS0);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainDialogLink, SetCapturesTheLivePosition) {
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(1000);
    OpenOnline();
    Click(ID_SET0);
    EXPECT_EQ(Text(1000), "100.0");
    // SET at one end also recalculates the range shown in 206: 135.0 - 100.0 = 35.0.
    EXPECT_EQ(Text(206), "35.0");
    unit.SetToolPosition(3);
    // SET takes the position last polled, so the test has to wait until the new one is shown
    // before it clicks.
    ASSERT_TRUE(TickUntil([this] { return Text(ID_POINTER_POS) == "0.3"; }));
    Click(ID_SET100);
    EXPECT_EQ(Text(204), "0.3");
    // 0.3 - 100.0 = -99.7, and a full turn added gives 260.3. A range that passes through zero
    // therefore stays positive.
    EXPECT_EQ(Text(206), "260.3");
    EXPECT_TRUE(prompter.messages.empty());

    // The other end's position: refused, for any position.
    Click(ID_SET0);
    EXPECT_EQ(prompter.Texts(), QStringList({"Pointer position at 0% and 100%FS cannot be the same!!"}));
    EXPECT_EQ(Text(1000), "100.0");
}

TEST_F(MainDialogLink, SetIsRefusedWithoutAPositionAndSilentWithoutAPort) {
    unit.LoadFactoryDefaults();
    unit.SetNoTarget(true);
    OpenOnline();
    Click(ID_SET0);
    EXPECT_EQ(prompter.Texts(), QStringList({"Invalid pointer position!\nPossibly the target is missing"}));
    EXPECT_EQ(Text(1000), "225.0");

    prompter.Clear();
    ports.SetAvailable(false);
    // Index 1 tries COM2, which fails and raises the port error. That message is cleared so that
    // the list holds just what the two SET clicks produce.
    emit qobject_cast<QComboBox*>(window->Control(ID_COM_PORT))->activated(1);
    prompter.Clear();
    Click(ID_SET0);
    Click(ID_SET100);
    // With no port open the SET buttons give no message and change nothing, since the port error
    // has already been reported.
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(Text(1000), "225.0");
}

TEST_F(MainDialogLink, TypedTextSurvivesTicks) {
    unit.LoadFactoryDefaults();
    OpenOnline();
    // Keyboard focus needs an active window; without it the typed keys and the hasFocus() check
    // below would not be reliable.
    ShowActive();
    auto* serial = qobject_cast<QLineEdit*>(window->Control(236));
    serial->setFocus();
    QTest::keyClicks(serial, "AB");
    auto* time0 = window->NumEditFor(211);
    time0->setFocus();
    // Selecting the text first makes the typed 1.5 replace the shown value instead of being
    // inserted into it.
    time0->selectAll();
    QTest::keyClicks(time0, "1.5");
    unit.SetToolPosition(500);
    // Seeing the new position proves that live values were refreshed in between, so the checks
    // that follow show that refreshing neither rewrites edited fields nor takes the focus away.
    ASSERT_TRUE(TickUntil([this] { return Text(ID_POINTER_POS) == "50.0"; }));
    Tick(100);
    EXPECT_EQ(serial->text(), "AB");
    EXPECT_EQ(time0->text(), "1.5");
    EXPECT_TRUE(time0->hasFocus());

    // A completed Read replaces the form once the typed text is let go.
    prompter.answers = {PromptAnswer::Yes};
    Click(ID_READ);
    EXPECT_EQ(prompter.Texts(), QStringList({ASK_DISCARD_CHANGES}));
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(serial->text(), "");
    // 0.10 is the factory time held by the unit, so the typed 1.5 has really been replaced and not
    // just reformatted.
    EXPECT_EQ(time0->text(), "0.10");
}

}  // namespace
