// A window opened from another stands beside it, not over it, and on the
// screen: the sides tried in turn, slid along the owner's side to fit.
#include <gtest/gtest.h>

#include <QRect>
#include <cctype>
#include <ostream>
#include <string>

#include "ui/WindowPlacement.h"

namespace {

struct Placement {
    const char* name;
    QRect owner;
    QPoint expected;
    bool besideOwner;  // the screen has room for the window off the owner
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

const QRect SCREEN(0, 0, 1920, 1040);
const QSize CURVE(720, 460);

class PlaceBesideCases : public ::testing::TestWithParam<Placement> {};

TEST_P(PlaceBesideCases, BesideTheOwnerAndOnTheScreen) {
    const Placement& p = GetParam();
    const QRect placed(PlaceBeside(p.owner, CURVE, SCREEN), CURVE);
    EXPECT_EQ(placed.topLeft(), p.expected);
    EXPECT_TRUE(SCREEN.contains(placed));
    EXPECT_EQ(placed.intersects(p.owner), !p.besideOwner);
}

const Placement PLACEMENTS[] = {
    {"to the right", QRect(100, 100, 620, 420), QPoint(728, 100), true},
    {"to the left at the screen's right edge", QRect(1200, 100, 620, 420), QPoint(472, 100), true},
    {"to the right, slid up from the bottom", QRect(100, 800, 620, 240), QPoint(728, 580), true},
    {"below a window as wide as the screen", QRect(0, 0, 1920, 400), QPoint(0, 408), true},
    {"above a wide window at the bottom", QRect(0, 600, 1920, 440), QPoint(0, 132), true},
    // No room anywhere: on the screen, over as little of the owner as there is.
    {"over a window that fills the screen", QRect(0, 0, 1920, 1040), QPoint(1200, 0), false},
};

INSTANTIATE_TEST_SUITE_P(Sides, PlaceBesideCases, ::testing::ValuesIn(PLACEMENTS),
                         [](const ::testing::TestParamInfo<Placement>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
