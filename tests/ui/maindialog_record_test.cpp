// The calibration record from the main window: as found at the Read, as left by
// the last verified write, written as a PDF and looked at as a page.

#include <QAbstractButton>
#include <QImage>
#include <algorithm>

#include "support/MainDialogFixture.h"
#include "support/Poppler.h"

namespace {

// Checks the calibration record that sets the parameters a unit came in with beside those it was
// left with. The usual path is to load the simulated unit, open online, Read to fix the as-found
// set, edit and Write, then take RecordInfo and look at its rows, text, HTML or PDF. Without a
// Read there is no record at all, so that step comes first. Changed reduces a record to the names
// of the rows whose two sets differ, in row order, which lets a test state the expected changes as
// a short list.
std::vector<std::string> Changed(const CalRecordInfo& info) {
    std::vector<std::string> names;
    for (const CalRecordRow& r : CalRecordRows(info.asFound.params, info.asLeft))
        if (r.changed) names.push_back(r.field);
    return names;
}

// Adds the steps the record tests share. The unit can be told to store a chosen byte wrongly,
// which makes the read-back after a Write differ from what was sent.
class MainDialogRecord : public MainDialogFixture {
protected:
    void Click(int id) { qobject_cast<QAbstractButton*>(window->Control(id))->click(); }

    // Stops at the missing as-found set if the Read brought none. When the form holds unwritten
    // changes the Read asks first, so the caller has to script a Yes beforehand.
    void ReadUnit() {
        Click(ID_READ);
        ASSERT_TRUE(TickUntilIdle());
        ASSERT_TRUE(window->AsFound().has_value());
    }
    // A unit that keeps RE2's set point one count past the span's end, written at 100 % FS.
    void WriteRe2OneCountPastTheSpan() {
        unit.LoadParams(UnitRecord());
        // The mask flips bit 0 of the byte as stored. 100.0 % FS is the count 1500, hex 05DC; its
        // low byte DC becomes DD, which reads back as 1501.
        unit.SetMisstoredByte(207, 0x01);
        OpenOnline();
        ReadUnit();
        SetField(ID_RE2_SET, "100.0");
        // Answers the box that reports the difference after the read-back.
        prompter.answers = {PromptAnswer::Ok};
        Click(ID_WRITE);
        ASSERT_TRUE(TickUntilIdle());
    }
};

// Being online is not enough: the record needs the as-found set, which a Read supplies.
TEST_F(MainDialogRecord, BeforeAReadTheCommandSaysAReadIsNeeded) {
    unit.LoadParams(UnitRecord());
    OpenOnline();
    EXPECT_FALSE(window->RecordInfo().has_value());
    window->OnRecord();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, QString::fromLatin1(MSG_RECORD_NEEDS_READ));
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    // The refusal comes before the file dialog, so no name is asked for a record that cannot be
    // made.
    EXPECT_TRUE(prompter.fileDialogs.empty());
}

// With nothing written both sets are the same, so no row is marked. An edit in the form adds a
// note but must not reach the as-left set, which tells what the unit holds.
TEST_F(MainDialogRecord, WithoutAWriteTheAsLeftIsTheAsFoundAndUnwrittenEditsAreSaid) {
    unit.LoadParams(UnitRecord());
    OpenOnline();
    ReadUnit();
    std::optional<CalRecordInfo> info = window->RecordInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->asLeftSource, AsLeftSource::NothingWritten);
    EXPECT_TRUE(SameParams(info->asLeft, UnitRecord()));
    EXPECT_TRUE(info->notes.empty());
    EXPECT_TRUE(Changed(*info).empty());
    EXPECT_EQ(info->port, "COM1");
    EXPECT_EQ(info->firmware, "Vornel 1.0.7");

    SetField(ID_TIME0, "0.50");  // typed, not written
    // The info held here is a copy from before the edit, so it has to be fetched again.
    info = window->RecordInfo();
    EXPECT_TRUE(SameParams(info->asLeft, UnitRecord()));  // never recorded as left
    EXPECT_EQ(info->notes, std::vector<std::string>{NOTE_UNWRITTEN_CHANGES});
    EXPECT_TRUE(Changed(*info).empty());
}

