/*
 * Fills, empties and compares whole parameter records. SetFactoryDefaults writes a two-point table
 * and leaves the other points to ClearPointsFrom, so unused points hold the same not-set values
 * there as after any other clearing.
 */
#include "model/unit/CalParams.h"

#include <cstring>

// A negative `first` clears from point 0, and 20 or more clears nothing. no_of_points is left
// alone, so the caller must set it to match.
void ClearPointsFrom(CalParams& p, int first) {
    for (int i = first < 0 ? 0 : first; i < MAX_POINTS; ++i) {
        p.point_pos[i] = NOT_SET_16;
        p.point_current[i] = NOT_SET_16;
        p.point_reading[i] = NOT_SET_READING;
    }
}

void SetFactoryDefaults(CalParams& p) {
    // In counts: 225.0 deg at 4 mA (512 / 128) for a reading of 0, and 135.0 deg at 20 mA (2560 /
    // 128) for 100.0.
    p.point_pos[0] = 2250;
    p.point_pos[1] = 1350;
    p.point_current[0] = 512;
    p.point_current[1] = 2560;
    p.point_reading[0] = 0;
    p.point_reading[1] = 1000;
    ClearPointsFrom(p, 2);
    p.no_of_points = 2;
    p.output_error_value = 384;
    p.time_1 = 10;
    p.time_2 = 10;
    p.sw_pos = 2790;
    p.sw_hys = 135;
    p.switch_0_type = 2;
    p.switch_0_pos = 2925;
    p.switch_0_hys = 135;
    p.switch_1_type = 1;
    p.switch_1_pos = 675;
    p.switch_1_hys = 135;
    // Writing the NUL empties the text but leaves the bytes after it as they were.
    p.serial_no[0] = '\0';
    p.type[0] = '\0';
    p.units[0] = '\0';
    p.cal_day = NOT_SET_8;
    p.cal_month = NOT_SET_8;
    p.cal_year = NOT_SET_16;
}

// A date with even one field set counts as set.
bool DateNotSet(const CalParams& p) {
    return p.cal_day == NOT_SET_8 && p.cal_month == NOT_SET_8 && p.cal_year == NOT_SET_16;
}

// A memcmp of the whole record would also compare padding and the bytes behind a text's NUL. The
// table arrays are compared in full, so records differing just in a point beyond no_of_points are
// unequal.
bool SameParams(const CalParams& a, const CalParams& b) {
    return std::memcmp(a.point_pos, b.point_pos, sizeof a.point_pos) == 0 &&
           std::memcmp(a.point_current, b.point_current, sizeof a.point_current) == 0 &&
           std::memcmp(a.point_reading, b.point_reading, sizeof a.point_reading) == 0 &&
           a.no_of_points == b.no_of_points && a.output_error_value == b.output_error_value && a.time_1 == b.time_1 &&
           a.time_2 == b.time_2 && a.sw_pos == b.sw_pos && a.sw_hys == b.sw_hys && a.switch_0_type == b.switch_0_type &&
           a.switch_0_pos == b.switch_0_pos && a.switch_0_hys == b.switch_0_hys && a.switch_1_type == b.switch_1_type &&
           a.switch_1_pos == b.switch_1_pos && a.switch_1_hys == b.switch_1_hys &&
           TextOf(a.serial_no) == TextOf(b.serial_no) && TextOf(a.type) == TextOf(b.type) &&
           TextOf(a.units) == TextOf(b.units) && a.cal_day == b.cal_day && a.cal_month == b.cal_month &&
           a.cal_year == b.cal_year;
}
