// Comparing a record written with the one read back from the unit.

#include <gtest/gtest.h>

#include "link/ReadBack.h"

namespace {

CalParams Written() {
    CalParams p{};
    SetFactoryDefaults(p);
    SetText(p.serial_no, "SN17");
    p.cal_day = 5;
    p.cal_month = 3;
    p.cal_year = 2007;
    return p;
}

}  // namespace

TEST(ReadBack, NamesEveryDifferingFieldTheDateIncluded) {
    const CalParams written = Written();
    EXPECT_TRUE(ReadBackDifferences(written, written).empty());
    CalParams back = written;
    back.time_1 = 11;
    back.cal_year = 2008;
    SetText(back.serial_no, "RN17");
    const std::vector<FieldDifference> d = ReadBackDifferences(written, back);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(FormatReadBackDifference(d[0]), "time_1: written 10, read back 11");
    EXPECT_EQ(FormatReadBackDifference(d[1]), "serial_no: written \"SN17\", read back \"RN17\"");
    EXPECT_EQ(FormatReadBackDifference(d[2]), "cal_year: written 2007, read back 2008");
}

TEST(ReadBack, ComparesWhatTheUnitsMemoryCanHold) {
    // Bytes after a text's end are not stored, so they cannot differ.
    CalParams written = Written();
    CalParams back = written;
    written.serial_no[6] = 'x';
    EXPECT_TRUE(ReadBackDifferences(written, back).empty());
    // A position out of range is taken as the unit's memory holds it (3700 wraps to 100).
    written.sw_pos = 3700;
    back.sw_pos = 100;
    EXPECT_TRUE(ReadBackDifferences(written, back).empty());
    back.sw_pos = 101;
    ASSERT_EQ(ReadBackDifferences(written, back).size(), 1u);
    EXPECT_EQ(ReadBackDifferences(written, back)[0].field, "sw_pos");
}

TEST(CalCompare, ChangesAreWrittenUnitValueFirst) {
    FieldDifference d{"point_pos[1]", "0", "10"};
    EXPECT_EQ(FormatChange(d), "point_pos[1]: 10 -> 0");
    EXPECT_EQ(FormatDifference(d), "point_pos[1]: file 0, unit 10");
}
