// The Qt side of the prompts: the file filters in Qt's form.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <sstream>

#include "ui/QtPrompter.h"
#include "ui/UnattendedPrompter.h"

namespace {

// The pipe form alternates description and pattern and ends with a double pipe. Each pair becomes
// one Qt filter, and "*.*" becomes "*", which in Qt also matches names without a dot.
TEST(QtFilterList, PipeFiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtFilterList("Calibration files (*.cal)|*.cal|All files (*.*)|*.*||"),
              QStringList({"Calibration files (*.cal)", "All files (*)"}));
    EXPECT_EQ(QtFilterList("Calibration report files (*.txt)|*.txt|All files (*.*)|*.*||"),
              QStringList({"Calibration report files (*.txt)", "All files (*)"}));
    // The pattern of the pair is what counts, whatever the description shows.
    EXPECT_EQ(QtFilterList("Texts|*.txt;*.log||"), QStringList({"Texts (*.txt *.log)"}));
    // The pattern replaces the one in the description, *.x giving way to *.cal, and a single
    // closing pipe is enough.
    EXPECT_EQ(QtFilterList("Odd (*.x)|*.cal|"), QStringList({"Odd (*.cal)"}));
    EXPECT_TRUE(QtFilterList("").isEmpty());
    // A description without a pattern yields no filter at all.
    EXPECT_TRUE(QtFilterList("no pattern||").isEmpty());
}

// Nobody is there to answer, so each message is written to the stream and the default button
// passed in comes back as the answer. File dialogs return no value, which callers see as
// cancelled.
TEST(UnattendedPrompter, WritesEachMessageAndAnswersWithTheDefaultButton) {
    std::ostringstream out;
    UnattendedPrompter prompter(out, "vornel-cal");
    EXPECT_EQ(prompter.Message(nullptr, "Vornel Calibration", "The setting could not be saved to\nvornel.ini",
                               PromptIcon::Error, PromptButtons::Ok, PromptAnswer::Ok),
              PromptAnswer::Ok);
    EXPECT_EQ(prompter.Message(nullptr, "Vornel Calibration", "Do you want to erase Lin.Table?", PromptIcon::Error,
                               PromptButtons::YesNoCancel, PromptAnswer::No),
              PromptAnswer::No);
    EXPECT_EQ(prompter.Message(nullptr, "Vornel Calibration", "Overwrite?", PromptIcon::Warning, PromptButtons::YesNo,
                               PromptAnswer::Yes),
              PromptAnswer::Yes);
    // A line break inside a message continues on an indented line, so only the start of a message
    // carries the program name.
    EXPECT_EQ(out.str(),
              "vornel-cal: Vornel Calibration: The setting could not be saved to\n    vornel.ini\n"
              "vornel-cal: Vornel Calibration: Do you want to erase Lin.Table?\n"
              "vornel-cal: Vornel Calibration: Overwrite?\n");
    // The icon decides what counts as an error, not the buttons: the two Error messages count, the
    // Warning does not.
    EXPECT_EQ(prompter.ErrorCount(), 2);
    EXPECT_FALSE(prompter.SaveFile(nullptr, FileDialogRequest{}).has_value());
    EXPECT_FALSE(prompter.OpenFile(nullptr, FileDialogRequest{}).has_value());
}

// The note naming the default button goes with the Question icon alone; the rows with Error and
// Warning expect an empty one, even where the buttons and default are the same.
TEST(QtPrompter, AQuestionGetsTheQuestionIconAndNamesWhatEnterAnswers) {
    struct Case {
        PromptIcon icon;
        PromptButtons buttons;
        PromptAnswer defaultButton;
        QMessageBox::Icon boxIcon;
        QMessageBox::StandardButton boxDefault;
        const char* note;
    } cases[] = {
        {PromptIcon::Question, PromptButtons::YesNoCancel, PromptAnswer::No, QMessageBox::Question, QMessageBox::No,
         "Enter answers No."},
        {PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes, QMessageBox::Question, QMessageBox::Yes,
         "Enter answers Yes."},
        // Every other box stays as it was: no note.
        {PromptIcon::Error, PromptButtons::YesNoCancel, PromptAnswer::No, QMessageBox::Critical, QMessageBox::No, ""},
        {PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::Yes, QMessageBox::Warning, QMessageBox::Yes, ""},
        {PromptIcon::Error, PromptButtons::Ok, PromptAnswer::Ok, QMessageBox::Critical, QMessageBox::Ok, ""},
    };
    for (const Case& c : cases) {
        // Builds the box without showing it, so its contents can be checked with no user to close
        // it.
        const auto box = MakeMessageBox(nullptr, "Linearization table", "Do you want to create a new Lin.Table?",
                                        c.icon, c.buttons, c.defaultButton);
        EXPECT_EQ(box->icon(), c.boxIcon) << c.note;
        // Stops here if no default is set, because two null pointers would pass the comparison
        // that follows.
        ASSERT_NE(box->defaultButton(), nullptr) << c.note;
        EXPECT_EQ(box->defaultButton(), box->button(c.boxDefault)) << c.note;
        // The note is kept apart from the question, whose own text must stay unchanged.
        EXPECT_EQ(box->informativeText(), c.note);
        EXPECT_EQ(box->text(), "Do you want to create a new Lin.Table?");
        EXPECT_EQ(box->windowTitle(), "Linearization table");
    }
}

// For the Question icon the log also gets the line a user would see in the box, so a reader can
// tell which answer was taken.
TEST(UnattendedPrompter, AQuestionSaysWhatItWasAnswered) {
    std::ostringstream out;
    UnattendedPrompter prompter(out, "vornel-cal");
    EXPECT_EQ(prompter.Message(nullptr, "Linearization table", "Do you want to create a new Lin.Table?",
                               PromptIcon::Question, PromptButtons::YesNoCancel, PromptAnswer::No),
              PromptAnswer::No);
    EXPECT_EQ(out.str(),
              "vornel-cal: Linearization table: Do you want to create a new Lin.Table?\n"
              "    Enter answers No.\n");
    // A question is not an error, so the count stays at zero even though it was answered
    // unattended.
    EXPECT_EQ(prompter.ErrorCount(), 0);
}

}  // namespace
