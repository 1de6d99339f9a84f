// Save, Load and Report from the main window into a temporary folder.

#include <QFileInfo>

#include "files/CalFile.h"
#include "files/Report.h"
#include "support/MainDialogFixture.h"
#include "support/NonRegularFiles.h"

namespace {

class MainDialogFiles : public MainDialogFixture {
protected:
    // Each test starts with an open window and three fields typed, so the form already differs
    // from its record. That is why a load that succeeds first asks about discarding changes.
    void SetUp() override {
        Open();
        SetField(236, "SN17");
        SetField(237, "G100");
        SetField(244, "bar");
    }

    // The record the form of SetUp should give, built without the window: factory defaults with
    // the three typed texts. Change it together with SetUp, or the comparisons of whole files
    // fail.
    CalParams Expected() {
        CalParams p;
        SetFactoryDefaults(p);
        SetText(p.serial_no, "SN17");
        SetText(p.type, "G100");
        SetText(p.units, "bar");
        return p;
    }
};

TEST_F(MainDialogFiles, SaveWritesTheFormToTheChosenFile) {
    const QString path = Path("G100-SN17.cal");
    prompter.files = {path};
    window->OnSave();
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    const FileDialogRequest& request = prompter.fileDialogs[0].request;
    EXPECT_TRUE(prompter.fileDialogs[0].save);
    EXPECT_EQ(request.filter, "Calibration files (*.cal)|*.cal|All files (*.*)|*.*||");
    EXPECT_EQ(request.defaultSuffix, "cal");
    // The suggested name is made of the type and the serial number, joined by a hyphen.
    EXPECT_EQ(request.initialName, "G100-SN17");
    EXPECT_EQ(request.initialDir, ".");
    EXPECT_TRUE(prompter.messages.empty());
    // The expected text comes from a record the window never touched, so a field lost on the way
    // from the form shows up here.
    EXPECT_EQ(ReadFile(path).toStdString(), CalFileText(Expected()));
}

TEST_F(MainDialogFiles, SaveCancelledStillTakesTheFormIntoTheRecord) {
    // No file is queued, so the dialog counts as cancelled. The form must have gone into the
    // record before the dialog was asked.
    window->OnSave();
    EXPECT_EQ(TextOf(window->Params().serial_no), "SN17");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(MainDialogFiles, SaveAsksBeforeOverwriting) {
    const QString path = Path("old.cal");
    ASSERT_TRUE(WriteFile(path, "keep me"));
    prompter.files = {path};
    prompter.answers = {PromptAnswer::No};
    window->OnSave();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "File already existst\nDo you want to overwrite it?");
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompter.messages[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(ReadFile(path), QByteArray("keep me"));

    // The first save used up the queued path and answer, so both are given again.
    prompter.files = {path};
    prompter.answers = {PromptAnswer::Yes};
    window->OnSave();
    EXPECT_EQ(ReadFile(path).toStdString(), CalFileText(Expected()));
}

TEST_F(MainDialogFiles, SaveThatCannotWriteSaysWhichFileAndGoesOn) {
    const QString path = Path("missing-folder/x.cal");
    prompter.files = {path};
    window->OnSave();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_TRUE(prompter.messages[0].text.contains(path)) << prompter.messages[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    // A failed save leaves the typed form as it was, so the user can try another place.
    EXPECT_EQ(Text(236), "SN17");
}

TEST_F(MainDialogFiles, LoadShowsTheFileAndReportsRepairs) {
    CalParams stored = Expected();
    stored.time_1 = 0;  // out of range: reset to 0.10 s with the message
    // Shown below as 120.0: the stored whole number counts tenths.
    stored.point_reading[1] = 1200;
    // The file holds a date on purpose, to show that the date field stays empty after a load all
    // the same.
    stored.cal_day = 5;
    stored.cal_month = 3;
    stored.cal_year = 2007;
    const QString path = Path("repaired.cal");
    ASSERT_TRUE(WriteFile(path, QByteArray::fromStdString(CalFileText(stored))));
    // Differs from the file's SN17, so the serial number seen at the end can only come from the
    // file.
    SetField(236, "typed");
    prompter.files = {path};
    prompter.answers = {PromptAnswer::Yes};  // the typed form is let go
    window->OnLoad();
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    EXPECT_FALSE(prompter.fileDialogs[0].save);
    EXPECT_EQ(prompter.fileDialogs[0].request.defaultSuffix, "");
    EXPECT_EQ(prompter.fileDialogs[0].request.initialName, "");
    EXPECT_EQ(prompter.fileDialogs[0].request.initialDir, ".");
    // The order matters: the question about the typed form comes first, and the repairs are
    // reported after the user has agreed.
    EXPECT_EQ(
        prompter.Texts(),
        QStringList({ASK_DISCARD_CHANGES, "Some data were incosistent!!\nThey have been reset to the default values"}));
    EXPECT_EQ(prompter.messages[1].icon, PromptIcon::Error);
    EXPECT_EQ(Text(211), "0.10");
    EXPECT_EQ(Text(205), "120.0");
    EXPECT_EQ(Text(236), "SN17");
    EXPECT_EQ(Text(245), "") << "a loaded record has no date";
}

TEST_F(MainDialogFiles, LoadOfASoundFileShowsNoMessage) {
    CalParams stored = Expected();
    // Shown below as 2.00: times are stored in hundredths of a second.
    stored.time_2 = 200;
    const QString path = Path("sound.cal");
    ASSERT_TRUE(WriteFile(path, QByteArray::fromStdString(CalFileText(stored))));
    prompter.files = {path};
    prompter.answers = {PromptAnswer::Yes};
    window->OnLoad();
    EXPECT_EQ(prompter.Texts(), QStringList({ASK_DISCARD_CHANGES}));  // only the question about the typed form
    EXPECT_EQ(Text(215), "2.00");
}

TEST_F(MainDialogFiles, LoadThatCannotOpenOrIsCancelledChangesNothing) {
    SetField(236, "typed");
    prompter.files = {Path("nowhere.cal")};
    window->OnLoad();
    // The form holds typed changes, yet the one message is the error. The question about
    // discarding them is not asked for a file that cannot be opened.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith("Cannot open the selected file\n" + Path("nowhere.cal") + "\n"))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_EQ(Text(236), "typed");
    window->OnLoad();  // cancelled
    EXPECT_EQ(Text(236), "typed");
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST_F(MainDialogFiles, ReportIsWrittenAndOpenedInTheViewer) {
    today = CalDate{5, 3, 2007};
    window->OnWrite();  // not ready, but the date is stamped into the record
    // Clears away what the write said, so that the empty message list below speaks for the report
    // alone.
    prompter.Clear();
    const QString path = Path("G100-SN17.txt");
    prompter.files = {path};
    window->OnReport();
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    const FileDialogRequest& request = prompter.fileDialogs[0].request;
    EXPECT_EQ(request.filter, "Calibration report files (*.txt)|*.txt|All files (*.*)|*.*||");
    EXPECT_EQ(request.defaultSuffix, "txt");
    EXPECT_EQ(request.initialName, "G100-SN17");
    EXPECT_TRUE(prompter.messages.empty());
    CalParams expected = Expected();
    expected.cal_day = 5;
    expected.cal_month = 3;
    expected.cal_year = 2007;
    const QByteArray text = ReadFile(path);
    EXPECT_EQ(text.toStdString(), ReportText(expected));
    // Day before month, both filled to two digits: 5, 3, 2007 becomes 05/03/2007.
    EXPECT_TRUE(text.contains("05/03/2007"));
    EXPECT_EQ(documents.opened, QStringList({path}));
}

TEST_F(MainDialogFiles, ReportAsksBeforeOverwritingAndSaysWhenItCannotWrite) {
    const QString path = Path("old.txt");
    ASSERT_TRUE(WriteFile(path, "keep me"));
    prompter.files = {path};
    prompter.answers = {PromptAnswer::No};
    window->OnReport();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "File already existst\nDo you want to overwrite it?");
    // A report asks with the Warning icon, where Save asks the same question with Exclamation.
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Warning);
    EXPECT_EQ(ReadFile(path), QByteArray("keep me"));
    // The viewer opens after a written report alone: neither the answer No nor a failed write may
    // reach it.
    EXPECT_TRUE(documents.opened.isEmpty());

    prompter.Clear();
    const QString bad = Path("missing-folder/r.txt");
    prompter.files = {bad};
    window->OnReport();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith("Cannot open the selected file"));
    EXPECT_TRUE(prompter.messages[0].text.contains(bad));
    EXPECT_TRUE(documents.opened.isEmpty());
}

TEST_F(MainDialogFiles, LoadRefusesWhatIsNotAFileAndSaysWhy) {
    // Opening a FIFO to read normally waits for a writer, and there is none here. Load has to look
    // at what the path is first, or this test would hang.
    ASSERT_TRUE(MakeFifo(Path("fifo.cal").toStdString()));
    // Reading /dev/zero never comes to an end, so it must be refused by its kind and not by how
    // much was read.
    ASSERT_TRUE(MakeLink("/dev/zero", Path("zero.cal").toStdString()));
    ASSERT_TRUE(MakeLink(Path("gone.cal").toStdString(), Path("dangling.cal").toStdString()));
    // 2 * 1024 * 1024 is 2097152 bytes, twice the 1 MB the message names.
    ASSERT_TRUE(WriteFile(Path("big.cal"), QByteArray(2 * 1024 * 1024, 'x')));
    struct Case {
        QString file;
        const char* because;
    };
    const Case cases[] = {
        {Path("fifo.cal"), "it is a FIFO (named pipe), not a file"},
        {Path("zero.cal"), "it is a device, not a file"},
        {QStringLiteral("/dev/zero"), "it is a device, not a file"},
        {Path("dangling.cal"), "which does not exist"},
        {dir.path(), "it is a folder, not a file"},
        {Path("big.cal"), "it is larger than 1 MB"},
    };
    SetField(236, "typed");
    for (const Case& c : cases) {
        // Each case starts with an empty message list, so a count of 1 means that this file gave
        // exactly one message and no question about the typed form.
        prompter.Clear();
        prompter.files = {c.file};
        window->OnLoad();
        ASSERT_EQ(prompter.messages.size(), 1u) << c.file.toStdString();
        const QString text = prompter.messages[0].text;
        EXPECT_TRUE(text.startsWith("Cannot open the selected file\n" + c.file + "\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.because))) << text.toStdString();
        EXPECT_EQ(Text(236), "typed");
    }
    // The refused FIFO is still in its place: it was neither removed nor replaced.
    EXPECT_EQ(NodeAt(Path("fifo.cal").toStdString()), "fifo");
}

TEST_F(MainDialogFiles, SaveAndReportIntoAFifoAskNothingAndLeaveItAFifo) {
    const QString fifo = Path("stream");
    ASSERT_TRUE(MakeFifo(fifo.toStdString()));
    // Nobody reads: refused, with the reason.
    prompter.files = {fifo};
    window->OnSave();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.contains("no program is reading from"))
        << prompter.messages[0].text.toStdString();

    // The reader has to be there before the save, which would otherwise be refused as above.
    FifoReader reader(fifo.toStdString());
    prompter.Clear();
    prompter.files = {fifo};
    window->OnSave();
    EXPECT_TRUE(prompter.messages.empty()) << "a FIFO is written to, not overwritten: no question";
    // Drain takes the saved text out of the FIFO, so the second one below returns the report
    // alone.
    EXPECT_EQ(reader.Drain(), CalFileText(Expected()));

    prompter.files = {fifo};
    window->OnReport();
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(reader.Drain(), ReportText(Expected()));
    EXPECT_TRUE(documents.opened.isEmpty()) << "there is no file to show";
    EXPECT_EQ(NodeAt(fifo.toStdString()), "fifo");
}

TEST_F(MainDialogFiles, SaveAndReportOntoADeviceWriteToItAndLeaveIt) {
    ASSERT_TRUE(MakeLink("/dev/null", Path("null-link").toStdString()));
    // Two entries for one path: the save takes the first and the report the second.
    prompter.files = {Path("null-link"), Path("null-link")};
    window->OnSave();
    window->OnReport();
    EXPECT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();
    // Still a link, so the output went through it; writing a new file and renaming it over the
    // path would have left a regular file.
    EXPECT_EQ(NodeAt(Path("null-link").toStdString()), "link");
    EXPECT_TRUE(documents.opened.isEmpty());

    const QString node = Path("null");
    // On Linux, character device 1, 3 is the null device. Making a node needs rights an ordinary
    // user lacks, so the test is skipped here, after the half with the link has run.
    if (!MakeDevice(node.toStdString(), false, 1, 3)) GTEST_SKIP() << "device nodes cannot be made here (not root?)";
    prompter.files = {node, node};
    window->OnSave();
    window->OnReport();
    EXPECT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();
    EXPECT_EQ(NodeAt(node.toStdString()), "char device");
}

TEST_F(MainDialogFiles, SaveAndReportThroughALinkToNothingMakeItsFile) {
    // A relative target is resolved from the link's own folder, so the file appears beside the
    // link.
    ASSERT_TRUE(MakeLink("unit.cal", Path("link.cal").toStdString()));
    ASSERT_TRUE(MakeLink("unit.txt", Path("link.txt").toStdString()));
    prompter.files = {Path("link.cal"), Path("link.txt")};
    window->OnSave();
    window->OnReport();
    // The link exists but its target does not, so there is nothing to overwrite and no question.
    EXPECT_TRUE(prompter.messages.empty()) << prompter.Texts().join("|").toStdString();
    EXPECT_EQ(ReadFile(Path("unit.cal")).toStdString(), CalFileText(Expected()));
    EXPECT_EQ(ReadFile(Path("unit.txt")).toStdString(), ReportText(Expected()));
    EXPECT_EQ(NodeAt(Path("link.cal").toStdString()), "link");
    // The viewer gets the path the user chose, not the one the link leads to.
    EXPECT_EQ(documents.opened, QStringList({Path("link.txt")}));
}

TEST_F(MainDialogFiles, SaveOfAUnitsTextsWithLineEndsKeepsEveryOtherByte) {
    CalParams record = Expected();
    SetText(record.serial_no, "AB\rCD\nEF");
    SetText(record.type, "G1\r\n00");
    SetText(record.units, "\nbar\r");
    unit.LoadParams(record);
    // SetUp has already opened a window that is not connected; it is dropped before one is opened
    // on the unit.
    window.reset();
    OpenOnline();
    window->OnRead();
    ASSERT_TRUE(TickUntilIdle());
    prompter.files = {Path("unit.cal")};
    window->OnSave();
    const std::string text = ReadFile(Path("unit.cal")).toStdString();
    // Line ends inside a text are removed and the characters around them kept: "AB\rCD\nEF"
    // becomes ABCDEF, "G1\r\n00" becomes G100 and "\nbar\r" becomes bar. The returns still seen
    // are the file's own: a lone \r after SERIAL_NO and TYPE, and \r\n after the section name and
    // UNITS.
    EXPECT_NE(text.find("[MISC]\r\nSERIAL_NO=ABCDEF\rTYPE=G100\rUNITS=bar\r\n"), std::string::npos) << text;
}

}  // namespace
