/*
 * Computes a zero shift from how far the measured positions lie from those the table gives.
 * AdjustZero looks up each reference with PositionOfReading, averages the signed differences and
 * turns the mean into a shift on the circle, which ShiftedZeroOffset adds to a stored offset. One
 * unusable point refuses the whole result.
 */
#include "model/adjust/ZeroAdjustment.h"

#include <cmath>

#include "model/unit/Angles.h"
#include "model/unit/LinTable.h"

double PositionOfReading(const CalParams& table, double reading) {
    const int n = table.no_of_points;
    if (n < MIN_POINTS || n > MAX_POINTS) return -1.0;
    const double x = reading * READING_COUNTS_PER_UNIT;
    for (int i = 0; i + 1 < n; ++i) {
        const double a = table.point_reading[i];
        const double b = table.point_reading[i + 1];
        // Equal readings would divide by zero, and a position above 3599 is not on the circle;
        // such a segment is passed over.
        if (a == b || table.point_pos[i] > 3599 || table.point_pos[i + 1] > 3599) continue;
        const double share = (x - a) / (b - a);
        if (share < 0.0 || share > 1.0) continue;
        const double at = table.point_pos[i] + share * AngleDiff(table.point_pos[i], table.point_pos[i + 1]);
        // Brings a segment that crosses 0 back onto the circle: halfway along an arc of 200 from
        // 3500 is 3600, returned as 0.
        return std::fmod(at, 3600.0);
    }
    return -1.0;
}

ZeroAdjustment AdjustZero(const CalParams& table, const std::vector<PointResult>& points) {
    ZeroAdjustment out;
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PointResult& p = points[i];
        const double expected = PositionOfReading(table, p.reference);
        if (p.error != PointError::None || expected < 0.0) {
            out.refused = true;
            out.message = "Test point " + std::to_string(i + 1) +
                          " gives no position error (no verdict, or a reference outside the table's readings); "
                          "the zero offset cannot be computed from it.";
            return out;
        }
        double error = std::fmod(p.position - expected, 3600.0);
        // Measured 5 against expected 3595 gives -3590, corrected to 10; uncorrected, it would
        // swamp the mean.
        if (error < -1800.0) error += 3600.0;
        if (error >= 1800.0) error -= 3600.0;
        sum += error;
        ++count;
    }
    if (count == 0) {
        out.refused = true;
        out.message = "The check holds no test point to compute the zero offset from.";
        return out;
    }
    out.meanError = sum / count;
    // The shift takes the mean error away, in whole steps.
    const long steps = std::lround(-out.meanError);
    // The remainder of a negative number is negative, hence the added turn: a mean error of 12.4
    // gives -12 steps and a shift of 3588.
    out.shift = static_cast<uint16_t>(((steps % 3600) + 3600) % 3600);
    return out;
}

uint16_t ShiftedZeroOffset(uint16_t offset, uint16_t shift) {
    // The unset mark is tested before the modulo, which would turn 0xFFFF into a plausible 735.
    return AngleSum(offset == NOT_SET_16 ? uint16_t{0} : static_cast<uint16_t>(offset % 3600),
                    static_cast<uint16_t>(shift % 3600));
}
