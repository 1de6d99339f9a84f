// Comparing the pages written with the pages read back from the unit: every
// field named and shown as the form shows it, every other byte by its place.

#include <gtest/gtest.h>

#include <functional>

#include "session/ReadBack.h"

namespace {

CalParams Written() {
    CalParams p{};
    SetFactoryDefaults(p);
    SetText(p.serial_no, "SN17");
    SetText(p.units, "bar");
    p.cal_day = 5;
    p.cal_month = 3;
    p.cal_year = 2007;
    return p;
}

// The pages as a unit holding `params` returns them.
DeviceImage Pages(const CalParams& params) {
    DeviceImage image{};
    PackImage(params, image);
    return image;
}

std::vector<std::string> Keyed(const std::vector<FieldDifference>& differences) {
    std::vector<std::string> out;
    for (const FieldDifference& d : differences) out.push_back(FormatReadBackDifference(d));
    return out;
}

}  // namespace

TEST(ReadBack, NamesEveryDifferingFieldTheDateIncluded) {
    const CalParams written = Written();
    EXPECT_TRUE(ReadBackDifferences(written, Pages(written)).empty());
    CalParams back = written;
    back.time_1 = 11;
    back.cal_year = 2008;
    SetText(back.serial_no, "RN17");
    const std::vector<FieldDifference> d = ReadBackDifferences(written, Pages(back));
    EXPECT_EQ(Keyed(d), (std::vector<std::string>{
                            "Time 0 [time_1]: written 0.10 s, read back 0.11 s",
                            "Serial no [serial_no]: written \"SN17\", read back \"RN17\"",
                            "Data of last cal [cal_year]: written 05/03/2007, read back 05/03/2008",
                        }));
    ASSERT_EQ(d.size(), 3u);
    // The window and the record say it without the record's name.
    EXPECT_EQ(ReadBackDifferenceText(d[0]), "Time 0: written 0.10 s, read back 0.11 s");
    EXPECT_EQ(ReadBackDifferenceCount(d), "3 field(s)");
}

TEST(ReadBack, EachFieldInTheFormsWordsAndUnits) {
    struct Case {
        const char* what;
        std::function<void(CalParams&)> store;  // what the unit stored otherwise
        const char* said;
    } const cases[] = {
        // A set point one count off where the form shows the same reading: the counts are added.
        {"relay set point", [](CalParams& p) { p.switch_0_pos = 2924; },
         "RE1 setpoint [switch_0_pos]: written 25.0 % FS (count 2925), read back 25.0 % FS (count 2924)"},
        {"relay set point apart", [](CalParams& p) { p.switch_1_pos = 700; },
         "RE2 setpoint [switch_1_pos]: written 75.0 % FS, read back 75.9 % FS"},
        {"relay hysteresis", [](CalParams& p) { p.switch_1_hys = 180; },
         "RE2 hys [switch_1_hys]: written 5.0 % FS, read back 6.7 % FS"},
        {"switch point", [](CalParams& p) { p.sw_hys = 90; },
         "Time SW hys [sw_hys]: written 5.0 % FS, read back 3.3 % FS"},
        {"error current", [](CalParams& p) { p.output_error_value = 385; },
         "Iout ERR [output_error_value]: written 3.00 mA, read back 3.01 mA"},
        // Closer than the form's decimals: shown with as many more as tell them apart.
        {"hysteresis a count off", [](CalParams& p) { p.switch_0_hys = 136; },
         "RE1 hys [switch_0_hys]: written 5.00 % FS, read back 5.04 % FS"},
        {"damping", [](CalParams& p) { p.time_2 = 51; }, "Time 1 [time_2]: written 0.10 s, read back 0.51 s"},
        {"relay contact", [](CalParams& p) { p.switch_0_type = 1; },
         "RE1 contact [switch_0_type]: written NC, read back NO"},
        {"two-point end", [](CalParams& p) { p.point_current[1] = 2688; },
         "Iout @ 100% [point_current[1]]: written 20.00 mA, read back 21.00 mA"},
        {"two-point start", [](CalParams& p) { p.point_reading[0] = 5; },
         "Gauge 0% reading [point_reading[0]]: written 0.0 bar, read back 0.5 bar"},
        {"point beyond the table", [](CalParams& p) { p.point_pos[4] = 100; },
         "Point 5 position [point_pos[4]]: written 6553.5 deg, read back 10.0 deg"},
        {"table mode", [](CalParams& p) { p.no_of_points = 3; },
         "Lin.correction [no_of_points]: written off (2 points), read back on (3 points)"},
        {"gauge units", [](CalParams& p) { SetText(p.units, "mbar"); },
         "Gauge units [units]: written \"bar\", read back \"mbar\""},
    };
    const CalParams written = Written();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalParams back = written;
        c.store(back);
        const std::vector<FieldDifference> d = ReadBackDifferences(written, Pages(back));
        EXPECT_EQ(Keyed(d), std::vector<std::string>{c.said});
    }
}

