/*
 * Converts between pointer position, gauge reading and output current by straight lines between
 * neighbouring table points. The three conversions check the point count first, then look for the
 * segment that holds the input and interpolate inside it. AngleDiff measures along a segment in
 * the direction of rising angle, which lets a table run through zero, and AngleSum leads back onto
 * the circle.
 */
#include "model/unit/Angles.h"

#include <cmath>
#include <cstdio>

std::string TenthsText(unsigned tenths) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u", tenths / 10u, tenths % 10u);
    return text;
}

uint16_t AngleDiff(uint16_t from, uint16_t to) {
    long d = static_cast<long>(to) - static_cast<long>(from);
    // Both angles must be on the circle; their difference then fits 16 signed bits, and a negative
    // one means the way passes zero. From 3500 to 100 it is -3400, which becomes 200.
    int16_t low = static_cast<int16_t>(static_cast<uint16_t>(d & 0xFFFF));
    long r = low;
    if (low < 0) r += 3600;
    return static_cast<uint16_t>(r & 0xFFFF);
}

uint16_t AngleSum(uint16_t a, uint16_t b) {
    unsigned s = static_cast<unsigned>(a) + static_cast<unsigned>(b);
    // One subtraction is enough for two angles on the circle: 3500 + 200 gives 100.
    if (s >= 3600) s -= 3600;
    return static_cast<uint16_t>(s);
}

int16_t PosToReading(CalParams p, uint16_t pos) {
    const int n = p.no_of_points;
    if (n < 2 || n > MAX_POINTS) return NO_READING;
    // 0xFFFF (not set) and anything else off the circle has no reading.
    if (pos > 3599) return NO_READING;
    for (int i = 0; i <= n - 2; ++i) {
        const uint16_t a = p.point_pos[i];
        const uint16_t b = p.point_pos[i + 1];
        // Segments exclude their end, so a shared point belongs to the segment that starts there;
        // only the last one includes it. A start above the end means the segment runs through
        // zero.
        const bool last = (i == n - 2);
        bool inside;
        if (a == b)
            inside = pos == a;  // a zero-angle segment holds only its own position
        else if (a < b)
            inside = (pos >= a && pos < b) || (last && pos == b);
        else
            inside = pos >= a || pos < b || (last && pos == b);
        if (!inside) continue;
        const double e = AngleDiff(a, pos);
        const double g = AngleDiff(a, b);
        const double dr = static_cast<double>(p.point_reading[i + 1]) - p.point_reading[i];
        // A segment of zero angle has no slope: its start reading stands.
        const double v = (g == 0.0 ? 0.0 : e * dr / g) + p.point_reading[i];
        // Halves round upwards: 2.5 gives 3 and -2.5 gives -2. Between 3500 (reading 0) and 100
        // (reading 100), position 3550 is 50 of 200 steps along and reads 25.
        return static_cast<int16_t>(static_cast<long>(std::floor(v + 0.5)));
    }
    return NO_READING;
}

uint16_t PosToCurrent(const CalParams& p, uint16_t pos) {
    const int n = p.no_of_points;
    if (n < 2 || n > MAX_POINTS) return NO_CURRENT;
    // The whole table is checked before `pos` is looked at, so an unusable table gives NO_CURRENT
    // even for a position off the circle. Refusing equal neighbours also keeps the divisor `g`
    // below from being zero.
    for (int k = 0; k < n; ++k) {
        if (p.point_pos[k] > 3599 || p.point_current[k] == NOT_SET_16) return NO_CURRENT;
        if (k > 0 && p.point_pos[k] == p.point_pos[k - 1]) return NO_CURRENT;
    }
    if (pos > 3599) return p.output_error_value;
    for (int i = 0; i <= n - 2; ++i) {
        const uint16_t a = p.point_pos[i];
        const uint16_t b = p.point_pos[i + 1];
        bool inside = a < b ? (pos >= a && pos < b) : (pos >= a || pos < b);
        if (i == n - 2 && pos == b) inside = true;
        if (!inside) continue;
        const double e = AngleDiff(a, pos);
        const double g = AngleDiff(a, b);
        const double dc = static_cast<double>(p.point_current[i + 1]) - p.point_current[i];
        // A quarter of the way from 512 to 2560 gives 512 + 2048 / 4 = 1024, which is 8 mA.
        return static_cast<uint16_t>(std::floor(p.point_current[i] + e * dc / g + 0.5));
    }
    return p.output_error_value;  // pointer beyond the calibrated span
}

uint16_t ReadingToPos(CalParams p, int16_t x) {
    const int n = p.no_of_points;
    if (n < 2 || n > MAX_POINTS) return NO_POSITION;
    const int r0 = p.point_reading[0];
    const int rN = p.point_reading[n - 1];
    // A reading at or beyond either end gives that end's position, with the comparisons turned
    // round for a table whose readings fall.
    if (r0 > rN) {
        if (x >= r0) return p.point_pos[0];
        if (x <= rN) return p.point_pos[n - 1];
    } else {
        if (x <= r0) return p.point_pos[0];
        if (x >= rN) return p.point_pos[n - 1];
    }
    for (int i = 0; i <= n - 2; ++i) {
        const int ra = p.point_reading[i];
        const int rb = p.point_reading[i + 1];
        // A flat segment has no single position for its reading and would divide by zero.
        if (ra == rb) continue;
        const bool encloses = ra < rb ? (ra <= x && x <= rb) : (rb <= x && x <= ra);
        // The first enclosing segment wins where readings rise and fall again.
        if (!encloses) continue;
        const double g = AngleDiff(p.point_pos[i], p.point_pos[i + 1]);
        // The offset is rounded down, unlike the reading in PosToReading: 100 steps for readings 0
        // to 30 put reading 10 at 33. In a falling segment both differences are negative, so the
        // offset stays positive.
        const double q = std::floor(g * (static_cast<double>(x) - ra) / (static_cast<double>(rb) - ra));
        return AngleSum(p.point_pos[i], static_cast<uint16_t>(q));
    }
    return NO_POSITION;
}
