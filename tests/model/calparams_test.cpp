/*
 * Pins down the calibration record's factory values, its equality test and its helpers for text,
 * table points and date. Several tests first fill the record with a byte pattern, so that a field
 * left unwritten, or a write that runs into the next field, shows up. The rest start from the
 * factory record and change one thing at a time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "model/unit/CalParams.h"
#include "support/SampleRecords.h"

namespace {

TEST(CalParams, FactoryRecord) {
    CalParams p;
    // The pattern makes a field that SetFactoryDefaults misses fail its check, where a zeroed
    // record might hide it.
    std::memset(&p, 0x5A, sizeof p);
    SetFactoryDefaults(p);
    EXPECT_EQ(p.no_of_points, 2);
    EXPECT_EQ(p.point_pos[0], 2250);
    EXPECT_EQ(p.point_pos[1], 1350);
    EXPECT_EQ(p.point_current[0], 512);
    EXPECT_EQ(p.point_current[1], 2560);
    EXPECT_EQ(p.point_reading[0], 0);
    EXPECT_EQ(p.point_reading[1], 1000);
    for (int i = 2; i < MAX_POINTS; ++i) {
        EXPECT_EQ(p.point_pos[i], 0xFFFF) << i;
        EXPECT_EQ(p.point_current[i], 0xFFFF) << i;
        EXPECT_EQ(p.point_reading[i], -1) << i;
    }
    EXPECT_EQ(p.output_error_value, 384);
    EXPECT_EQ(p.time_1, 10);
    EXPECT_EQ(p.time_2, 10);
    // Set points are positions on the factory span of 2700: 2790 is 540 past the start, or 20 %,
    // 2925 is 25 % and 675 is 75 %. A hysteresis of 135 is 5 %.
    EXPECT_EQ(p.sw_pos, 2790);
    EXPECT_EQ(p.sw_hys, 135);
    EXPECT_EQ(p.switch_0_type, 2);
    EXPECT_EQ(p.switch_0_pos, 2925);
    EXPECT_EQ(p.switch_0_hys, 135);
    EXPECT_EQ(p.switch_1_type, 1);
    EXPECT_EQ(p.switch_1_pos, 675);
    EXPECT_EQ(p.switch_1_hys, 135);
    EXPECT_EQ(TextOf(p.serial_no), "");
    EXPECT_EQ(TextOf(p.type), "");
    EXPECT_EQ(TextOf(p.units), "");
    EXPECT_EQ(p.serial_no[1], 0x5A);  // only the first character is cleared
    EXPECT_TRUE(DateNotSet(p));
}

// Each change must give its field a value other than the factory one, or the test would fail for a
// reason unrelated to SameParams. A new record field needs its own entry here. Table slots beyond
// the count and the calibration date both take part in this equality.
TEST(CalParams, SameParamsSeesEveryField) {
    const std::function<void(CalParams&)> changes[] = {
        [](CalParams& p) { p.point_pos[19] = 0; },
        [](CalParams& p) { p.point_current[7] = 1; },
        [](CalParams& p) { p.point_reading[0] = -1; },
        [](CalParams& p) { p.no_of_points = 3; },
        [](CalParams& p) { p.output_error_value = 385; },
        [](CalParams& p) { p.time_1 = 11; },
        [](CalParams& p) { p.time_2 = 11; },
        [](CalParams& p) { p.sw_pos = 0; },
        [](CalParams& p) { p.sw_hys = 0; },
        [](CalParams& p) { p.switch_0_type = 1; },
        [](CalParams& p) { p.switch_0_pos = 0; },
        [](CalParams& p) { p.switch_0_hys = 0; },
        [](CalParams& p) { p.switch_1_type = 2; },
        [](CalParams& p) { p.switch_1_pos = 0; },
        [](CalParams& p) { p.switch_1_hys = 0; },
        [](CalParams& p) { SetText(p.serial_no, "S"); },
        [](CalParams& p) { SetText(p.type, "T"); },
        [](CalParams& p) { SetText(p.units, "U"); },
        [](CalParams& p) { p.cal_day = 1; },
        [](CalParams& p) { p.cal_month = 1; },
        [](CalParams& p) { p.cal_year = 2007; },
    };
    const CalParams base = FactoryRecord();
    EXPECT_TRUE(SameParams(base, base));
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        CalParams changed = base;
        changes[i](changed);
        // Compared both ways round, since equality must not depend on which record comes first.
        EXPECT_FALSE(SameParams(base, changed)) << "change " << i;
        EXPECT_FALSE(SameParams(changed, base)) << "change " << i;
    }
}

TEST(CalParams, TextsCompareUpToTheirTerminator) {
    CalParams a = FactoryRecord();
    CalParams b = FactoryRecord();
    SetText(a.serial_no, "SN17");
    SetText(b.serial_no, "SN17");
    // The two fields are filled with different letters and then ended at their first character, so
    // they differ only behind the terminator.
    std::memset(a.type, 'x', sizeof a.type);
    std::memset(b.type, 'y', sizeof b.type);
    a.type[0] = b.type[0] = '\0';
    a.units[4] = 'q';  // behind the NUL of an empty text
    EXPECT_TRUE(SameParams(a, b));
    // A shorter text that is a prefix of the other must still count as different.
    SetText(b.serial_no, "SN1");
    EXPECT_FALSE(SameParams(a, b));
}

// The serial number keeps ten characters and the units six, with a terminator after them. Text of
// 13 characters is therefore cut to 0123456789 in the one and 012345 in the other. The pattern
// bytes in the type and the day catch a write past either field.
TEST(CalParams, SetTextCutsToTheFieldAndTextOfStaysInside) {
    struct Case {
        const char* text;
        const char* serial;
        const char* units;
    };
    const Case cases[] = {{"", "", ""},
                          {"bar", "bar", "bar"},
                          {"123456", "123456", "123456"},
                          {"1234567", "1234567", "123456"},
                          {"0123456789", "0123456789", "012345"},
                          {"0123456789ABC", "0123456789", "012345"}};
    for (const Case& c : cases) {
        CalParams p;
        std::memset(&p, 0x5A, sizeof p);
        SetText(p.serial_no, c.text);
        SetText(p.units, c.text);
        EXPECT_EQ(TextOf(p.serial_no), c.serial) << c.text;
        EXPECT_EQ(TextOf(p.units), c.units) << c.text;
        EXPECT_EQ(static_cast<unsigned char>(p.type[0]), 0x5A) << "serial number ran into the type";
        EXPECT_EQ(p.cal_day, 0x5A) << "units ran into the date";
    }
    CalParams p = FactoryRecord();
    std::memset(p.units, 'm', sizeof p.units);  // no terminator at all
    // Seven characters come back, the whole field and one more than SetText would store, because
    // TextOf stops at the field's end when it finds no terminator.
    EXPECT_EQ(TextOf(p.units), "mmmmmmm");
    // The explicit length is needed to pass the embedded zero on; built from the bare literal, the
    // view would end after A.
    SetText(p.type, std::string_view("A\0B", 3));  // a zero byte ends the text
    EXPECT_EQ(TextOf(p.type), "A");
}

TEST(CalParams, ClearPointsFromAndDateNotSet) {
    CalParams p = FactoryRecord();
    p.no_of_points = 3;
    p.point_pos[2] = 100;
    // Clears from the given index to the end of the table, so point 0 must survive.
    ClearPointsFrom(p, 1);
    EXPECT_EQ(p.point_pos[0], 2250);
    for (int i = 1; i < MAX_POINTS; ++i) {
        EXPECT_EQ(p.point_pos[i], 0xFFFF);
        EXPECT_EQ(p.point_current[i], 0xFFFF);
        EXPECT_EQ(p.point_reading[i], -1);
    }
    ClearPointsFrom(p, 20);  // nothing left to clear
    EXPECT_EQ(p.point_pos[0], 2250);

    EXPECT_TRUE(DateNotSet(p));
    // The unary plus turns each lambda into a plain function pointer. Without it the three have
    // different types and the braced list would not compile. Any one part of the date is enough to
    // make it count as set.
    for (auto set : {+[](CalParams& q) { q.cal_day = 1; }, +[](CalParams& q) { q.cal_month = 1; },
                     +[](CalParams& q) { q.cal_year = 2007; }}) {
        CalParams q = FactoryRecord();
        set(q);
        EXPECT_FALSE(DateNotSet(q));
    }
}

}  // namespace
