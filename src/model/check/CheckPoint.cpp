/*
 * Judges one measured point: finds the current the table assigns to the reference, takes the
 * errors of reading and current as a share of their spans, and compares them with the plan's
 * tolerances in whole steps. EvaluatePoint leads the way through ExpectedCurrent and the rounding
 * helpers, and stops early with an error and a message when an input or the table allows no
 * verdict. CheckPasses then combines the judged points into one verdict. The functions share no
 * state beyond their arguments.
 */
#include "model/check/CheckPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/unit/TableSpan.h"

namespace {

// Errors far past any tolerance are held here before they become steps, so
// that the conversion to a whole number stays defined.
constexpr double ERROR_LIMIT = 1e12;

// Both the error and the tolerance go through this rounding, which makes their comparison exact.
// At the limit the product is 1e16, which still fits a long long. 0.5 % becomes 5000 steps.
long long ErrorSteps(double percent) {
    return std::llround(std::clamp(percent, -ERROR_LIMIT, ERROR_LIMIT) * ERROR_STEPS_PER_PERCENT);
}

// The result comes in as filled so far and leaves with its pass flags still false, so a point
// without a verdict cannot count as passed.
PointResult Unjudged(PointResult result, PointError error, const char* message) {
    result.error = error;
    result.message = message;
    return result;
}

}  // namespace

std::optional<double> ExpectedCurrent(const CalParams& table, double reading) {
    const int n = table.no_of_points;
    // Fewer than two points leave nothing to interpolate, and a count above MAX_POINTS would read
    // past the arrays.
    if (n < 2 || n > MAX_POINTS || !std::isfinite(reading)) return std::nullopt;
    for (int k = 0; k < n; ++k) {
        // Positions are in tenths of a degree, so 3599 is the last one on the circle. One unusable
        // point rejects the whole table, even when the reading lies in another segment.
        if (table.point_pos[k] > 3599 || table.point_current[k] == NOT_SET_16) return std::nullopt;
        if (k > 0 && table.point_pos[k] == table.point_pos[k - 1]) return std::nullopt;
    }
    const double x = reading * READING_COUNTS_PER_UNIT;
    const double r0 = table.point_reading[0];
    const double rN = table.point_reading[n - 1];
    const auto mA = [](double counts) { return counts / CURRENT_COUNTS_PER_MA; };
    // Past either end the pointer stands at that end's position, as the unit's
    // own search for a reading's position has it.
    if ((r0 <= rN && x <= r0) || (r0 > rN && x >= r0)) return mA(table.point_current[0]);
    if ((r0 <= rN && x >= rN) || (r0 > rN && x <= rN)) return mA(table.point_current[n - 1]);
    // The first enclosing segment decides, in either direction of reading. Between 0 counts at 4
    // mA and 500 counts at 12 mA, a reading of 125 counts gives 4 + 125 * 8 / 500 = 6 mA.
    for (int i = 0; i <= n - 2; ++i) {
        const double ra = table.point_reading[i];
        const double rb = table.point_reading[i + 1];
        // A flat segment would divide by zero below; its reading is also an end of the
        // neighbouring segment.
        if (ra == rb) continue;
        const bool encloses = ra < rb ? (ra <= x && x <= rb) : (rb <= x && x <= ra);
        if (!encloses) continue;
        const double ca = table.point_current[i];
        const double cb = table.point_current[i + 1];
        return mA(ca + (x - ra) * (cb - ca) / (rb - ra));
    }
    return std::nullopt;
}

// Uses the same steps as the verdict, so the error kept in the result agrees with whether it
// passed.
double RoundedError(double percent) { return static_cast<double>(ErrorSteps(percent)) / ERROR_STEPS_PER_PERCENT; }

bool WithinTolerance(double error, double tolerance) {
    const long long steps = ErrorSteps(error);
    return (steps < 0 ? -steps : steps) <= ErrorSteps(tolerance);
}

