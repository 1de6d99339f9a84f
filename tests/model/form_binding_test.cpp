/*
 * Checks the conversion between a calibration record and the texts of an edit form, in both
 * directions. A test usually loads the record into the form, types into fields or changes the
 * choices, saves back and compares the record's integer counts. Positions and readings are stored
 * in tenths, times in hundredths and currents at 128 counts per mA, while set points and
 * hysteresis are shown as percentages. Because those percentages are rounded, a field left as
 * loaded must give back its original count instead of being converted. Records with missing
 * positions, zero spans or odd point counts must load and save without inventing values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/unit/Angles.h"
#include "model/form/FormBinding.h"
#include "model/form/FormPreview.h"

namespace {

// Each test starts with a factory record in params and a form that has its fields but no values.
// Nothing is shown until Load(), and Save() writes into the same params that Load() reads, so a
// test that needs the old record must copy it first.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetupFormFields(form);
        SetFactoryDefaults(params);
    }

    std::string Text(int id) const { return form.Field(id).Text(); }
    // Typing includes leaving the field, which is when its text is checked against the limits.
    // Fields computed from this one do not follow by themselves; the Update functions or a new
    // Load() refresh them.
    void Type(int id, const std::string& text) {
        form.Field(id).SetText(text);
        form.Field(id).FocusLost();
    }
    void Load() { ParamsIntoForm(form, params); }
    void Save() { FormIntoParams(form, params); }

    FormModel form;
    CalParams params{};
};

TEST_F(FormTest, FieldsCarryTheirLimitsAndDecimals) {
    struct Case {
        int id;
        double minimum, maximum;
        uint8_t decimals;
    };
    // The limits are in the units shown, not in counts: 359.9 is the last tenth of a degree before
    // the circle closes.
    const Case cases[] = {{ID_POS0, 0.0, 359.9, 1},       {ID_GAUGE100, -1000.0, 1000.0, 1},
                          {ID_IOUT0, 4.0, 20.0, 2},       {ID_IOUT_ERR, 2.0, 4.0, 2},
                          {ID_TIME0, 0.01, 20.0, 2},      {ID_TIME_SW, 0.0, 100.0, 1},
                          {ID_TIME_SW_HYS, 0.0, 25.0, 1}, {ID_RE2_UNITS, -1000.0, 1000.0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(form.Field(c.id).Minimum(), c.minimum) << c.id;
        EXPECT_EQ(form.Field(c.id).Maximum(), c.maximum) << c.id;
        EXPECT_EQ(form.Field(c.id).Decimals(), c.decimals) << c.id;
    }
    for (const NumericFieldRule& def : FORM_FIELD_RULES) EXPECT_TRUE(form.HasField(def.id)) << def.id;
    // The serial number is a text kept in Choices(), so it has no numeric field.
    EXPECT_FALSE(form.HasField(ID_SERIAL_NO));
    EXPECT_NE(&form.Field(ID_POS0), &form.Field(ID_POS100));
}

TEST_F(FormTest, FactoryRecordLoads) {
    Load();
    struct Case {
        int id;
        const char* text;
    };
    // The percentages come from positions in the record: the travel runs from 225.0 up through 0
    // to 135.0 deg, 270 deg in all, so a set point stored as 292.5 deg lies 67.5 deg along and
    // shows as 25.0 %.
    const Case cases[] = {
        {ID_POS0, "225.0"},      {ID_GAUGE0, "0.0"},     {ID_POS100, "135.0"},   {ID_GAUGE100, "100.0"},
        {ID_FS_POS, "270.0"},    {ID_FS_GAUGE, "100.0"}, {ID_IOUT0, "4.00"},     {ID_IOUT100, "20.00"},
        {ID_IOUT_ERR, "3.00"},   {ID_TIME0, "0.10"},     {ID_TIME_SW, "20.0"},   {ID_TIME_SW_UNITS, "20.0"},
        {ID_TIME_SW_HYS, "5.0"}, {ID_TIME1, "0.10"},     {ID_RE1_SET, "25.0"},   {ID_RE1_UNITS, "25.0"},
        {ID_RE1_HYS, "5.0"},     {ID_RE2_SET, "75.0"},   {ID_RE2_UNITS, "75.0"}, {ID_RE2_HYS, "5.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.id), c.text) << c.id;
    EXPECT_EQ(form.Choices().re1Type, RELAY_NC);
    EXPECT_EQ(form.Choices().re2Type, RELAY_NO);
    EXPECT_EQ(form.Choices().serialNo, "");
    EXPECT_EQ(form.Choices().type, "");
    EXPECT_EQ(form.Choices().units, "");
    EXPECT_EQ(form.Choices().lastCal, "");
    // The record's unit text is empty and stays so in Choices().units; only the label beside the
    // fields falls back to "units".
    EXPECT_EQ(form.Choices().unitLabel, "units");
    EXPECT_FALSE(form.Choices().linCorrection);
    EXPECT_FALSE(form.Enabled(ID_LIN_TABLE));
    for (int id : {ID_SET0, ID_SET100, ID_POS0, ID_POS100, ID_GAUGE0, ID_GAUGE100, ID_IOUT0, ID_IOUT100})
        EXPECT_TRUE(form.Enabled(id)) << id;
}

TEST_F(FormTest, FactoryFormSavesBackUnchanged) {
    Load();
    CalParams saved = params;
    // Scribble over everything the save must write, so a skipped step shows.
    saved.sw_pos = saved.switch_0_pos = saved.switch_1_pos = 1;
    saved.sw_hys = saved.switch_0_hys = saved.switch_1_hys = 1;
    saved.time_1 = saved.time_2 = saved.output_error_value = 1;
    saved.point_pos[0] = saved.point_current[1] = 1;
    saved.switch_0_type = saved.switch_1_type = 0;
    // The form was loaded from params but saves into the scribbled copy, so the right counts have
    // to come from the form and not from what the target already holds.
    FormIntoParams(form, saved);
    EXPECT_TRUE(SameParams(saved, params));
    // 20 % of the 2700 counts of travel is 540, and 2250 + 540 = 2790. For 75 % the sum passes the
    // top of the circle: 2250 + 2025 - 3600 = 675. A hysteresis of 5 % is 135 counts.
    EXPECT_EQ(saved.sw_pos, 2790);
    EXPECT_EQ(saved.switch_0_pos, 2925);
    EXPECT_EQ(saved.switch_1_pos, 675);
    EXPECT_EQ(saved.sw_hys, 135);
    EXPECT_EQ(saved.switch_0_hys, 135);
    EXPECT_EQ(saved.switch_1_hys, 135);
}

TEST_F(FormTest, SetPointsAtTheEndsOfFullScale) {
    Load();
    Type(ID_RE1_SET, "100");
    Type(ID_RE2_SET, "0");
    Save();
    // 100 % lands exactly on the end of the table: 2250 + 2700 - 3600 = 1350.
    EXPECT_EQ(params.switch_0_pos, 1350);
    EXPECT_EQ(params.switch_1_pos, 2250);
    Load();
    EXPECT_EQ(Text(ID_RE1_SET), "100.0");
    // The units field was not touched by typing the percentage; it is right here because of the
    // second Load().
    EXPECT_EQ(Text(ID_RE1_UNITS), "100.0");
    EXPECT_EQ(Text(ID_RE2_SET), "0.0");
}

TEST_F(FormTest, TimesRoundAndCurrentsTruncate) {
    Load();
    // In binary, 0.29 * 100 comes out just below 29, so cutting off the fraction without rounding
    // would store 28.
    Type(ID_TIME0, "0.29");
    Type(ID_TIME1, "19.99");
    Type(ID_IOUT0, "4.01");     // 513.28 + 0.5 -> 513
    Type(ID_IOUT100, "19.99");  // 2558.72 + 0.5 -> 2559
    Type(ID_IOUT_ERR, "2.5");
    Save();
    EXPECT_EQ(params.time_1, 29);
    EXPECT_EQ(params.time_2, 1999);
    EXPECT_EQ(params.point_current[0], 513);
    EXPECT_EQ(params.point_current[1], 2559);
    EXPECT_EQ(params.output_error_value, 320);
}

TEST_F(FormTest, RisingTableWithNegativeStart) {
    // Readings -20.0 .. 120.0 units: span 1400.
    Load();
    Type(ID_GAUGE0, "-20.0");
    Type(ID_GAUGE100, "120.0");
    // This is a percentage, not a reading: half of the span of 1400 is 700, and -200 + 700 = 500,
    // which is 50.0 units. Both fields show the same number only because of the ends chosen here.
    Type(ID_TIME_SW, "50.0");
    Save();
    EXPECT_EQ(params.point_reading[0], -200);
    EXPECT_EQ(params.point_reading[1], 1200);
    EXPECT_EQ(params.sw_pos, ReadingToPos(params, 500));
    Load();
    EXPECT_EQ(Text(ID_TIME_SW), "50.0");
    EXPECT_EQ(Text(ID_TIME_SW_UNITS), "50.0");
    // Full scale is the distance between the two readings, so the negative start adds to it: 120.0
    // + 20.0.
    EXPECT_EQ(Text(ID_FS_GAUGE), "140.0");
}

TEST_F(FormTest, TextsAndUnitLabels) {
    Load();
    form.Choices().serialNo = "ABC";
    form.Choices().type = "X1";
    form.Choices().units = "";
    Save();
    EXPECT_EQ(TextOf(params.serial_no), "ABC");
    EXPECT_EQ(TextOf(params.type), "X1");
    EXPECT_EQ(TextOf(params.units), "");

    // Longer texts from elsewhere are cut to 10, 10 and 6.
    form.Choices().serialNo = "0123456789XYZ";
    form.Choices().type = "TTTTTTTTTTTT";
    form.Choices().units = "kg/cm2 abs";
    Save();
    EXPECT_EQ(TextOf(params.serial_no), "0123456789");
    EXPECT_EQ(TextOf(params.type), "TTTTTTTTTT");
    EXPECT_EQ(TextOf(params.units), "kg/cm2");
    Load();
    EXPECT_EQ(form.Choices().units, "kg/cm2");
    EXPECT_EQ(form.Choices().unitLabel, "kg/cm2");

    EXPECT_EQ(UnitLabel(""), "units");
    EXPECT_EQ(UnitLabel("bar"), "bar");
    form.Choices().units = "";
    UpdateUnitLabels(form);
    EXPECT_EQ(form.Choices().unitLabel, "units");
}

TEST_F(FormTest, DateOfLastCalibration) {
    params.cal_day = 5;
    params.cal_month = 3;
    params.cal_year = 2007;
    Load();
    // The day comes first and both day and month are padded to two digits.
    EXPECT_EQ(form.Choices().lastCal, "05/03/2007");
    EXPECT_EQ(LastCalText(params), "05/03/2007");
    params.cal_day = 255;  // only all three unset count as no date
    EXPECT_EQ(LastCalText(params), "255/03/2007");
}

TEST_F(FormTest, RelayRadioGroups) {
    // A choice left as loaded keeps the record's own code, also one the form has no button for.
    struct Case {
        uint8_t code;
        int radio;
    };
    // Codes 255, 0 and 7 all show as RELAY_OFF, so the button alone cannot tell which one to write
    // back; the save has to remember the loaded code.
    const Case cases[] = {{1, RELAY_NO}, {2, RELAY_NC}, {255, RELAY_OFF}, {0, RELAY_OFF}, {7, RELAY_OFF}};
    for (const Case& c : cases) {
        params.switch_0_type = c.code;
        params.switch_1_type = c.code;
        Load();
        EXPECT_EQ(form.Choices().re1Type, c.radio) << int(c.code);
        EXPECT_EQ(form.Choices().re2Type, c.radio) << int(c.code);
        Save();
        EXPECT_EQ(params.switch_0_type, c.code) << int(c.code);
        EXPECT_EQ(params.switch_1_type, c.code) << int(c.code);
    }
    // A choice made is written as its button's code.
    struct Pick {
        int radio;
        uint8_t saved;
    };
    const Pick picks[] = {{RELAY_NO, 1}, {RELAY_NC, 2}, {RELAY_NONE, 255}};
    for (const Pick& pick : picks) {
        // The form still comes from the load of code 7 and is not loaded again between picks, so
        // each save must write the pick's own code and not bring 7 back.
        form.Choices().re2Type = pick.radio;
        Save();
        EXPECT_EQ(params.switch_1_type, pick.saved) << pick.radio;
    }
}

// A five-point table: 225.0 .. 135.0 deg, readings 0 .. 100.0.
CalParams FivePoints() {
    CalParams p{};
    SetFactoryDefaults(p);
    // Positions are 675 counts apart and wrap at 3600: 2250, 2925, then 3600, which is stored as
    // 0, and on to 1350. With readings 250 apart the table is a straight line, so the factory set
    // points keep their percentages.
    const uint16_t pos[] = {2250, 2925, 0, 675, 1350};
    const int16_t reading[] = {0, 250, 500, 750, 1000};
    const uint16_t current[] = {512, 1024, 1536, 2048, 2560};
    for (int i = 0; i < 5; ++i) {
        p.point_pos[i] = pos[i];
        p.point_reading[i] = reading[i];
        p.point_current[i] = current[i];
    }
    p.no_of_points = 5;
    return p;
}

TEST_F(FormTest, TableModeShowsEndPointsAndLeavesTheTableAlone) {
    params = FivePoints();
    params.point_current[4] = 2304;  // 18.00 mA
    Load();
    EXPECT_TRUE(form.Choices().linCorrection);
    EXPECT_TRUE(form.Enabled(ID_LIN_TABLE));
    for (int id : {ID_SET0, ID_SET100, ID_POS0, ID_POS100, ID_GAUGE0, ID_GAUGE100, ID_IOUT0, ID_IOUT100})
        EXPECT_FALSE(form.Enabled(id)) << id;
    // The 100 % fields show the last point in use, entry 4, not entry 1 as in a two-point table.
    EXPECT_EQ(Text(ID_POS100), "135.0");
    EXPECT_EQ(Text(ID_IOUT100), "18.00");
    EXPECT_EQ(Text(ID_GAUGE100), "100.0");

    // Even with end-point fields changed, a table of more than two points is kept.
    Type(ID_POS0, "200.0");
    Type(ID_IOUT100, "20.00");
    const CalParams before = params;
    Save();
    EXPECT_EQ(params.no_of_points, 5);
    for (int i = 0; i < MAX_POINTS; ++i) {
        EXPECT_EQ(params.point_pos[i], before.point_pos[i]) << i;
        EXPECT_EQ(params.point_current[i], before.point_current[i]) << i;
        EXPECT_EQ(params.point_reading[i], before.point_reading[i]) << i;
    }
    // Set points and hysteresis must come through as well, although in a two-point record a
    // changed end position has them converted anew.
    EXPECT_TRUE(SameParams(params, before));

    // A following load of a two-point record switches back.
    SetFactoryDefaults(params);
    Load();
    EXPECT_FALSE(form.Choices().linCorrection);
    EXPECT_FALSE(form.Enabled(ID_LIN_TABLE));
    EXPECT_TRUE(form.Enabled(ID_POS0));
}

TEST_F(FormTest, TwoPointSaveHappensWhateverTheCheckBox) {
    Load();
    form.Choices().linCorrection = true;  // checked by hand, still two points in the record
    // Enables the end-point fields while the check box stays on. The save must go by the record's
    // number of points, not by the box, or the typed 200.0 would be lost.
    SetTwoPointMode(form, false);
    Type(ID_POS0, "200.0");
    Save();
    EXPECT_EQ(params.point_pos[0], 2000);
}

TEST_F(FormTest, EraseInnerPointsKeepsTheEnds) {
    // The old last point, entry 4, moves to entry 1 with its reading and current, so the table
    // still spans the same range. Every entry behind it is filled with all bits set, which reads
    // as 0xFFFF in the unsigned columns and -1 in the signed one.
    params = FivePoints();
    EraseInnerPoints(params);
    EXPECT_EQ(params.no_of_points, 2);
    EXPECT_EQ(params.point_pos[0], 2250);
    EXPECT_EQ(params.point_pos[1], 1350);
    EXPECT_EQ(params.point_reading[1], 1000);
    EXPECT_EQ(params.point_current[1], 2560);
    for (int i = 2; i < MAX_POINTS; ++i) {
        EXPECT_EQ(params.point_pos[i], 0xFFFF);
        EXPECT_EQ(params.point_current[i], 0xFFFF);
        EXPECT_EQ(params.point_reading[i], -1);
    }
}

TEST_F(FormTest, DerivedFieldsWhileEditing) {
    Load();
    Type(ID_GAUGE0, "10.0");
    Type(ID_GAUGE100, "60.0");
    // The percentages stay as they are and the values in units follow the new readings: 10 + 25 %
    // of 50 = 22.5 and 10 + 75 % of 50 = 47.5.
    UpdateGaugeDerived(form);
    EXPECT_EQ(Text(ID_FS_GAUGE), "50.0");
    EXPECT_EQ(Text(ID_TIME_SW_UNITS), "20.0");  // 10 + 20 % of 50
    EXPECT_EQ(Text(ID_RE1_UNITS), "22.5");
    EXPECT_EQ(Text(ID_RE2_UNITS), "47.5");

    Type(ID_RE1_SET, "50.0");
    // Only the named set point is refreshed: 10 + 50 % of 50 = 35, while the other relay's units
    // stay.
    UpdateSetPointUnits(form, ID_RE1_SET);
    EXPECT_EQ(Text(ID_RE1_UNITS), "35.0");
    EXPECT_EQ(Text(ID_RE2_UNITS), "47.5");

    Type(ID_POS0, "180.0");
    Type(ID_POS100, "179.9");
    UpdateFullScalePos(form);
    // The travel runs upwards through 0, so from 180.0 to 179.9 it is almost a full turn: 1799 -
    // 1800 + 3600 = 3599 tenths. Taking the plain difference would give -0.1.
    EXPECT_EQ(Text(ID_FS_POS), "359.9");
    EXPECT_EQ(PositionValue(form, ID_POS100), 1799);
}

// --- Records the window's own input never produces, from the unit or a file ---

TEST_F(FormTest, SetPointWithoutReadingShowsEmptyFields) {
    params.sw_pos = 0xFFFF;
    // The travel leaves out the 90 deg between 135.0 and 225.0. A position in that gap has no
    // reading and so no percentage, and the field is left empty instead of showing the nearest
    // end.
    params.switch_0_pos = 1800;  // outside 225.0 .. 135.0 deg
    Load();
    EXPECT_EQ(Text(ID_TIME_SW), "");
    EXPECT_EQ(Text(ID_TIME_SW_UNITS), "");
    EXPECT_EQ(Text(ID_RE1_SET), "");
    EXPECT_EQ(Text(ID_RE1_UNITS), "");
    EXPECT_EQ(Text(ID_RE2_SET), "75.0");

    // Saved untouched, the stored positions stay as they were.
    Save();
    // An empty field means "keep what the record has". Writing 0 % instead would move both set
    // points to 225.0 deg.
    EXPECT_EQ(params.sw_pos, 0xFFFF);
    EXPECT_EQ(params.switch_0_pos, 1800);
    EXPECT_EQ(params.switch_1_pos, 675);

    // Editing the gauge readings does not invent a set point in units.
    UpdateGaugeDerived(form);
    EXPECT_EQ(Text(ID_RE1_UNITS), "");
    EXPECT_EQ(Text(ID_RE2_UNITS), "75.0");

    // A value typed into the empty field is saved as usual.
    Type(ID_RE1_SET, "25.0");
    Save();
    EXPECT_EQ(params.switch_0_pos, 2925);
}

TEST_F(FormTest, ZeroSpanShowsNoPercentages) {
    // Both readings are now 0. A set point's percentage is a share of the span and would need a
    // division by zero, while hysteresis is a share of the angle, still 270 deg, and so keeps its
    // 5.0.
    params.point_reading[1] = 0;
    Load();
    for (int id : {ID_TIME_SW, ID_TIME_SW_UNITS, ID_RE1_SET, ID_RE1_UNITS, ID_RE2_SET, ID_RE2_UNITS})
        EXPECT_EQ(Text(id), "") << id;
    EXPECT_EQ(Text(ID_FS_GAUGE), "0.0");
    EXPECT_EQ(Text(ID_TIME_SW_HYS), "5.0");
    const CalParams before = params;
    Save();
    EXPECT_TRUE(SameParams(params, before));
}

TEST_F(FormTest, ZeroFullScaleAngleShowsNoHysteresis) {
    // Both ends now lie at 225.0 deg. The travel is 0 and not a full turn, which leaves hysteresis
    // without a percentage.
    params.point_pos[1] = 2250;
    Load();
    for (int id : {ID_TIME_SW_HYS, ID_RE1_HYS, ID_RE2_HYS}) EXPECT_EQ(Text(id), "") << id;
    EXPECT_EQ(Text(ID_FS_POS), "0.0");
    for (int id : {ID_TIME_SW, ID_RE1_SET, ID_RE2_SET}) {
        const std::string& t = Text(id);
        // Those letters catch "nan" and "inf" in any spelling with lower case; the set point
        // fields may be empty or hold a number, but not the result of a division by zero.
        EXPECT_EQ(t.find_first_of("naif"), std::string::npos) << id << " shows " << t;
    }
    const CalParams before = params;
    Save();
    EXPECT_EQ(params.sw_hys, before.sw_hys);
    EXPECT_EQ(params.switch_0_hys, before.switch_0_hys);
    EXPECT_EQ(params.switch_1_hys, before.switch_1_hys);
}

TEST_F(FormTest, NotSetHysteresisShowsEmptyAndIsKept) {
    params.switch_1_hys = 0xFFFF;
    Load();
    EXPECT_EQ(Text(ID_RE2_HYS), "");
    Save();
    EXPECT_EQ(params.switch_1_hys, 0xFFFF);
}

TEST_F(FormTest, ClearedSetPointFieldKeepsThePosition) {
    Load();
    form.Field(ID_TIME_SW).ClearText(true);
    form.Field(ID_RE2_HYS).ClearText(true);
    Save();
    // Clearing a field that did show a value works like one that was loaded empty: the stored
    // count stays, and the set point does not become 0 %.
    EXPECT_EQ(params.sw_pos, 2790);
    EXPECT_EQ(params.switch_1_hys, 135);
}

TEST_F(FormTest, CountOutsideTheTableNeverIndexesPastIt) {
    params.no_of_points = 0xFF;
    Load();  // the last entry stands for the 100 % end; no percentages exist
    // That entry holds 0xFFFF, which is 65535 tenths. The load shows it as it is, although the
    // field's own maximum is 359.9.
    EXPECT_EQ(Text(ID_POS100), "6553.5");
    EXPECT_EQ(Text(ID_TIME_SW), "");
    EXPECT_TRUE(form.Choices().linCorrection);
    params.no_of_points = 0;
    Load();
    // With no points at all, entry 0 serves as both ends, so the index never drops below zero. The
    // save must then leave the count at 0 and not turn the record into a two-point table.
    EXPECT_EQ(Text(ID_POS100), "225.0");
    EXPECT_EQ(Text(ID_TIME_SW), "");
    EXPECT_FALSE(form.Choices().linCorrection);
    Save();
    EXPECT_EQ(params.no_of_points, 0);
}

TEST_F(FormTest, FallingTableRoundTrip) {
    // Readings fall from 100.0 at 0 % FS to 0.0 at 100 % FS.
    params.point_reading[0] = 1000;
    params.point_reading[1] = 0;
    Load();
    Type(ID_TIME_SW, "20.0");
    Type(ID_RE1_SET, "40.0");
    Type(ID_RE2_SET, "100.0");
    Save();
    // Percentages count from the 0 % end whichever way the readings run: 20 % of the way down from
    // 1000 is 800. Measuring from the lower reading instead would put the set point at the other
    // end of the travel.
    EXPECT_EQ(params.sw_pos, ReadingToPos(params, 800));
    EXPECT_EQ(params.sw_pos, 2790);  // 20 % of the travel, as on a rising table
    EXPECT_EQ(params.switch_0_pos, ReadingToPos(params, 600));
    EXPECT_EQ(params.switch_1_pos, 1350);
    Load();
    EXPECT_EQ(Text(ID_TIME_SW), "20.0");
    EXPECT_EQ(Text(ID_TIME_SW_UNITS), "80.0");
    EXPECT_EQ(Text(ID_RE1_SET), "40.0");
    EXPECT_EQ(Text(ID_RE1_UNITS), "60.0");
    EXPECT_EQ(Text(ID_RE2_SET), "100.0");
    EXPECT_EQ(Text(ID_RE2_UNITS), "0.0");

    // Edited readings keep the same direction.
    Type(ID_GAUGE0, "50.0");
    UpdateGaugeDerived(form);
    EXPECT_EQ(Text(ID_FS_GAUGE), "50.0");
    // The readings now fall from 50.0 to 0.0, so 20 % of the way is 50 - 10 = 40.
    EXPECT_EQ(Text(ID_TIME_SW_UNITS), "40.0");
    Type(ID_RE2_SET, "10.0");
    UpdateSetPointUnits(form, ID_RE2_SET);
    EXPECT_EQ(Text(ID_RE2_UNITS), "45.0");
}

TEST_F(FormTest, UnclampedFieldTextSaturatesInsteadOfWrapping) {
    Load();
    form.Field(ID_POS0).SetText("1e30");  // pasted, never left the field
    form.Field(ID_GAUGE0).SetText("-1e9");
    Save();
    // Scaled to tenths, both values lie far outside their 16-bit fields, and converting such a
    // double directly to an integer is undefined in C++. They must stop at the largest position
    // and the smallest reading.
    EXPECT_EQ(params.point_pos[0], 0xFFFF);
    EXPECT_EQ(params.point_reading[0], -32768);
}

}  // namespace

// A record whose set points, hysteresis and currents lie between the form's
// steps: what the form shows of them converts back to other counts.
CalParams BetweenSteps(CalParams p) {
    p.sw_pos = 2254;  // each shown rounded to 0.1 % FS, which converts to a neighbouring count
    p.switch_0_pos = 2929;
    p.switch_1_pos = 1006;
    // 137 of 2700 counts is 5.07 %, shown as 5.1, and that is 137.7 counts: the text no longer
    // leads back to 137 for certain.
    p.sw_hys = 137;
    p.switch_0_hys = 41;
    p.switch_1_hys = 203;
    p.output_error_value = 386;  // 3.015625 mA shows "3.02"
    p.time_1 = 17;
    // 514 counts are 4.015625 mA, shown as "4.02", which converts to 515. A longer table is left
    // alone by the save, so its currents would prove nothing here.
    if (p.no_of_points == 2) p.point_current[0] = 514;
    SetText(p.serial_no, "SN4711");
    p.serial_no[8] = 'x';  // a byte after the text's end
    p.switch_0_type = 0;   // shown as OFF, a code of no button
    return p;
}

// What the form's texts convert to when nothing is taken as left as loaded.
CalParams Converted(const FormModel& form, CalParams into) {
    // This form has never loaded a record, so it has no counts to fall back on and each text that
    // is not empty is converted. Calling ParamsIntoForm on it would defeat the comparison.
    FormModel plain;
    SetupFormFields(plain);
    for (const NumericFieldRule& rule : FORM_FIELD_RULES) plain.Field(rule.id).SetText(form.Field(rule.id).Text());
    plain.Choices().re1Type = form.Choices().re1Type;
    plain.Choices().re2Type = form.Choices().re2Type;
    plain.Choices().serialNo = form.Choices().serialNo;
    plain.Choices().type = form.Choices().type;
    plain.Choices().units = form.Choices().units;
    FormIntoParams(plain, into);
    return into;
}

TEST_F(FormTest, FieldsLeftAsLoadedKeepTheRecordsCounts) {
    CalParams twoPoints{};
    SetFactoryDefaults(twoPoints);
    // The same edits run on a two-point and a five-point record, because the save writes the end
    // points in the first and leaves the table alone in the second.
    for (const CalParams& record : {BetweenSteps(twoPoints), BetweenSteps(FivePoints())}) {
        struct Case {
            const char* what;
            std::function<void()> edit;
            std::function<void(CalParams&)> expected;  // the record as the edit changes it
        } cases[] = {
            {"nothing typed", [] {}, [](CalParams&) {}},
            {"only the serial number", [this] { form.Choices().serialNo = "SN9999"; },
             [](CalParams& p) { SetText(p.serial_no, "SN9999"); }},
            {"a set point typed and typed back",
             [this] {
                 const std::string shown = Text(ID_RE1_SET);
                 Type(ID_RE1_SET, "40.0");
                 // The extra zero makes the typed text differ from the loaded one while its number
                 // is the same. The field must still count as left as loaded, so the record's 2929
                 // survives.
                 Type(ID_RE1_SET, shown + "0");
             },
             [](CalParams&) {}},
            {"a relay clicked and clicked back",
             [this] {
                 // The record's code 0 shows as RELAY_OFF. Going to another button and back must
                 // restore 0, not write the 255 that a fresh choice of no relay gives.
                 form.Choices().re1Type = RELAY_NO;
                 form.Choices().re1Type = RELAY_OFF;
             },
             [](CalParams&) {}},
        };
        for (const Case& c : cases) {
            params = record;
            Load();
            c.edit();
            CalParams expected = record;
            c.expected(expected);
            // What the curve and the checks preview is what the save writes.
            EXPECT_TRUE(SameParams(PreviewRecord(form, params), expected)) << c.what;
            Save();
            EXPECT_TRUE(SameParams(params, expected)) << c.what << ", " << int(record.no_of_points) << " points";
            // Compares the whole array, because the stray 'x' at index 8 lies behind the text's
            // end, where a comparison of texts would not notice its loss.
            EXPECT_EQ(std::memcmp(params.serial_no, expected.serial_no, sizeof params.serial_no), 0) << c.what;
        }
    }
}

TEST_F(FormTest, EditedFieldsAndTheirDependentsAreConverted) {
    CalParams record{};
    SetFactoryDefaults(record);
    record = BetweenSteps(record);
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> typed;
        // An edit also reaches the fields that are computed with its value. The span is used for
        // set points only, while an end position changes the travel and with it hysteresis too.
        std::vector<int> converted;  // fields saved from their text; all others keep the record's count
    } cases[] = {
        {"a set point", {{ID_RE1_SET, "40.0"}}, {ID_RE1_SET}},
        {"a current", {{ID_IOUT_ERR, "3.50"}}, {ID_IOUT_ERR}},
        {"the span moves every set point", {{ID_GAUGE100, "160.0"}}, {ID_GAUGE100, ID_TIME_SW, ID_RE1_SET, ID_RE2_SET}},
        {"an end position moves set points and hysteresis",
         {{ID_POS0, "220.0"}},
         {ID_POS0, ID_TIME_SW, ID_RE1_SET, ID_RE2_SET, ID_TIME_SW_HYS, ID_RE1_HYS, ID_RE2_HYS}},
    };
    for (const Case& c : cases) {
        params = record;
        Load();
        for (const auto& [id, text] : c.typed) Type(id, text);
        // Each field is judged against one of two references: fromTexts, where all texts were
        // converted, or the record as loaded. A field that depends on the edit but still keeps its
        // old count fails, and so does an unrelated one that was converted.
        const CalParams fromTexts = Converted(form, record);
        Save();
        for (const NumericFieldRule& rule : FORM_FIELD_RULES) {
            const std::optional<int> count = FieldCount(params, rule.id);
            // Fields without a count of their own in the record have nothing to compare.
            if (!count) continue;
            const bool converted = std::find(c.converted.begin(), c.converted.end(), rule.id) != c.converted.end();
            EXPECT_EQ(*count, *FieldCount(converted ? fromTexts : record, rule.id)) << c.what << ", field " << rule.id;
        }
    }
    // The conversion the kept fields escape: it does change their counts.
    params = record;
    Load();
    const CalParams rounded = Converted(form, record);
    // 2254 is 0.148 % of the travel and shows as 0.1, which is only 2.7 counts past 2250 instead
    // of 4. If this ever came out equal, the checks above could pass without the kept counts
    // working.
    EXPECT_NE(rounded.sw_pos, record.sw_pos);
    EXPECT_NE(rounded.switch_0_pos, record.switch_0_pos);
    EXPECT_NE(rounded.switch_1_pos, record.switch_1_pos);
    // The shown "3.02" gives 386.56, and adding 0.5 before the fraction is cut makes 387 instead
    // of 386.
    EXPECT_NE(rounded.output_error_value, record.output_error_value);
}
