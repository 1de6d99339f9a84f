// The Qt side of the prompts: the file filters in Qt's form.

#include <gtest/gtest.h>

#include <sstream>

#include "ui/QtPrompter.h"
#include "ui/UnattendedPrompter.h"

namespace {

// Each pair of description and pattern gives one Qt filter. The pattern replaces what the
// description shows in its parentheses, "*.*" turns into "*", and a semicolon between patterns
// turns into a space.
TEST(QtFilterList, PipeFiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtFilterList("Calibration files (*.cal)|*.cal|All files (*.*)|*.*||"),
              QStringList({"Calibration files (*.cal)", "All files (*)"}));
    EXPECT_EQ(QtFilterList("Calibration report files (*.txt)|*.txt|All files (*.*)|*.*||"),
              QStringList({"Calibration report files (*.txt)", "All files (*)"}));
    // The pattern of the pair is what counts, whatever the description shows.
    EXPECT_EQ(QtFilterList("Texts|*.txt;*.log||"), QStringList({"Texts (*.txt *.log)"}));
    // One closing pipe is enough to end the list, while a description without a pattern gives no
    // filter at all.
    EXPECT_EQ(QtFilterList("Odd (*.x)|*.cal|"), QStringList({"Odd (*.cal)"}));
    EXPECT_TRUE(QtFilterList("").isEmpty());
    EXPECT_TRUE(QtFilterList("no pattern||").isEmpty());
}

// The answer is the default button passed in, whatever the set of buttons, so nothing waits for a
// user. A line break inside a message continues on a line indented by four spaces, which keeps
// each prompt recognizable by its prefix.
TEST(UnattendedPrompter, WritesEachMessageAndAnswersWithTheDefaultButton) {
    std::ostringstream out;
    UnattendedPrompter prompter(out, "vornel-cal");
    EXPECT_EQ(prompter.Message(nullptr, "Vornel Calibration", "The setting could not be saved to\nvornel.ini",
                               PromptIcon::Error, PromptButtons::Ok, PromptAnswer::Ok),
              PromptAnswer::Ok);
    EXPECT_EQ(prompter.Message(nullptr, "Vornel Calibration", "Do you want to erase Lin.Table?", PromptIcon::Error,
                               PromptButtons::YesNoCancel, PromptAnswer::No),
              PromptAnswer::No);
    EXPECT_EQ(prompter.Message(nullptr, "Vornel Calibration", "Overwrite?", PromptIcon::Warning,
                               PromptButtons::YesNo, PromptAnswer::Yes),
              PromptAnswer::Yes);
    EXPECT_EQ(out.str(),
              "vornel-cal: Vornel Calibration: The setting could not be saved to\n    vornel.ini\n"
              "vornel-cal: Vornel Calibration: Do you want to erase Lin.Table?\n"
              "vornel-cal: Vornel Calibration: Overwrite?\n");
    // Errors are counted by icon: two of the three prompts carry Error, the overwrite question
    // only Warning.
    EXPECT_EQ(prompter.ErrorCount(), 2);
    // With nobody to choose a file, both dialogs return no value.
    EXPECT_FALSE(prompter.SaveFile(nullptr, FileDialogRequest{}).has_value());
    EXPECT_FALSE(prompter.OpenFile(nullptr, FileDialogRequest{}).has_value());
}

}  // namespace
