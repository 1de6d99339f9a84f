// The font of the Debug log and the line monitor lines its columns up whatever
// the system's fixed font is. CTest runs these, with the Debug log's and the
// line monitor's own tests, once with the system's fonts as they are and once
// under each fontconfig configuration of tests/fonts (Noto Sans Mono hidden;
// "monospace" mapped to a proportional family), named in VORNEL_FONT_CASE.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <string>

#include "support/EvenColumns.h"
#include "ui/ColumnFont.h"

namespace {

TEST(ColumnFont, EveryCharacterShownTakesOneWidthAtTheViewsSizes) {
    for (int points : {9, 10}) {
        const QFont font = ColumnFont(points);
        EXPECT_EQ(font.pointSize(), points);
        EXPECT_EQ(UnevenCharacters(font, ColumnCharacters()).toStdString(), "") << points;
    }
    EXPECT_EQ(ColumnCharacters().size(), 95);
}

TEST(ColumnFont, TheSystemsFixedFontIsKeptWhenItsColumnsLineUp) {
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    system.setPointSize(10);
    const QFont chosen = ColumnFont(10);
    if (EvenAdvance(system, ColumnCharacters()))
        EXPECT_EQ(QFontInfo(chosen).family(), QFontInfo(system).family());
    else
        EXPECT_NE(QFontInfo(chosen).family(), QFontInfo(system).family());
}

// What the configuration of this run makes of the system, so that each run
// tries the case it is named for.
TEST(ColumnFont, TheFontCaseOfThisRunHolds) {
    const std::string fontCase = qEnvironmentVariable("VORNEL_FONT_CASE").toStdString();
    if (fontCase.empty()) GTEST_SKIP() << "the system's fonts as they are";
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    system.setPointSize(10);
    if (fontCase == "without-noto-mono") {
        EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("Noto Sans Mono")));
        EXPECT_NE(QFontInfo(system).family(), QStringLiteral("Noto Sans Mono"));
    } else if (fontCase == "proportional-monospace") {
        // The system's fixed font does not line up: the helper has to look further.
        EXPECT_FALSE(EvenAdvance(system, ColumnCharacters())) << QFontInfo(system).family().toStdString();
    } else {
        ADD_FAILURE() << "unknown VORNEL_FONT_CASE " << fontCase;
    }
}

}  // namespace
