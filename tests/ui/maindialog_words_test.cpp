// Every command of the main window ends with its own line in the bar: none
// keeps the word of an earlier one. Each case starts with the bar showing a
// write's verdict, as after a Write, and runs one command against the
// simulated unit.
#include <QAbstractButton>
#include <QProgressBar>
#include <QRadioButton>
#include <functional>

#include "files/CalFile.h"
#include "support/MainDialogFixture.h"
#include "ui/ZeroDialog.h"

namespace {

struct WordCase {
    const char* name;
    std::function<void()> command;
    QString expected;
};

class MainDialogWords : public MainDialogFixture {
protected:
    void SetUp() override {
        // The zero dialog shifts the present position to 225.0 deg.
        options.runDialog = [](QDialog& dialog) {
            auto* zero = qobject_cast<ZeroDialog*>(&dialog);
            if (zero == nullptr) return int(QDialog::Rejected);
            zero->findChild<QRadioButton*>(QString::number(1032))->setChecked(true);
            zero->accept();
            return zero->result();
        };
        unit.LoadFactoryDefaults();
        unit.SetZeroOffset(100);
        unit.SetToolPosition(1000);
        OpenOnline();
        Click(ID_READ);
        ASSERT_TRUE(TickUntilIdle());
        Click(ID_WRITE);
        ASSERT_TRUE(TickUntilIdle());
        ASSERT_EQ(window->ResultText(), "Written and verified");
        prompter.Clear();
    }

    void Click(int id) { qobject_cast<QAbstractButton*>(window->Control(id))->click(); }
    void ClickAndRun(int id) {
        Click(id);
        ASSERT_TRUE(TickUntilIdle());
    }
    QString Bar() const { return qobject_cast<QProgressBar*>(window->Control(ID_PROGRESS))->text(); }
};

TEST_F(MainDialogWords, EachCommandEndsWithItsOwnLine) {
    const QString calFile = Path("PG-160.cal");
    const WordCase cases[] = {
        {"read", [&] { ClickAndRun(ID_READ); }, "Read: 14 pages"},
        {"factory reset",
         [&] {
             prompter.answers = {PromptAnswer::Yes};
             ClickAndRun(ID_FACTORY_RESET);
         },
         "Written and verified"},
        {"zero", [&] { ClickAndRun(ID_ZERO); }, "Zero shifted: offset 135.0 deg (was 10.0 deg)"},
        {"save",
         [&] {
             prompter.files = {calFile};
             window->OnSave();
         },
         "Saved PG-160.cal"},
        {"load",
         [&] {
             prompter.files = {calFile};
             window->OnLoad();
         },
         "Loaded PG-160.cal"},
        {"load of a missing file",
         [&] {
             prompter.files = {Path("nothere.cal")};
             window->OnLoad();
         },
         ""},
        {"report",
         [&] {
             prompter.files = {Path("PG-160.txt")};
             window->OnReport();
         },
         "Report written: PG-160.txt"},
        {"report without a viewer",
         [&] {
             documents.viewerFound = false;
             prompter.files = {Path("PG-160.txt")};
             window->OnReport();
         },
         "Report written: PG-160.txt; no viewer found to open it"},
        {"record",
         [&] {
             prompter.files = {Path("PG-160-record.pdf")};
             window->OnRecord();
         },
         "Record written: PG-160-record.pdf"},
        {"record without a viewer",
         [&] {
             documents.viewerFound = false;
             prompter.files = {Path("PG-160-record.pdf")};
             window->OnRecord();
         },
         "Record written: PG-160-record.pdf; no viewer found to open it"},
    };
    // The file Load takes, written before any case runs.
    CalParams params;
    SetFactoryDefaults(params);
    ASSERT_EQ(SaveCalFile(calFile.toStdString(), params, nullptr), CalFileResult::Ok);
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        window->OnTimer();  // the case's command starts from a polling window
        c.command();
        EXPECT_EQ(window->ResultText().toStdString(), c.expected.toStdString());
        EXPECT_EQ(Bar().toStdString(), c.expected.toStdString());
        // Back to a fresh verdict for the next case.
        documents.viewerFound = true;
        Click(ID_WRITE);
        ASSERT_TRUE(TickUntilIdle());
        ASSERT_EQ(window->ResultText(), "Written and verified");
    }
    EXPECT_EQ(unit.ZeroOffset(), 1350);
}

}  // namespace