// The as-found set stays with the first Read while the as-left set follows the unit through the
// Write and the second Read.
TEST_F(MainDialogRecord, AVerifiedWriteIsTheAsLeftAndALaterReadKeepsTheAsFoundSet) {
    unit.LoadParams(UnitRecord());
    OpenOnline();
    ReadUnit();
    SetField(ID_TIME0, "0.50");
    Click(ID_WRITE);
    ASSERT_TRUE(TickUntilIdle());
    ASSERT_EQ(window->ResultText(), "Written and verified");
    std::optional<CalRecordInfo> info = window->RecordInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->asLeftSource, AsLeftSource::ReadBack);
    EXPECT_TRUE(info->readBackDifferences.empty());
    // Compared with the unit's memory and not with the form, since the two may differ after a
    // faulty write.
    EXPECT_TRUE(SameParams(info->asLeft, unit.Params()));
    EXPECT_TRUE(SameParams(info->asFound.params, UnitRecord()));
    EXPECT_TRUE(info->notes.empty());
    // Only Time 0 was typed; the calibration date is the other row because the Write changes it
    // too.
    EXPECT_EQ(Changed(*info), (std::vector<std::string>{"Data of last cal", "Time 0"}));

    SetField(ID_TIME1, "2.00");  // after the write: said, not recorded
    EXPECT_EQ(window->RecordInfo()->notes, std::vector<std::string>{NOTE_UNWRITTEN_CHANGES});

    prompter.answers = {PromptAnswer::Yes};  // the unwritten Time 1 is let go
    ReadUnit();                              // the same unit: what it came in with and the changes stay
    info = window->RecordInfo();
    // The source moves from the write's read-back to the unit's memory, as the latest knowledge of
    // the unit now comes from a Read.
    EXPECT_EQ(info->asLeftSource, AsLeftSource::UnitMemory);
    // Had the second Read replaced this set, both sides would be equal and the list of changes
    // below would be empty.
    EXPECT_TRUE(SameParams(info->asFound.params, UnitRecord()));
    EXPECT_TRUE(SameParams(info->asLeft, unit.Params()));
    EXPECT_EQ(Changed(*info), (std::vector<std::string>{"Data of last cal", "Time 0"}));
    EXPECT_NE(CalRecordText(*info).find("read from the unit's memory, "), std::string::npos);
}

// The count 1501 lies past 100 % FS and has no form text of its own, so the message falls back to
// the raw count for the read value and keeps the form's text for the written one.
TEST_F(MainDialogRecord, AReadBackValueTheFormCannotShowIsGivenAsItsCount) {
    WriteRe2OneCountPastTheSpan();
    ASSERT_FALSE(prompter.messages.empty());
    // The last message is taken, because the report comes at the end of the write.
    EXPECT_EQ(prompter.messages.back().text,
              "The unit does not hold what was written.\nThese differ when read back:\n"
              "RE2 setpoint: written 100.0 % FS, read back count 1501");
    const std::optional<CalRecordInfo> info = window->RecordInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(ReadBackText(*info),
              "DIFFERS: the unit does not hold what was written (RE2 setpoint: written 100.0 % FS, read back count "
              "1501)");
}

TEST_F(MainDialogRecord, AReadBackValueTheFormCannotShowIsGivenAsItsCountInThePdf) {
    WriteRe2OneCountPastTheSpan();
    const QString pdf = Path("record.pdf");
    prompter.files = {pdf};
    // The write's own report is dropped so that the check after OnRecord sees messages of the
    // record command alone.
    prompter.messages.clear();
    window->OnRecord();
    // The streamed text is evaluated only when the check fails, and then there is a first message
    // to show.
    ASSERT_TRUE(prompter.messages.empty()) << prompter.messages[0].text.toStdString();
    // The sentence may be broken over several lines on the page; simplified() turns each run of
    // white space into one space so that it can be found whole.
    const QString text = QString::fromUtf8(RunPoppler("pdftotext", {pdf, "-"})).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("RE2 setpoint: written 100.0 % FS, read back count 1501")))
        << text.toStdString();
}

TEST_F(MainDialogRecord, AReadBackDifferenceIsInTheRecord) {
    unit.LoadParams(UnitRecord());
    // 0.50 s is stored as 50, hex 32; with bit 0 flipped it becomes 33, or 51, hence the 0.51 s
    // expected below.
    unit.SetMisstoredByte(193, 0x01);  // low byte of time_1
    OpenOnline();
    ReadUnit();
    SetField(ID_TIME0, "0.50");
    prompter.answers = {PromptAnswer::Ok};
    Click(ID_WRITE);
    ASSERT_TRUE(TickUntilIdle());
    const std::optional<CalRecordInfo> info = window->RecordInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->asLeftSource, AsLeftSource::ReadBack);
    ASSERT_EQ(info->readBackDifferences.size(), 1u);
    // The list of differences uses the parameter's name time_1, while the record's text calls the
    // same value Time 0 as the form does.
    EXPECT_EQ(info->readBackDifferences[0].field, "time_1");
    EXPECT_EQ(info->asLeft.time_1, unit.Params().time_1);  // what the unit really holds
    EXPECT_NE(ReadBackText(*info).find("DIFFERS"), std::string::npos);
    // The record says it as the form does and marks the row.
    EXPECT_NE(ReadBackText(*info).find("(Time 0: written 0.50 s, read back 0.51 s)"), std::string::npos)
        << ReadBackText(*info);
    // The row colour comes as an attribute beside the class, and the search text covers both in
    // this order.
    EXPECT_NE(CalRecordHtml(*info).find("<tr class=\"differs\" bgcolor=\"#ffc8c8\"><td>Time 0</td>"),
              std::string::npos);
}