TEST(ReadBack, AValueTheFormCannotShowIsGivenAsItsCount) {
    struct Case {
        const char* what;
        uint16_t written;
        uint16_t readBack;
        const char* said;
    } const cases[] = {
        {"read back past the span's end", 1350, 1351,
         "RE2 setpoint [switch_1_pos]: written 100.0 % FS, read back count 1351"},
        {"written outside the span", 1351, 1350,
         "RE2 setpoint [switch_1_pos]: written count 1351, read back 100.0 % FS"},
        {"both outside the span", 1351, 1352, "RE2 setpoint [switch_1_pos]: written count 1351, read back count 1352"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalParams written = Written();
        written.switch_1_pos = c.written;
        CalParams back = written;
        back.switch_1_pos = c.readBack;
        const std::vector<FieldDifference> d = ReadBackDifferences(written, Pages(back));
        EXPECT_EQ(Keyed(d), std::vector<std::string>{c.said});
    }
}

TEST(ReadBack, ATablePointIsNamedAsTheTableRow) {
    CalParams written = Written();
    written.no_of_points = 3;
    written.point_pos[2] = written.point_pos[1];
    written.point_reading[2] = written.point_reading[1];
    written.point_current[2] = written.point_current[1];
    written.point_pos[1] = 1800;
    written.point_reading[1] = 500;
    written.point_current[1] = 1536;
    CalParams back = written;
    back.point_reading[1] = 501;
    back.point_pos[0] = 2249;
    EXPECT_EQ(Keyed(ReadBackDifferences(written, Pages(back))),
              (std::vector<std::string>{"Point 1 position [point_pos[0]]: written 225.0 deg, read back 224.9 deg",
                                        "Point 2 reading [point_reading[1]]: written 50.0 bar, read back 50.1 bar"}));
}

TEST(ReadBack, ComparesWhatTheUnitsMemoryCanHold) {
    // Bytes after a text's end are not stored, so they cannot differ.
    CalParams written = Written();
    CalParams back = written;
    written.serial_no[6] = 'x';
    EXPECT_TRUE(ReadBackDifferences(written, Pages(back)).empty());
    // A position out of range is taken as the unit's memory holds it (3700 wraps to 100).
    written.sw_pos = 3700;
    back.sw_pos = 100;
    EXPECT_TRUE(ReadBackDifferences(written, Pages(back)).empty());
    back.sw_pos = 101;
    ASSERT_EQ(ReadBackDifferences(written, Pages(back)).size(), 1u);
    EXPECT_EQ(ReadBackDifferences(written, Pages(back))[0].field, "sw_pos");
}

TEST(ReadBack, EveryByteWrittenIsComparedNotOnlyTheFields) {
    const CalParams written = Written();
    struct Case {
        std::size_t at;
        uint8_t stored;
        const char* said;
    } const cases[] = {
        {33, 0xFE, "page 02, byte 33: written FF, read back FE"},    // between no_of_points and the error current
        {250, 0x00, "page 15, byte 250: written FF, read back 00"},  // after the date
        {123, 0x7F, "page 07, byte 123: written FF, read back 7F"},  // after the table
        {221, 0x41, "page 13, byte 221: written FF, read back 41"},  // after the serial number's end mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        DeviceImage back = Pages(written);
        back[c.at] = c.stored;
        const std::vector<FieldDifference> d = ReadBackDifferences(written, back);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_TRUE(d[0].memoryByte);
        EXPECT_EQ(FormatReadBackDifference(d[0]), c.said);
        EXPECT_EQ(ReadBackDifferenceText(d[0]), c.said);
        EXPECT_EQ(ReadBackDifferenceCount(d), "1 byte(s) outside the fields");
    }
    // A field and a byte: the field first, each said once.
    CalParams stored = written;
    stored.time_1 = 11;
    DeviceImage back = Pages(stored);
    back[33] = 0xFE;
    const std::vector<FieldDifference> d = ReadBackDifferences(written, back);
    EXPECT_EQ(Keyed(d), (std::vector<std::string>{"Time 0 [time_1]: written 0.10 s, read back 0.11 s",
                                                  "page 02, byte 33: written FF, read back FE"}));
    EXPECT_EQ(ReadBackDifferenceCount(d), "1 field(s) and 1 byte(s) outside the fields");
    // Pages 0 and 1 are never written, so never compared.
    back = Pages(written);
    back[5] = 0x00;
    EXPECT_TRUE(ReadBackDifferences(written, back).empty());
}

TEST(CalCompare, ChangesAreWrittenUnitValueFirst) {
    FieldDifference d{"point_pos[1]", "0", "10"};
    EXPECT_EQ(FormatChange(d), "point_pos[1]: 10 -> 0");
    EXPECT_EQ(FormatDifference(d), "point_pos[1]: file 0, unit 10");
}

// Described in the form's terms, a change and a difference read as the read-back
// does: label, key, values in the form's units, a unit both share written once.
TEST(CalCompare, ChangesAndDifferencesInTheFormsUnits) {
    struct Case {
        std::string field, label, fileText, unitText, change, difference;
    };
    const Case cases[] = {
        {"switch_0_pos", "RE1 setpoint", "24.1 % FS", "25.0 % FS", "RE1 setpoint [switch_0_pos]: 25.0 -> 24.1 % FS",
         "RE1 setpoint [switch_0_pos]: file 24.1, unit 25.0 % FS"},
        {"time_1", "Time 0", "0.77 s", "0.10 s", "Time 0 [time_1]: 0.10 -> 0.77 s",
         "Time 0 [time_1]: file 0.77, unit 0.10 s"},
        // Counts behind equal texts, a value the form leaves empty, words: each value whole.
        {"switch_1_pos", "RE2 setpoint", "100.0 % FS (count 1700)", "100.0 % FS (count 1701)",
         "RE2 setpoint [switch_1_pos]: 100.0 % FS (count 1701) -> 100.0 % FS (count 1700)",
         "RE2 setpoint [switch_1_pos]: file 100.0 % FS (count 1700), unit 100.0 % FS (count 1701)"},
        {"sw_pos", "Time SW", "-", "20.0 % FS", "Time SW [sw_pos]: 20.0 % FS -> -",
         "Time SW [sw_pos]: file -, unit 20.0 % FS"},
        {"no_of_points", "Lin.correction", "off (2 points)", "on (6 points)",
         "Lin.correction [no_of_points]: on (6 points) -> off (2 points)",
         "Lin.correction [no_of_points]: file off (2 points), unit on (6 points)"},
        {"serial_no", "Serial no", "\"SN 1\"", "\"SN 2\"", "Serial no [serial_no]: \"SN 2\" -> \"SN 1\"",
         "Serial no [serial_no]: file \"SN 1\", unit \"SN 2\""},
    };
    for (const Case& c : cases) {
        FieldDifference d{c.field, "1", "2", c.label, c.fileText, c.unitText};
        EXPECT_EQ(FormatChange(d), c.change);
        EXPECT_EQ(FormatDifference(d), c.difference);
    }
}
