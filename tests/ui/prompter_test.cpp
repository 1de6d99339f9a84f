// The Qt side of the prompts: the file filters in Qt's form.

#include <gtest/gtest.h>

#include "ui/QtPrompter.h"

namespace {

TEST(QtFilterList, PipeFiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtFilterList("Calibration files (*.cal)|*.cal|All files (*.*)|*.*||"),
              QStringList({"Calibration files (*.cal)", "All files (*)"}));
    EXPECT_EQ(QtFilterList("Calibration report files (*.txt)|*.txt|All files (*.*)|*.*||"),
              QStringList({"Calibration report files (*.txt)", "All files (*)"}));
    // The pattern of the pair is what counts, whatever the description shows.
    EXPECT_EQ(QtFilterList("Texts|*.txt;*.log||"), QStringList({"Texts (*.txt *.log)"}));
    EXPECT_EQ(QtFilterList("Odd (*.x)|*.cal|"), QStringList({"Odd (*.cal)"}));
    EXPECT_TRUE(QtFilterList("").isEmpty());
    EXPECT_TRUE(QtFilterList("no pattern||").isEmpty());
}

}  // namespace
