#include <gtest/gtest.h>

#include <vector>

#include "model/form/LabelPlacer.h"

namespace {

// Compares doubles exactly, with no tolerance. That works because the expected boxes come from the
// same BoxAt arithmetic on whole numbers.
bool Same(const PlotRect& a, const PlotRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Spans -1000 to 1000 on both axes, so the bounds never rule out a candidate in the tests that use
// it.
const PlotRect WHOLE = BoxAt(-1000, -1000, 2000, 2000);

}  // namespace

TEST(LabelGeometry, SegmentAgainstABox) {
    const PlotRect box = BoxAt(10, 10, 20, 10);  // x 10..30, y 10..20
    struct Case {
        const char* what;
        PlotPoint a, b;
        bool meets;
    };
    // The boundary belongs to the box, so running along y = 10 meets it. The corner case has
    // overlapping extents but still misses: from (25, 0) to (40, 15) the line is at y = 5 when x
    // reaches 30.
    const Case cases[] = {
        {"straight through", {0, 15}, {40, 15}, true},
        {"vertical through", {20, 0}, {20, 40}, true},
        {"diagonal through", {0, 0}, {40, 30}, true},
        {"ends inside", {20, 15}, {50, 50}, true},
        {"wholly inside", {12, 12}, {14, 14}, true},
        {"touches the edge", {0, 10}, {40, 10}, true},
        {"above it", {0, 9}, {40, 9}, false},
        {"stops short", {0, 15}, {9.5, 15}, false},
        {"passes the corner", {25, 0}, {40, 15}, false},
        {"vertical beside it", {31, 0}, {31, 40}, false},
        {"a point outside", {5, 5}, {5, 5}, false},
        {"a point inside", {15, 15}, {15, 15}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(SegmentMeetsBox(k.a, k.b, box), k.meets);
        EXPECT_EQ(SegmentMeetsBox(k.b, k.a, box), k.meets) << "either direction";
    }
    EXPECT_TRUE(Overlap(box, BoxAt(30, 20, 5, 5))) << "a shared corner counts";
    EXPECT_FALSE(Overlap(box, BoxAt(30.5, 0, 5, 40)));
    // A box lies inside one with identical edges; the first argument is the contained box.
    EXPECT_TRUE(Inside(BoxAt(10, 10, 20, 10), box));
    EXPECT_FALSE(Inside(BoxAt(9, 10, 20, 10), box));
}

TEST(LabelGeometry, CandidatesBesideLinesComeInOrder) {
    // Right of the line, then left, 4 away, rows from 100 up to 80 in steps of 10.
    const std::vector<PlotRect> v = BesideVertical(50, 100, 80, 30, 12, 4, 10);
    // Three rows, 100, 90 and 80, with two sides each. The left box starts at 50 - 4 - 30 = 16, so
    // its right edge keeps the same gap of 4 as the right box.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_TRUE(Same(v[0], BoxAt(54, 100, 30, 12)));
    EXPECT_TRUE(Same(v[1], BoxAt(16, 100, 30, 12)));
    EXPECT_TRUE(Same(v[2], BoxAt(54, 90, 30, 12)));
    EXPECT_TRUE(Same(v[5], BoxAt(16, 80, 30, 12)));
    EXPECT_EQ(BesideVertical(50, 80, 100, 30, 12, 4, 10)[2].top, 90.0) << "downwards too";

    // Above the line, then below, from the right end leftwards.
    const std::vector<PlotRect> h = BesideHorizontal(200, 0, 100, 40, 12, 3, 25);
    ASSERT_EQ(h.size(), 6u);  // box lefts 60, 35, 10
    EXPECT_TRUE(Same(h[0], BoxAt(60, 185, 40, 12)));
    EXPECT_TRUE(Same(h[1], BoxAt(60, 203, 40, 12)));
    EXPECT_TRUE(Same(h[4], BoxAt(10, 185, 40, 12)));
    // A step of 0 would never reach the far end, so it must give no candidates instead of looping.
    EXPECT_TRUE(BesideVertical(0, 0, 10, 5, 5, 1, 0).empty());
    EXPECT_TRUE(BesideHorizontal(0, 0, 10, 5, 5, 1, 0).empty());
}

TEST(LabelPlacer, TakesTheFirstCandidateNothingTouches) {
    const PlotRect first = BoxAt(0, 0, 40, 10);
    const PlotRect second = BoxAt(0, 20, 40, 10);
    const PlotRect third = BoxAt(0, 40, 40, 10);
    const PlotRect fourth = BoxAt(0, 60, 40, 10);
    struct Case {
        const char* what;
        void (*obstacle)(LabelPlacer&);
        const PlotRect* chosen;
    };
    const Case cases[] = {
        {"nothing in the way", [](LabelPlacer&) {}, &first},
        {"a curve through the first",
         [](LabelPlacer& p) {
             p.AddPolyline({{-10, 20}, {20, 5}, {50, 5}});
         },
         &second},
        {"a line within the clearance",
         [](LabelPlacer& p) {
             p.AddLine({0, 11.5}, {40, 11.5});
         },
         &second},
        {"a line just clear",
         [](LabelPlacer& p) {
             p.AddLine({0, 12.5}, {40, 12.5});
         },
         &first},
        {"a point's mark", [](LabelPlacer& p) { p.AddMark(BoxAt(36, 8, 8, 8)); }, &second},
        {"a fixed text nearby", [](LabelPlacer& p) { p.AddText(BoxAt(43, 0, 20, 10)); }, &second},
        {"a fixed text far enough", [](LabelPlacer& p) { p.AddText(BoxAt(45, 0, 20, 10)); }, &first},
        {"first and second covered",
         [](LabelPlacer& p) {
             p.AddLine({20, -5}, {20, 35});
         },
         &third},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LabelPlacer placer(2.0, 4.0);
        k.obstacle(placer);
        const PlotRect chosen = placer.Place({first, second, third, fourth}, WHOLE);
        EXPECT_TRUE(Same(chosen, *k.chosen)) << chosen.left << "," << chosen.top;
        EXPECT_EQ(placer.Hits(chosen), 1) << "the chosen box now stands in the way of later labels";
    }
}

TEST(LabelPlacer, LaterLabelsKeepClearOfEarlierOnes) {
    LabelPlacer placer(2.0, 4.0);
    const std::vector<PlotRect> rows = BesideVertical(100, 0, 60, 50, 12, 4, 6);
    const PlotRect a = placer.Place(rows, WHOLE);
    const PlotRect b = placer.Place(rows, WHOLE);
    const PlotRect c = placer.Place(rows, WHOLE);
    EXPECT_TRUE(Same(a, rows[0]));
    EXPECT_TRUE(Same(b, rows[1])) << "left of the line on the same row";
    for (const PlotRect& earlier : {a, b}) EXPECT_FALSE(Overlap(Inflated(c, 4.0), earlier));
    // Rows lie 6 apart and touching counts as overlap, so row 12 is too near and row 18 is the
    // first that clears the bottom edge at 12 by more than 4.
    EXPECT_GE(c.top, a.bottom + 4.0);
}

TEST(LabelPlacer, StaysWithinItsBoundsAndOtherwiseTouchesTheLeast) {
    const PlotRect bounds = BoxAt(0, 0, 100, 100);
    const PlotRect outside = BoxAt(90, 0, 40, 10);
    const PlotRect crossedTwice = BoxAt(0, 0, 40, 10);
    const PlotRect crossedOnce = BoxAt(0, 50, 40, 10);
    LabelPlacer placer(1.0, 1.0);
    placer.AddLine({10, -20}, {10, 200});
    placer.AddLine({-20, 5}, {200, 5});
    // The outside box also meets just one line and comes first in the list, so only the bounds
    // keep it from winning.
    EXPECT_TRUE(Same(placer.Place({outside, crossedTwice, crossedOnce}, bounds), crossedOnce))
        << "no clear box: the one touching the fewest, never one outside";
    const PlotRect far = BoxAt(500, 500, 10, 10);
    EXPECT_TRUE(Same(placer.Place({far}, bounds), far)) << "nothing fits: still placed";
    EXPECT_TRUE(Same(placer.Place({}, bounds), PlotRect{}));
}
