/*
 * Checks how a calibration record and a live pointer position become a drawable curve. Positions
 * in tenths of a degree turn into travel, counted clockwise from the first point, so a table that
 * passes 0.0 deg still runs on in one piece. Most tests take the factory record or build a table,
 * pass it through ComputeTransferCurve and compare points, axes, switch marks, live marker and
 * table check; small helpers flatten the lists for comparison. The last tests cover the axis ticks
 * alone and the record previewed from a form that is still being edited.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/unit/Angles.h"
#include "model/form/FormPreview.h"
#include "model/unit/LinTable.h"
#include "model/form/TransferCurve.h"
#include "support/SampleRecords.h"

namespace {

// A table of n points with the given positions, readings (0.1 units) and currents (1/128 mA).
CalParams Table(const std::vector<uint16_t>& pos, const std::vector<int16_t>& reading,
                const std::vector<uint16_t>& current) {
    // Starts from the factory record, so the switches and other settings are valid and a test
    // varies the table alone. All three vectors must be equally long: the loop runs over `pos` and
    // indexes the others without a check.
    CalParams p = FactoryRecord();
    p.no_of_points = static_cast<uint8_t>(pos.size());
    // Cleared before filling, so no factory point is left behind the given ones.
    ClearPointsFrom(p, 0);
    for (size_t i = 0; i < pos.size(); ++i) {
        p.point_pos[i] = pos[i];
        p.point_reading[i] = reading[i];
        p.point_current[i] = current[i];
    }
    return p;
}

// Keeps the table's order, not sorted by travel, so a point that turns back shows up as a smaller
// number after a larger one.
std::vector<int> Travels(const TransferCurve& c) {
    std::vector<int> t;
    for (const CurvePoint& p : c.points) t.push_back(p.travel);
    return t;
}

std::vector<std::string> Labels(const std::vector<AxisTick>& ticks) {
    std::vector<std::string> labels;
    for (const AxisTick& t : ticks) labels.push_back(t.label);
    return labels;
}

// Returns a reference into the curve, so the curve must outlive its use. A missing kind fails the
// test but still gives back a blank mark, and the remaining checks can run.
const SwitchMark& Switch(const TransferCurve& c, SwitchKind kind) {
    for (const SwitchMark& m : c.switches)
        if (m.kind == kind) return m;
    // Static because a reference to it is returned; an ordinary local would be gone by then.
    static SwitchMark none;
    ADD_FAILURE() << "no such switch";
    return none;
}

// Currents are in 1/128 mA, so the default 2048 is 16.00 mA. A default-made LivePosition stands
// for no live position at all.
LivePosition Live(uint16_t pos, uint16_t outC = 2048) { return LivePosition{true, pos, outC}; }

}  // namespace

TEST(TransferCurve, RisingFactoryTableRunsThroughZeroDegreesInOnePiece) {
    // 1830 counts / 128 = 14.297 mA, which the label rounds to 14.30.
    const TransferCurve c = ComputeTransferCurve(FactoryRecord(), Live(1000, 1830));
    EXPECT_EQ(c.fsTravel, 2700);
    EXPECT_EQ(c.travelMax, 2700);
    EXPECT_EQ(Travels(c), (std::vector<int>{0, 2700}));
    EXPECT_DOUBLE_EQ(c.points[0].reading, 0.0);
    EXPECT_DOUBLE_EQ(c.points[1].reading, 100.0);
    EXPECT_DOUBLE_EQ(c.points[0].currentMa, 4.0);
    EXPECT_DOUBLE_EQ(c.points[1].currentMa, 20.0);
    EXPECT_DOUBLE_EQ(c.errorCurrentMa, 3.0);
    EXPECT_EQ(c.checkCode, TABLE_OK);
    EXPECT_EQ(c.failSegment, -1);
    EXPECT_TRUE(c.checkMessage.empty());
    EXPECT_EQ(c.label0, "0 % FS 225.0 deg");
    EXPECT_EQ(c.label100, "100 % FS 135.0 deg");
    // The factory record names no gauge units here, and the word "units" takes their place in the
    // labels.
    EXPECT_EQ(c.units, "units");
    // Ticks carry the pointer's angle across the seam at 0.0 deg.
    EXPECT_EQ(Labels(c.travelTicks), (std::vector<std::string>{"225", "270", "315", "0", "45", "90", "135"}));
    // The tick labelled 0 sits at travel 1350, because 360.0 - 225.0 = 135.0 deg; label and value
    // differ everywhere on this axis.
    EXPECT_DOUBLE_EQ(c.travelTicks[3].value, 1350.0);
    EXPECT_EQ(Labels(c.readingTicks).front(), "0.0");
    EXPECT_EQ(Labels(c.readingTicks).back(), "100.0");
    // The current axis must take in the 3.0 mA error current as well as the 4 to 20 mA of the
    // curve.
    EXPECT_LE(c.currentMin, 3.0);
    EXPECT_GE(c.currentMax, 20.0);

    // RE1 NC at 25 % FS, RE2 NO at 75 %, damping switch at 20 %, 5 % hysteresis each.
    const SwitchMark& re1 = Switch(c, SwitchKind::Relay1);
    EXPECT_EQ(re1.label, "RE1 NC");
    EXPECT_TRUE(re1.active);
    EXPECT_TRUE(re1.shown);
    // 25 % of 2700 is 675. The 5 % hysteresis is 135 tenths and lies below the set point, so the
    // band runs from 540 to 675.
    EXPECT_EQ(re1.travel, 675);
    EXPECT_EQ(re1.bandFrom, 540);
    EXPECT_EQ(re1.bandTo, 675);
    EXPECT_DOUBLE_EQ(re1.reading, 25.0);
    EXPECT_EQ(Switch(c, SwitchKind::Relay2).label, "RE2 NO");
    EXPECT_EQ(Switch(c, SwitchKind::Relay2).travel, 2025);
    EXPECT_EQ(Switch(c, SwitchKind::TimeSwitch).label, "Time SW");
    EXPECT_EQ(Switch(c, SwitchKind::TimeSwitch).travel, 540);

    // The pointer at 100.0 deg: 235.0 deg past the 0 % position.
    EXPECT_TRUE(c.live.shown);
    EXPECT_TRUE(c.live.inSpan);
    EXPECT_EQ(c.live.travel, 2350);
    EXPECT_TRUE(c.live.hasReading);
    // 2350 / 2700 of 100.0 is 87.04; the reading comes in steps of 0.1, hence exactly 87.0.
    EXPECT_DOUBLE_EQ(c.live.reading, 87.0);
    EXPECT_TRUE(c.live.hasCurrent);
    EXPECT_NEAR(c.live.currentMa, 14.297, 0.001);
    EXPECT_EQ(c.live.label, "100.0 deg   87.0 units   14.30 mA");
}

// Travel still grows from the first point while the reading falls, and the axis limits stay in
// ascending order. 333.0 deg is 108.0 deg past the start, 40 % of the span, so the reading is
// 100.0 - 40.0 = 60.0.
TEST(TransferCurve, FallingTableKeepsItsDirection) {
    CalParams p = FactoryRecord();
    p.point_reading[0] = 1000;
    p.point_reading[1] = 0;
    SetText(p.units, "bar");
    const TransferCurve c = ComputeTransferCurve(p, Live(3330));
    EXPECT_EQ(c.checkCode, TABLE_OK);
    EXPECT_DOUBLE_EQ(c.points[0].reading, 100.0);
    EXPECT_DOUBLE_EQ(c.points[1].reading, 0.0);
    EXPECT_DOUBLE_EQ(c.readingMin, 0.0);
    EXPECT_DOUBLE_EQ(c.readingMax, 100.0);
    EXPECT_EQ(c.live.travel, 1080);
    EXPECT_DOUBLE_EQ(c.live.reading, 60.0);
    EXPECT_EQ(c.live.label, "333.0 deg   60.0 bar   16.00 mA");
    // The factory set points are positions: on a falling table they read from the top.
    EXPECT_DOUBLE_EQ(Switch(c, SwitchKind::Relay1).reading, 75.0);
}

TEST(TransferCurve, MultiPointTableAcrossTheSeam) {
    // 225.0, 300.0, 5.0, 135.0 deg: through 0.0 deg between the second and third point.
    const CalParams p = Table({2250, 3000, 50, 1350}, {0, 300, 700, 1000}, {512, 1000, 2000, 2560});
    const TransferCurve c = ComputeTransferCurve(p, Live(100));
    EXPECT_EQ(c.checkCode, TABLE_OK);
    // Past the seam a full circle is added: 50 + 3600 - 2250 = 1400, and 1350 + 3600 - 2250 =
    // 2700.
    EXPECT_EQ(Travels(c), (std::vector<int>{0, 750, 1400, 2700}));
    EXPECT_EQ(c.fsTravel, 2700);
    EXPECT_DOUBLE_EQ(c.points[2].currentMa, 2000 / 128.0);
    // 10.0 deg lies between 5.0 and 135.0 deg: travel 1450, reading 70.0 + 5/130 of 30.0.
    EXPECT_EQ(c.live.travel, 1450);
    EXPECT_TRUE(c.live.hasReading);
    // 70.0 + 30.0 * 5 / 130 = 71.15, rounded to the unit's step of 0.1.
    EXPECT_DOUBLE_EQ(c.live.reading, 71.2);
}

TEST(TransferCurve, LiveMarkerOutsideTheSpanSitsAtTheNearerEnd) {
    struct Case {
        uint16_t pos;
        int travel;
    };
    // The gap runs from 135.0 to 225.0 deg. 170.0 is 35.0 deg past the end but 55.0 short of the
    // start, so it goes to 2700; 200.0 is nearer the start and goes to 0.
    const Case cases[] = {{1700, 2700}, {2000, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pos);
        const TransferCurve c = ComputeTransferCurve(FactoryRecord(), Live(k.pos));
        EXPECT_TRUE(c.live.shown);
        EXPECT_FALSE(c.live.inSpan);
        EXPECT_EQ(c.live.travel, k.travel);
        EXPECT_FALSE(c.live.hasReading);
        EXPECT_NE(c.live.label.find("(outside the span)"), std::string::npos) << c.live.label;
    }
    EXPECT_FALSE(ComputeTransferCurve(FactoryRecord(), LivePosition{}).live.shown);
    // 0xFFFF is the missing value for position and current alike. Without a position there is no
    // marker; without a current, below, the marker and its reading stay and only the current is
    // replaced by "Err Cal".
    EXPECT_FALSE(ComputeTransferCurve(FactoryRecord(), Live(0xFFFF)).live.shown);
    const TransferCurve errCal = ComputeTransferCurve(FactoryRecord(), Live(2250, 0xFFFF));
    EXPECT_FALSE(errCal.live.hasCurrent);
    EXPECT_EQ(errCal.live.label, "225.0 deg   0.0 units   Err Cal");
}

TEST(TransferCurve, FailingTableNamesItsSegment) {
    struct Case {
        const char* what;
        std::vector<uint16_t> pos;
        std::vector<int16_t> reading;
        std::vector<uint16_t> current;
        int code;
        int segment;
    };
    // These rise evenly, so in the cases that use both only the positions can be at fault.
    const std::vector<int16_t> r3 = {0, 500, 1000};
    const std::vector<uint16_t> c3 = {512, 1536, 2560};
    // A segment is numbered by its first point: with 10.0, 20.0, 15.0 deg the fault lies between
    // points 1 and 2, so segment 1. One drop in position is allowed, as the pass through 0.0 deg;
    // a second one, or a drop that does not get below the start, is an error.
    const Case cases[] = {
        {"equal positions", {100, 100}, {0, 1000}, {512, 2560}, TABLE_POS_EQUAL, 0},
        {"two descents", {3000, 100, 50}, r3, c3, TABLE_POS_TWO_DESCENTS, 1},
        {"past the start", {100, 200, 150}, r3, c3, TABLE_POS_PAST_START, 1},
        {"over 180.0 deg", {1600, 1700, 1900}, r3, c3, TABLE_FS_CROSSES_180, 1},
        {"equal readings",
         {2250, 3000, 500, 1350},
         {0, 500, 500, 1000},
         {512, 1000, 2000, 2560},
         TABLE_READING_TREND,
         1},
        {"reading turns back",
         {2250, 3000, 500, 1350},
         {0, 600, 400, 1000},
         {512, 1000, 2000, 2560},
         TABLE_READING_TREND,
         1},
        {"current missing", {2250, 0, 1350}, r3, {512, 0, 2560}, TABLE_OUTPUT_MISSING, 0},
        {"current turns back", {2250, 0, 1350}, r3, {512, 2560, 1024}, TABLE_OUTPUT_TREND, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const CalParams p = Table(k.pos, k.reading, k.current);
        const TransferCurve c = ComputeTransferCurve(p, LivePosition{});
        EXPECT_EQ(c.checkCode, k.code);
        EXPECT_EQ(c.failSegment, k.segment);
        // Tells on which curve the bad segment is marked: the current for the two output codes,
        // otherwise the reading.
        EXPECT_EQ(c.failOnCurrent, k.code == TABLE_OUTPUT_MISSING || k.code == TABLE_OUTPUT_TREND);
        EXPECT_FALSE(c.checkMessage.empty());
        EXPECT_EQ(c.checkMessage.find('\n'), std::string::npos);
        // Every point is still drawn, wherever it lies.
        EXPECT_EQ(c.points.size(), k.pos.size());
    }
}

TEST(TransferCurve, BrokenTableWidensTheAxisToItsPoints) {
    // 10.0, 20.0, 15.0 deg: the last point comes back; the axis reaches the furthest one.
    const CalParams p = Table({100, 200, 150}, {0, 500, 1000}, {512, 1536, 2560});
    const TransferCurve c = ComputeTransferCurve(p, LivePosition{});
    // Full scale is the travel of the last point, 15.0 - 10.0 = 5.0 deg, even though the middle
    // point lies at 10.0 deg.
    EXPECT_EQ(c.fsTravel, 50);
    EXPECT_EQ(c.travelMax, 100);
    EXPECT_EQ(Travels(c), (std::vector<int>{0, 100, 50}));

    // Past the 100 % position of a table that turns back, the interpolation
    // still finds a segment; the marker shows no reading there.
    const CalParams back = Table({2250, 3000, 2900, 1350}, {0, 300, 700, 1000}, {512, 1000, 2000, 2560});
    // Guards the case itself: if the interpolation gave no reading here, the checks below would
    // pass without proving that the span decides. 170.0 deg is travel 3050, past the full scale of
    // 2700.
    ASSERT_NE(PosToReading(back, 1700), NO_READING);
    const TransferCurve b = ComputeTransferCurve(back, Live(1700));
    EXPECT_FALSE(b.live.inSpan);
    EXPECT_FALSE(b.live.hasReading);
    // The earlier segment is the one reported: 300.0 to 290.0 deg already fails, before the second
    // drop to 135.0 deg counts.
    EXPECT_EQ(b.checkCode, TABLE_POS_PAST_START);
    EXPECT_EQ(b.failSegment, 1);
}

TEST(TransferCurve, RecordFromAUnitWithoutATable) {
    // A blank unit: every byte 0xFF. Nothing to place, nothing to crash on.
    CalParams p;
    std::memset(&p, 0xFF, sizeof p);
    const TransferCurve c = ComputeTransferCurve(p, Live(100));
    // The point count is 0xFF as well, yet the curve stops at 20 points.
    EXPECT_EQ(c.points.size(), 20u);
    for (const CurvePoint& point : c.points) EXPECT_FALSE(point.valid);
    // The live position itself is good, but there is no valid 0 % position to measure its travel
    // from.
    EXPECT_FALSE(c.live.shown);
    EXPECT_NE(c.checkCode, TABLE_OK);
    for (const SwitchMark& m : c.switches) EXPECT_FALSE(m.shown);
    EXPECT_TRUE(c.travelTicks.empty());
    // Even with no valid point both axes keep a width above zero, so scaling to them does not
    // divide by zero.
    EXPECT_GT(c.readingMax, c.readingMin);
    EXPECT_GT(c.currentMax, c.currentMin);
}

TEST(TransferCurve, RelayOffAndSetPointOffTheCurve) {
    CalParams p = FactoryRecord();
    // Type 255 switches the relay off. Its set point still lies on the curve, so the mark is shown
    // but not active.
    p.switch_0_type = 255;
    p.switch_1_pos = 1800;  // outside the span: no reading there
    const TransferCurve c = ComputeTransferCurve(p, LivePosition{});
    EXPECT_EQ(Switch(c, SwitchKind::Relay1).label, "RE1 OFF");
    EXPECT_FALSE(Switch(c, SwitchKind::Relay1).active);
    EXPECT_TRUE(Switch(c, SwitchKind::Relay1).shown);
    EXPECT_FALSE(Switch(c, SwitchKind::Relay2).shown);
}

TEST(TransferCurveTicks, RoundStepsCoverTheRange) {
    struct Case {
        double low, high;
        std::vector<std::string> labels;
    };
    // At most 8 ticks, with the ends rounded outwards to whole steps. For 3.0 to 20.0 a step of 2
    // would need ten ticks, from 2 to 20, so the step is 5 and the axis starts at 0. A range
    // without width is opened by 1.0 on each side.
    const Case cases[] = {
        {0.0, 100.0, {"0.0", "20.0", "40.0", "60.0", "80.0", "100.0"}},
        {-20.0, 120.0, {"-20.0", "0.0", "20.0", "40.0", "60.0", "80.0", "100.0", "120.0"}},
        {3.0, 20.0, {"0.0", "5.0", "10.0", "15.0", "20.0"}},
        {5.0, 5.0, {"4.0", "4.5", "5.0", "5.5", "6.0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.low);
        const std::vector<AxisTick> ticks = NiceTicks(k.low, k.high, 8, 1);
        EXPECT_EQ(Labels(ticks), k.labels);
        EXPECT_LE(ticks.size(), 8u);
    }
    // Travel ticks in whole degrees on angles that divide the circle.
    EXPECT_EQ(Labels(TravelTicks(1805, 100, 9)), (std::vector<std::string>{"182", "184", "186", "188", "190"}));
    // Travel ticks stay inside the span instead: from 350.0 deg over 30.0 deg, steps of 5 give
    // seven ticks, with the angle starting again at 0 past the seam.
    EXPECT_EQ(Labels(TravelTicks(3500, 300, 9)), (std::vector<std::string>{"350", "355", "0", "5", "10", "15", "20"}));
}

TEST(TransferCurvePreview, FollowsTheFormBeforeAnythingIsWritten) {
    FormModel form;
    // The fields must be set up before the record is written into them.
    SetupFormFields(form);
    CalParams working = FactoryRecord();
    ParamsIntoForm(form, working);
    // The technician types a set point and the upper reading, still in the field.
    form.Field(ID_RE1_SET).SetText("50");
    form.Field(ID_GAUGE100).SetText("5000");  // above the field's limit: leaving it clamps to 1000.0
    // Works out the record the form would give, with the clamping that leaving a field brings, and
    // returns it apart from `working`.
    const CalParams preview = PreviewRecord(form, working);
    EXPECT_EQ(preview.point_reading[1], 10000);
    const TransferCurve c = ComputeTransferCurve(preview, LivePosition{});
    // 50 % of the 2700 travel; the changed upper reading does not move it, since set points are
    // positions.
    EXPECT_EQ(Switch(c, SwitchKind::Relay1).travel, 1350);
    // The text keeps the typed 5000, not the clamped 1000.0, so a preview does not disturb someone
    // still typing.
    EXPECT_DOUBLE_EQ(c.points[1].reading, 1000.0);
    // Neither the form nor the working record changed.
    EXPECT_EQ(form.Field(ID_GAUGE100).Text(), "5000");
    EXPECT_EQ(working.point_reading[1], 1000);
}