// Comparing the fields alone would miss this byte, so the check after a Write has to cover the raw
// pages as well.
TEST_F(MainDialogRecord, AByteOutsideTheFieldsStoredWrongFailsTheWriteAndIsInTheRecord) {
    unit.LoadParams(UnitRecord());
    // Byte 250 falls in page 15 with 16-byte pages counted from zero (bytes 240 to 255). It is
    // written as FF, and the flipped bit makes it FE.
    unit.SetMisstoredByte(250, 0x01);  // after the date: no field's value
    OpenOnline();
    ReadUnit();
    SetField(ID_TIME0, "0.50");
    Click(ID_WRITE);
    ASSERT_TRUE(TickUntilIdle());
    ASSERT_FALSE(prompter.messages.empty());
    EXPECT_EQ(prompter.messages.back().text,
              "The unit does not hold what was written.\nThese differ when read back:\n"
              "page 15, byte 250: written FF, read back FE");
    EXPECT_EQ(window->ResultText(), "Written, but the unit does not hold it");
    const std::optional<CalRecordInfo> info = window->RecordInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(ReadBackText(*info),
              "DIFFERS: the unit does not hold what was written (page 15, byte 250: written FF, read back FE)");
}

// Follows one record through the save dialog, the file, its text and its rendered page. Text alone
// would not show a blank page or a table running off the paper.
TEST_F(MainDialogRecord, ThePdfHoldsBothSetsOnAPageThatIsNotBlank) {
    unit.LoadParams(UnitRecord());
    OpenOnline();
    ReadUnit();
    SetField(ID_TIME0, "0.50");
    SetField(ID_IOUT_ERR, "2.50");
    Click(ID_WRITE);
    ASSERT_TRUE(TickUntilIdle());

    const QString pdf = Path("record.pdf");
    prompter.files = {pdf};
    window->OnRecord();
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages[0].text.toStdString();
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    // The suggested name is made of the unit's type and serial number.
    EXPECT_EQ(prompter.fileDialogs[0].request.initialName, "G100-SN17-record");
    EXPECT_EQ(prompter.fileDialogs[0].request.defaultSuffix, "pdf");
    EXPECT_EQ(ReadFile(pdf).left(5), "%PDF-");
    // The finished file is handed on to be opened, and the fixture records the path instead of
    // starting a viewer.
    EXPECT_EQ(documents.opened, QStringList{pdf});

    const QString text = QString::fromUtf8(RunPoppler("pdftotext", {"-layout", pdf, "-"}));
    // Both values of each edited row must be there: 0.29 and 0.50 for Time 0, 2.34 and 2.50 for
    // Iout ERR.
    for (const char* words :
         {"Vornel calibration record", "As found", "As left", "SN17", "G100", "COM1", "the unit holds what was written",
          "Time 0", "0.29", "0.50", "Iout ERR", "2.34", "2.50", "* changed"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(words))) << words << "\n" << text.toStdString();

    const QString png = Path("page");
    // With -singlefile pdftoppm adds .png to the base name itself, so the name is passed without
    // it. At 60 dpi an A4 page is about 496 by 702 pixels.
    RunPoppler("pdftoppm", {"-png", "-r", "60", "-singlefile", pdf, png});
    QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(static_cast<double>(page.height()) / page.width(), 297.0 / 210.0, 0.01);  // A4 upright
    long dark = 0;
    long tinted = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.lightness() < 128) ++dark;
            // White paper has full blue and black text has no red, so neither counts as tinted.
            if (c.red() > 240 && c.blue() < 200) ++tinted;  // the changed rows' background
        }
    }
    const long pixels = static_cast<long>(page.width()) * page.height();
    // The bar is half a percent of the page, some 1740 dark pixels at this size; a few stray ones
    // would not pass for a printed page.
    EXPECT_GT(dark, pixels / 200) << "the page is blank";
    EXPECT_GT(tinted, 0) << "no changed row is marked";
    // The table sits on the page, not beyond its right edge: the right margin stays white.
    long darkAtRightEdge = 0;
    // Looks at the last twentieth of the width, about 24 columns, from top to bottom.
    for (int y = 0; y < page.height(); ++y)
        for (int x = page.width() - page.width() / 20; x < page.width(); ++x)
            darkAtRightEdge += page.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    EXPECT_EQ(darkAtRightEdge, 0);
    // Setting the variable to a file path keeps the picture for a look by eye. QFile::copy does
    // not replace an existing file, so an older picture stays as it is.
    if (const char* keep = std::getenv("VORNEL_KEEP_RECORD_PNG"))
        QFile::copy(png + ".png", QString::fromLocal8Bit(keep));
}

TEST_F(MainDialogRecord, AFileThatCannotBeWrittenIsSaidAndNothingIsOpened) {
    unit.LoadParams(UnitRecord());
    OpenOnline();
    ReadUnit();
    // The folder does not exist, which makes the writing fail after the name has been chosen.
    prompter.files = {Path("missing/record.pdf")};
    window->OnRecord();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.contains("missing/record.pdf"));
    EXPECT_TRUE(documents.opened.isEmpty());
    prompter.files = {std::nullopt};  // cancelled: nothing happens
    window->OnRecord();
    // Still the one message from the failed attempt, so cancelling added none.
    EXPECT_EQ(prompter.messages.size(), 1u);
}

}  // namespace
