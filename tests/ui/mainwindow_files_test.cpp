// Save, Load and Report from the main window into a temporary folder.

#include <QFileInfo>

#include "files/CalFile.h"
#include "files/Report.h"
#include "support/MainWindowFixture.h"

namespace {

// Each case starts from an open window whose form already holds serial SN17, type G100 and units
// bar, and Expected() gives the record that form stands for.
class MainWindowFiles : public MainWindowFixture {
protected:
    void SetUp() override {
        Open();
        SetField(236, "SN17");
        SetField(237, "G100");
        SetField(244, "bar");
    }

    // Must stay in step with the three fields typed in SetUp: cases compare the text built from
    // this record with the whole written file, so one differing field fails them. Fields left
    // alone are expected at their factory defaults.
    CalParams Expected() {
        CalParams p;
        SetFactoryDefaults(p);
        SetText(p.serial_no, "SN17");
        SetText(p.type, "G100");
        SetText(p.units, "bar");
        return p;
    }
};

// The proposed name is built from type and serial, G100 and SN17 giving "G100-SN17", without the
// suffix, which travels separately in the request.
TEST_F(MainWindowFiles, SaveWritesTheFormToTheChosenFile) {
    const QString path = Path("G100-SN17.cal");
    // The scripted answer has to be queued before the command, since OnSave asks for the file and
    // finishes within the call.
    prompter.files = {path};
    window->OnSave();
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    const FileDialogRequest& request = prompter.fileDialogs[0].request;
    EXPECT_TRUE(prompter.fileDialogs[0].save);
    EXPECT_EQ(request.filter, "Calibration files (*.cal)|*.cal|All files (*.*)|*.*||");
    EXPECT_EQ(request.defaultSuffix, "cal");
    EXPECT_EQ(request.initialName, "G100-SN17");
    EXPECT_EQ(request.initialDir, ".");
    // The target does not exist yet, so no overwrite question may appear.
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(ReadFile(path).toStdString(), CalFileText(Expected()));
}

// With no file queued the dialog counts as cancelled. The form is taken into the record all the
// same, so later commands see the typed serial, while the folder stays empty.
TEST_F(MainWindowFiles, SaveCancelledStillTakesTheFormIntoTheRecord) {
    window->OnSave();
    EXPECT_EQ(TextOf(window->Params().serial_no), "SN17");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Runs the same save twice over an existing file: No must leave its bytes untouched, Yes must
// replace them completely.
TEST_F(MainWindowFiles, SaveAsksBeforeOverwriting) {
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

    // A queued file serves one dialog only, so the path is queued again for the second save.
    prompter.files = {path};
    prompter.answers = {PromptAnswer::Yes};
    window->OnSave();
    EXPECT_EQ(ReadFile(path).toStdString(), CalFileText(Expected()));
}

// The parent folder does not exist, so the write fails. The single message is the error itself,
// with no overwrite question before it, and the form keeps its contents.
TEST_F(MainWindowFiles, SaveThatCannotWriteSaysWhichFileAndGoesOn) {
    const QString path = Path("missing-folder/x.cal");
    prompter.files = {path};
    window->OnSave();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_TRUE(prompter.messages[0].text.contains(path)) << prompter.messages[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(Text(236), "SN17");
}

// A file with a value out of range is still loaded: the bad value falls back to its default, the
// sound ones are kept, and one message tells the user.
TEST_F(MainWindowFiles, LoadShowsTheFileAndReportsRepairs) {
    CalParams stored = Expected();
    stored.time_1 = 0;  // out of range: reset to 0.10 s with the message
    // Readings are stored in tenths, so 1200 must show as 120.0 in field 205.
    stored.point_reading[1] = 1200;
    stored.cal_day = 5;
    stored.cal_month = 3;
    stored.cal_year = 2007;
    const QString path = Path("repaired.cal");
    ASSERT_TRUE(WriteFile(path, QByteArray::fromStdString(CalFileText(stored))));
    // Differs from the serial in the file, so the check for SN17 below proves that the load
    // replaced the form.
    SetField(236, "typed");
    prompter.files = {path};
    window->OnLoad();
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    EXPECT_FALSE(prompter.fileDialogs[0].save);
    EXPECT_EQ(prompter.fileDialogs[0].request.defaultSuffix, "");
    EXPECT_EQ(prompter.fileDialogs[0].request.initialName, "");
    EXPECT_EQ(prompter.fileDialogs[0].request.initialDir, ".");
    EXPECT_EQ(prompter.Texts(), QStringList({"Some data were incosistent!!\nThey have been reset to the default values"}));
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_EQ(Text(211), "0.10");
    EXPECT_EQ(Text(205), "120.0");
    EXPECT_EQ(Text(236), "SN17");
    EXPECT_EQ(Text(245), "") << "a loaded record has no date";
}

// Times are stored in hundredths of a second: 200 shows as 2.00. Being in range, it must load
// without the repair message.
TEST_F(MainWindowFiles, LoadOfASoundFileShowsNoMessage) {
    CalParams stored = Expected();
    stored.time_2 = 200;
    const QString path = Path("sound.cal");
    ASSERT_TRUE(WriteFile(path, QByteArray::fromStdString(CalFileText(stored))));
    prompter.files = {path};
    window->OnLoad();
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(Text(215), "2.00");
}

// A failed open and a cancelled dialog both leave the typed serial, but only the failure is
// reported: the count is still one after the second call.
TEST_F(MainWindowFiles, LoadThatCannotOpenOrIsCancelledChangesNothing) {
    SetField(236, "typed");
    prompter.files = {Path("nowhere.cal")};
    window->OnLoad();
    EXPECT_EQ(prompter.Texts(), QStringList({"Cannot open the selected file"}));
    EXPECT_EQ(Text(236), "typed");
    window->OnLoad();  // cancelled
    EXPECT_EQ(Text(236), "typed");
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST_F(MainWindowFiles, ReportIsWrittenAndOpenedInTheViewer) {
    // Has to be set before OnWrite, which takes the day from it for the record's date.
    today = QDate(2007, 3, 5);
    window->OnWrite();  // not ready, but the date is stamped into the record
    // Drops whatever OnWrite said, so that the checks below see the report's own dialog and
    // messages only.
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
    // The record now also carries the stamped date, which Expected() leaves out.
    CalParams expected = Expected();
    expected.cal_day = 5;
    expected.cal_month = 3;
    expected.cal_year = 2007;
    const QByteArray text = ReadFile(path);
    EXPECT_EQ(text.toStdString(), ReportText(expected));
    // Day comes first: 5 March is written 05/03, not 03/05.
    EXPECT_TRUE(text.contains("05/03/2007"));
    // The viewer must be given the very path that was written, and once only.
    EXPECT_EQ(documents.opened, QStringList({path}));
}

// Neither a declined overwrite nor a failed write may open the viewer, which would otherwise show
// an old or absent report.
TEST_F(MainWindowFiles, ReportAsksBeforeOverwritingAndSaysWhenItCannotWrite) {
    const QString path = Path("old.txt");
    ASSERT_TRUE(WriteFile(path, "keep me"));
    prompter.files = {path};
    prompter.answers = {PromptAnswer::No};
    window->OnReport();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "File already existst\nDo you want to overwrite it?");
    // The question has the same text as in Save but comes with the Warning icon, where Save uses
    // Exclamation.
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Warning);
    EXPECT_EQ(ReadFile(path), QByteArray("keep me"));
    EXPECT_TRUE(documents.opened.isEmpty());

    // Without this the earlier question would still be counted and the size check below would see
    // two messages.
    prompter.Clear();
    const QString bad = Path("missing-folder/r.txt");
    prompter.files = {bad};
    window->OnReport();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith("Cannot open the selected file"));
    EXPECT_TRUE(prompter.messages[0].text.contains(bad));
    EXPECT_TRUE(documents.opened.isEmpty());
}

}  // namespace
