// Field-by-field comparison of a calibration file's record with the unit's.

#include <gtest/gtest.h>

#include <vector>

#include "model/unit/CalCompare.h"

namespace {

// The fields are changed in a mixed order to show that the result follows the record and not the
// edits. Unlike the form's marks, this comparison includes unused table slots: point_reading[19]
// is reported although the counts are only 2 and 3. Texts are quoted, so an empty one stays
// visible.
TEST(CalCompare, DifferencesInRecordOrderTheDateLeftOut) {
    CalParams file{};
    SetFactoryDefaults(file);
    CalParams unit = file;
    EXPECT_TRUE(CompareCalParams(file, unit).empty());

    unit.cal_day = 5;
    unit.cal_month = 3;
    unit.cal_year = 2007;
    EXPECT_TRUE(CompareCalParams(file, unit).empty());

    unit.point_reading[19] = 7;
    unit.point_current[0] = 513;
    unit.no_of_points = 3;
    unit.switch_1_hys = 0;
    SetText(unit.units, "mbar");
    const std::vector<FieldDifference> d = CompareCalParams(file, unit);
    // Stops the test on a wrong count, before the entries are indexed.
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(FormatDifference(d[0]), "point_current[0]: file 512, unit 513");
    EXPECT_EQ(FormatDifference(d[1]), "point_reading[19]: file -1, unit 7");
    EXPECT_EQ(FormatDifference(d[2]), "no_of_points: file 2, unit 3");
    EXPECT_EQ(FormatDifference(d[3]), "switch_1_hys: file 135, unit 0");
    EXPECT_EQ(FormatDifference(d[4]), "units: file \"\", unit \"mbar\"");
}

}  // namespace
