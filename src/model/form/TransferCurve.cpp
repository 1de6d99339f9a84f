/*
 * Turns a parameter record and a live position into points, marks, ticks and axis ranges for a
 * plot over travel from the first table position. ComputeTransferCurve settles the span first,
 * since the switch marks and the live mark are judged against it. The extremes of the points then
 * choose the reading and current ticks, and those axis ranges are read back from the ticks. A
 * table that fails its check still gets its points, plus the segment FailingTableSegment finds for
 * the code.
 */
#include "model/form/TransferCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "model/unit/Angles.h"
#include "model/unit/LinTable.h"

namespace {

// In tenths of a degree. The not-set 0xFFFF lies above it, so one comparison rejects both unset
// and impossible positions.
constexpr int MAX_ANGLE = 3599;
constexpr uint8_t RELAY_CODE_NO = 1;
constexpr uint8_t RELAY_CODE_NC = 2;

std::string Format(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Equal neighbours count as both rising and falling, as the table check counts them.
int Direction(long a, long b) { return a < b ? 1 : (a > b ? -1 : 0); }

// The first pair that breaks a single trend: an equal pair, or one running
// against the first pair.
template <typename Value>
int FirstTrendBreak(const Value* values, int n) {
    // The first pair sets the trend for the rest: 10, 20, 15 rises first, so the pair at index 1
    // breaks it. If the first pair is equal, the loop returns 0 at once.
    const int first = Direction(values[0], values[1]);
    for (int i = 0; i + 1 < n; ++i) {
        const int d = Direction(values[i], values[i + 1]);
        if (d == 0 || d != first) return i;
    }
    return -1;
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

SwitchMark MakeSwitch(const CalParams& p, SwitchKind kind, uint16_t pos, uint16_t hys, int fsTravel) {
    SwitchMark mark;
    mark.kind = kind;
    if (kind == SwitchKind::TimeSwitch) {
        mark.label = "Time SW";
        mark.active = true;
    } else {
        const uint8_t type = kind == SwitchKind::Relay1 ? p.switch_0_type : p.switch_1_type;
        const char* typeText = type == RELAY_CODE_NO ? "NO" : (type == RELAY_CODE_NC ? "NC" : "OFF");
        mark.label = std::string(kind == SwitchKind::Relay1 ? "RE1 " : "RE2 ") + typeText;
        mark.active = type == RELAY_CODE_NO || type == RELAY_CODE_NC;
    }
    // Label and active are already filled, so a mark left unshown still names its switch and
    // state.
    if (pos > MAX_ANGLE) return mark;
    const int16_t reading = PosToReading(p, pos);
    const int travel = AngleDiff(p.point_pos[0], pos);
    // A set point the table gives no reading for is not on the curve.
    if (reading == NO_READING || travel > fsTravel) return mark;
    mark.shown = true;
    mark.travel = travel;
    mark.reading = reading * 0.1;
    // An unset hysteresis counts as 0, otherwise the band would reach 65535 tenths to the left.
    // The lower end is not cut at the start of the axis: travel 50 with hysteresis 80 gives a band
    // from -30 to 50.
    const int band = hys == NOT_SET_16 ? 0 : hys;
    mark.bandFrom = travel - band;
    mark.bandTo = travel;
    return mark;
}

LiveMark MakeLiveMark(const CalParams& p, const LivePosition& live, int fsTravel, const std::string& units) {
    LiveMark mark;
    if (!live.valid || live.pos > MAX_ANGLE) return mark;
    mark.shown = true;
    mark.pos = live.pos;
    const uint16_t pos0 = p.point_pos[0];
    const int travel = AngleDiff(pos0, live.pos);
    mark.inSpan = travel <= fsTravel;
    if (mark.inSpan) {
        mark.travel = travel;
    } else {
        // Outside the span: at the end it is nearer to.
        const uint16_t last = p.point_pos[ClampPointCount(p.no_of_points) - 1];
        // Compares the way back to the last point with the way on to the first. For a span from
        // 225.0 to 135.0 deg, a pointer at 150.0 is 150 tenths past the end and 750 before the
        // start, so it is drawn at the 100 % end; a tie goes there too.
        mark.travel = AngleDiff(last, live.pos) <= AngleDiff(live.pos, pos0) ? fsTravel : 0;
    }
    // Outside the span the table gives no reading (a broken table may still
    // yield a number there; it means nothing).
    const int16_t reading = PosToReading(p, live.pos);
    mark.hasReading = mark.inSpan && reading != NO_READING;
    mark.reading = reading * 0.1;
    mark.hasCurrent = live.outC != NOT_SET_16;
    // Computed even for 0xFFFF, where it comes to about 512 mA; hasCurrent tells whether it
    // counts.
    mark.currentMa = live.outC / 128.0;

    mark.label = Format("%.1f deg", live.pos * 0.1);
    if (mark.hasReading) mark.label += "   " + Format("%.1f", mark.reading) + " " + units;
    if (!mark.inSpan) mark.label += "   (outside the span)";
    mark.label += mark.hasCurrent ? "   " + Format("%.2f mA", mark.currentMa) : std::string("   Err Cal");
    return mark;
}

}  // namespace

int FailingTableSegment(const CalParams& p, int code) {
    const int n = ClampPointCount(p.no_of_points);
    switch (code) {
        case TABLE_POS_EQUAL:
        case TABLE_POS_TWO_DESCENTS:
        case TABLE_POS_PAST_START: {
            // The same walk as the check, stopping where it stops.
            int descents = 0;
            for (int i = 1; i < n; ++i) {
                if (p.point_pos[i] == p.point_pos[i - 1]) return i - 1;
                if (p.point_pos[i] < p.point_pos[i - 1] && ++descents > 1) return i - 1;
                // One descent is the allowed pass through 0.0 deg; after it, positions must stay
                // below the first. With 3500, 100, 3550 the step to 100 is fine, but 3550 is past
                // 3500, so segment 1 is returned.
                if (descents >= 1 && p.point_pos[i] >= p.point_pos[0]) return i - 1;
            }
            return -1;
        }
        case TABLE_FS_CROSSES_180:
            // The segment that runs over 180.0 deg, the start of the revolution.
            for (int i = 0; i + 1 < n; ++i) {
                const int toSeam = AngleDiff(p.point_pos[i], 1800);
                // A point exactly on 180.0 deg belongs to the segment ending there, not to the one
                // starting there: 1700 to 1800 gives 100 <= 100 and matches, while a start at 1800
                // gives a distance of 0 and is passed over.
                if (toSeam > 0 && toSeam <= AngleDiff(p.point_pos[i], p.point_pos[i + 1])) return i;
            }
            return -1;
        case TABLE_READING_TREND:
            return FirstTrendBreak(p.point_reading, n);
        case TABLE_OUTPUT_MISSING:
            // Testing both ends gives a last point below the limit a segment too: with five points
            // and only point 4 too low, the result is 3.
            for (int i = 0; i + 1 < n; ++i)
                if (p.point_current[i] < 4 || p.point_current[i + 1] < 4) return i;
            return -1;
        case TABLE_OUTPUT_TREND:
            return FirstTrendBreak(p.point_current, n);
        default:
            return -1;
    }
}

std::vector<AxisTick> NiceTicks(double low, double high, int maxTicks, int decimals) {
    if (high < low) std::swap(low, high);
    // A range without width would make the logarithm below minus infinity and the step 0, so it is
    // opened by 1 on both sides.
    if (high - low < 1e-9) {
        low -= 1.0;
        high += 1.0;
    }
    if (maxTicks < 2) maxTicks = 2;
    const double rough = (high - low) / (maxTicks - 1);
    double step = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        // Takes the first factor whose steps span the range. For 0 to 87 with 8 ticks the rough
        // step is 12.4 and the power of ten 10; 7 steps of 10 reach only 70, 7 of 20 reach 140, so
        // the step is 20 and the ticks run from 0 to 100.
        if (step * factor * (maxTicks - 1) >= high - low - 1e-9) {
            step *= factor;
            break;
        }
    }
    // Whole steps may still need one more tick than asked: widen the step once.
    while (std::floor(high / step + 1e-9) - std::ceil(low / step - 1e-9) + 1 > maxTicks) step *= 2.0;
    const long first = std::lround(std::floor(low / step + 1e-9));
    const long last = std::lround(std::ceil(high / step - 1e-9));
    std::vector<AxisTick> ticks;
    char format[16];
    // Builds the number format itself: 1 decimal gives "%.1f".
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    // Multiplying a whole index by the step keeps rounding errors from adding up along the axis.
    for (long k = first; k <= last; ++k) {
        double value = static_cast<double>(k) * step;
        if (std::fabs(value) < step * 1e-9) value = 0.0;  // no "-0.0"
        ticks.push_back(AxisTick{value, Format(format, value)});
    }
    return ticks;
}

std::vector<AxisTick> TravelTicks(uint16_t pos0, int travelMax, int maxTicks) {
    // Steps in 0.1 deg that divide the whole circle, so ticks fall on the same
    // angles on both sides of 0.0 deg.
    static const int steps[] = {10, 20, 50, 100, 150, 300, 450, 900, 1800};
    int step = steps[std::size(steps) - 1];
    for (int s : steps) {
        if (travelMax / s + 1 <= maxTicks) {
            step = s;
            break;
        }
    }
    std::vector<AxisTick> ticks;
    // Travel to the first angle that is a multiple of the step. From 220.0 deg with steps of 45 it
    // is 50 tenths, so the first label is 225. The outer remainder makes it 0 instead of a full
    // step when the start already lies on a multiple.
    const int start = (step - pos0 % step) % step;
    for (int travel = start; travel <= travelMax; travel += step) {
        const int angle = (pos0 + travel) % 3600;
        ticks.push_back(AxisTick{static_cast<double>(travel), Format("%.0f", angle * 0.1)});
    }
    return ticks;
}

TransferCurve ComputeTransferCurve(const CalParams& params, const LivePosition& live) {
    TransferCurve curve;
    const int n = ClampPointCount(params.no_of_points);
    const uint16_t pos0 = params.point_pos[0];
    const uint16_t posLast = params.point_pos[n - 1];
    curve.units = TextOf(params.units);
    if (curve.units.empty()) curve.units = "units";

    const bool endsValid = pos0 <= MAX_ANGLE && posLast <= MAX_ANGLE;
    curve.fsTravel = endsValid ? AngleDiff(pos0, posLast) : 0;
    curve.travelMax = curve.fsTravel;
    for (int i = 0; i < n; ++i) {
        CurvePoint point;
        point.pos = params.point_pos[i];
        point.valid = point.pos <= MAX_ANGLE && pos0 <= MAX_ANGLE;
        point.travel = point.valid ? AngleDiff(pos0, point.pos) : 0;
        point.reading = params.point_reading[i] * 0.1;
        point.hasCurrent = params.point_current[i] != NOT_SET_16;
        point.currentMa = params.point_current[i] / 128.0;
        if (point.valid) curve.travelMax = std::max(curve.travelMax, point.travel);
        curve.points.push_back(point);
    }
    // Equal end positions leave no span; the axis still needs a width.
    if (curve.travelMax < 10) curve.travelMax = 10;
    if (pos0 <= MAX_ANGLE) curve.label0 = Format("0 %% FS %.1f deg", pos0 * 0.1);
    if (posLast <= MAX_ANGLE) curve.label100 = Format("100 %% FS %.1f deg", posLast * 0.1);

    curve.checkCode = CheckTable(params);
    if (curve.checkCode != TABLE_OK) {
        curve.failSegment = FailingTableSegment(params, curve.checkCode);
        curve.failOnCurrent = curve.checkCode == TABLE_OUTPUT_MISSING || curve.checkCode == TABLE_OUTPUT_TREND;
        curve.checkMessage = OneLine(CheckTableMessage(curve.checkCode));
    }

    curve.errorCurrentMa = params.output_error_value / 128.0;
    curve.switches.push_back(
        MakeSwitch(params, SwitchKind::Relay1, params.switch_0_pos, params.switch_0_hys, curve.fsTravel));
    curve.switches.push_back(
        MakeSwitch(params, SwitchKind::Relay2, params.switch_1_pos, params.switch_1_hys, curve.fsTravel));
    curve.switches.push_back(MakeSwitch(params, SwitchKind::TimeSwitch, params.sw_pos, params.sw_hys, curve.fsTravel));

    double rMin = curve.points.front().reading, rMax = rMin;
    for (const CurvePoint& p : curve.points) {
        rMin = std::min(rMin, p.reading);
        rMax = std::max(rMax, p.reading);
    }
    // Starting from the error current keeps its level inside the axis range. Points without a
    // current are skipped, as their 0xFFFF would stretch the axis to about 512 mA.
    double cMin = curve.errorCurrentMa, cMax = curve.errorCurrentMa;
    for (const CurvePoint& p : curve.points) {
        if (!p.hasCurrent) continue;
        cMin = std::min(cMin, p.currentMa);
        cMax = std::max(cMax, p.currentMa);
    }
    curve.readingTicks = NiceTicks(rMin, rMax, 8, 1);
    curve.currentTicks = NiceTicks(cMin, cMax, 8, 1);
    curve.readingMin = curve.readingTicks.front().value;
    curve.readingMax = curve.readingTicks.back().value;
    curve.currentMin = curve.currentTicks.front().value;
    curve.currentMax = curve.currentTicks.back().value;
    curve.travelTicks = pos0 <= MAX_ANGLE ? TravelTicks(pos0, curve.travelMax, 9) : std::vector<AxisTick>{};

    // Without two valid ends there is no span to place the pointer in, so the default mark stays,
    // which is not shown.
    if (endsValid) curve.live = MakeLiveMark(params, live, curve.fsTravel, curve.units);
    return curve;
}
