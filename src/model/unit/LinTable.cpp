/*
 * Works on the table inside a CalParams record, in raw counts. Each function that walks the table
 * first brings the point count into 2..20, so a bad no_of_points cannot index outside the arrays.
 * RebuildTable and RecalculateOutputs change the record in place by interpolating between the end
 * points, while CheckTable just reports the first rule broken and CheckTableMessage turns its code
 * into text.
 */
#include "model/unit/LinTable.h"

#include "model/unit/Angles.h"
#include "model/unit/Counts.h"

int ClampPointCount(int n) {
    if (n < MIN_POINTS) return MIN_POINTS;
    if (n > MAX_POINTS) return MAX_POINTS;
    return n;
}

void RebuildTable(CalParams& p, int k) {
    const int m = ClampPointCount(p.no_of_points);
    const int n = ClampPointCount(k);
    // The old last point is moved before anything is overwritten or cleared. Going from 5 points
    // to 3, point 4 is copied to point 2 and would otherwise be lost in the final clearing.
    p.point_pos[n - 1] = p.point_pos[m - 1];
    p.point_reading[n - 1] = p.point_reading[m - 1];
    p.point_current[n - 1] = p.point_current[m - 1];
    p.no_of_points = static_cast<uint8_t>(n);

    const double steps = n - 1;
    // The position span comes from AngleDiff and not from a plain subtraction, because the table
    // may run past 359.9 deg and start again at 0.
    const double span = AngleDiff(p.point_pos[0], p.point_pos[n - 1]);
    const double readingSpan = static_cast<double>(p.point_reading[n - 1]) - p.point_reading[0];
    const double currentSpan = static_cast<double>(p.point_current[n - 1]) - p.point_current[0];
    for (int i = 1; i <= n - 2; ++i) {
        // Each inner point is computed from point 0 and not from its neighbour, so rounding does
        // not add up. With readings 0..1000, currents 512..2560 and 5 points, point 1 gets 250 and
        // 512 + 512 = 1024.
        p.point_pos[i] = AngleSum(p.point_pos[0], static_cast<uint16_t>(TruncCount(span / steps * i + 0.5)));
        p.point_reading[i] = static_cast<int16_t>(p.point_reading[0] + TruncCount(readingSpan / steps * i + 0.5));
        p.point_current[i] = static_cast<uint16_t>(p.point_current[0] + TruncCount(currentSpan / steps * i + 0.5));
    }
    // Points left over from a longer table must not stay behind: comparisons cover all 20.
    ClearPointsFrom(p, n);
}

int CheckTable(const CalParams& p) {
    const int n = ClampPointCount(p.no_of_points);

    // One descent is the step past 359.9 deg back to 0; a second would mean another revolution.
    int descents = 0;
    for (int i = 1; i < n; ++i) {
        if (p.point_pos[i] == p.point_pos[i - 1]) return TABLE_POS_EQUAL;
        if (p.point_pos[i] < p.point_pos[i - 1] && ++descents > 1) return TABLE_POS_TWO_DESCENTS;
        // After the descent, positions must stay below the first one. 2250, 3500, 900 passes, but
        // a following 2300 has gone past the start.
        if (descents >= 1 && p.point_pos[i] >= p.point_pos[0]) return TABLE_POS_PAST_START;
    }

    if (AngleDiff(1800, p.point_pos[n - 1]) < AngleDiff(1800, p.point_pos[0])) return TABLE_FS_CROSSES_180;

    bool rising = false;
    bool falling = false;
    for (int i = 0; i + 1 < n; ++i) {
        const int a = p.point_reading[i];
        const int b = p.point_reading[i + 1];
        // An equal pair sets both flags, so a flat step fails the trend check too: 0, 500, 500 is
        // refused.
        if (a <= b) rising = true;
        if (a >= b) falling = true;
    }
    if (rising && falling) return TABLE_READING_TREND;

    rising = falling = false;
    for (int i = 0; i + 1 < n; ++i) {
        const unsigned a = p.point_current[i];
        const unsigned b = p.point_current[i + 1];
        if (a <= b) rising = true;
        if (a >= b) falling = true;
        // Less than 4 counts (4 / 128 = 0.03 mA) counts as not entered. Returning from inside the
        // loop reports this ahead of a wrong trend.
        if (a < 4 || b < 4) return TABLE_OUTPUT_MISSING;
    }
    if (rising && falling) return TABLE_OUTPUT_TREND;
    return TABLE_OK;
}

const char* CheckTableMessage(int code) {
    switch (code) {
        case TABLE_POS_EQUAL:
            return "Pointer position values must have increasing trend!!\nEqual values are not allowed!";
        case TABLE_POS_TWO_DESCENTS:
            return "Only one pointer revolution is allowed!!\nPosition data must have increasing trend "
                   "only!\nAnticlockwise direction only!";
        case TABLE_POS_PAST_START:
            return "Only one pointer revolution is allowed!!\nPlease, check the data";
        case TABLE_FS_CROSSES_180:
            return "FS must be within one revolution (pointer position 0% FS and 100% must be within "
                   "180.0deg and 179.9deg)!!\nZero point cal may be wrong. Do the zero calibration!";
        case TABLE_READING_TREND:
            return "Gauge radings can have positive or negative trend only!!\nPlease, check the data";
        case TABLE_OUTPUT_MISSING:
            return "All output current values must be entered!!\nPlease, check the data";
        case TABLE_OUTPUT_TREND:
            return "Output current values can have positive or negative trend only!!\nPlease, check the data";
        // TABLE_OK and unknown codes both give an empty text, never a null pointer.
        default:
            return "";
    }
}

// Needs the end points' readings and outputs to be right already, as the line is drawn through
// them.
bool RecalculateOutputs(CalParams& p) {
    const int n = ClampPointCount(p.no_of_points);
    if (n <= 2) return false;
    const double r0 = p.point_reading[0];
    const double readingSpan = static_cast<double>(p.point_reading[n - 1]) - r0;
    // Equal end readings give no slope to follow.
    if (readingSpan == 0.0) return false;
    const long long o0 = p.point_current[0];
    const long long oLast = p.point_current[n - 1];
    const bool risingOutputs = oLast > o0;
    for (int i = 0; i <= n - 2; ++i) {
        // With outputs 512..2560 and readings 0..1000, a reading of 300 gives 512 + 614.4 + 0.5,
        // cut to 1126. A reading of 1200 would give 2970 and is held at 2560 below. Point 0 has a
        // rise of 0 and so keeps its output.
        const double rise = static_cast<double>(oLast - o0) * (p.point_reading[i] - r0) / readingSpan;
        long long o = TruncCount(static_cast<double>(o0) + rise + 0.5);
        // Held at the last point's output on either trend, and never below zero, so
        // that a reading past the table's end cannot wrap to a huge count.
        if (risingOutputs ? o > oLast : o < oLast) o = oLast;
        if (o < 0) o = 0;
        p.point_current[i] = static_cast<uint16_t>(o);
    }
    return true;
}