PointResult EvaluatePoint(const CalParams& table, const CheckPlan& plan, const PointTaken& taken) {
    // The taken values are copied before any test, so a point refused below still shows what was
    // measured. The expected current, the errors and the passes keep their defaults until the
    // point can be judged.
    PointResult result;
    result.target = taken.target;
    result.position = taken.position;
    // Without a reference value the target stands in for it, and the point is judged as if the
    // gauge stood exactly there.
    result.reference = taken.reference.value_or(taken.target);
    result.expectedReading = result.reference;
    result.reading = taken.reading;
    result.reportedCurrent = taken.reportedCurrent;
    result.meterUsed = plan.meter;
    result.outsideShare = taken.outsideShare;
    result.unsettled = taken.unsettled;

    if (!std::isfinite(result.reference))
        return Unjudged(result, PointError::ReferenceNotANumber, "The reference value is not a number.");
    // The limit is tested on the rounded count, since readings must fit a signed 16 bit number.
    // The finite test above has to come first, as a NaN would pass both comparisons.
    const double referenceCounts = std::round(result.reference * READING_COUNTS_PER_UNIT);
    if (referenceCounts < std::numeric_limits<int16_t>::min() || referenceCounts > std::numeric_limits<int16_t>::max())
        return Unjudged(result, PointError::ReferenceOutsideRange,
                        "The reference value is beyond any reading the unit can give.");
    if (!std::isfinite(taken.reading))
        return Unjudged(result, PointError::ReadingNotANumber, "The unit gave no reading at this point.");
    if (!std::isfinite(taken.reportedCurrent))
        return Unjudged(result, PointError::CurrentNotANumber, "The unit reported no output current at this point.");
    // A meter value that is present but not finite counts as missing too. Without a meter in the
    // plan this field is not looked at.
    if (plan.meter && !(taken.meterCurrent && std::isfinite(*taken.meterCurrent)))
        return Unjudged(result, PointError::MeterMissing, "The meter's current is missing for this point.");

    const TableSpan span = SpanOfTable(table);
    const double gaugeSpan = GaugeSpan(span);
    const double currentSpan = CurrentSpan(span);
    const std::optional<double> expected = ExpectedCurrent(table, result.reference);
    // Both spans are divisors below, so a zero in either leaves the errors undefined.
    if (!expected || gaugeSpan == 0.0 || currentSpan == 0.0)
        return Unjudged(result, PointError::TableUnusable,
                        "The linearisation table gives no output current for the reference.");
    result.expectedCurrent = *expected;
    result.measuredCurrent = plan.meter ? *taken.meterCurrent : taken.reportedCurrent;

    // A reading of 50.8 against 50.0 on a span of 100 gives 0.8 %; a current of 12.1 mA against
    // 12.0 on a 16 mA span gives 0.625 %.
    const double readingError = (result.reading - result.expectedReading) * 100.0 / gaugeSpan;
    const double currentError = (result.measuredCurrent - result.expectedCurrent) * 100.0 / currentSpan;
    result.readingError = RoundedError(readingError);
    result.currentError = RoundedError(currentError);
    result.readingPasses = WithinTolerance(readingError, plan.readingTolerance);
    result.currentPasses = WithinTolerance(currentError, plan.currentTolerance);
    result.passes = result.readingPasses && result.currentPasses;
    return result;
}

std::string PointTakenNote(const PointResult& point) {
    std::string note = point.unsettled ? "taken unsettled" : "";
    if (point.outsideShare > 0.0) {
        // Whole percent, but never 0 % for a share that is there.
        const long long percent = std::max(1LL, std::llround(point.outsideShare * 100.0));
        note += (note.empty() ? "" : "; ") + std::to_string(percent) + " % of the polls outside the span";
    }
    return note;
}

bool CheckPasses(const std::vector<PointResult>& points) {
    // all_of is true for an empty list, so a check without points has to be turned down here.
    if (points.empty()) return false;
    return std::all_of(points.begin(), points.end(),
                       [](const PointResult& p) { return p.error == PointError::None && p.passes; });
}
