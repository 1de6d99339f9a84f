/*
 * Works out what a new parameter set would change: the fields that differ, and the reading each
 * checked point would then give. ExpectedAfter sends each point's shifted position through the new
 * table and compares the result with the point's reference. Failed points are skipped, so its
 * results can't be matched to `points` by index.
 */
#include "model/adjust/AdjustmentPreview.h"

#include <cmath>
#include <limits>

#include "model/unit/Angles.h"
#include "model/form/FieldInForm.h"
#include "model/unit/TableSpan.h"

std::vector<FieldDifference> AdjustmentChanges(const CalParams& before, const CalParams& after) {
    // The form's description takes the new set as the "file" side.
    return CompareInForm(after, before);
}

std::vector<std::string> AdjustmentChangeLines(const CalParams& before, const CalParams& after) {
    std::vector<std::string> lines;
    // `before` is the unit side and FormatChange prints that side first, so lines run old -> new.
    for (const FieldDifference& d : AdjustmentChanges(before, after)) lines.push_back(FormatChange(d));
    return lines;
}

std::vector<ExpectedPoint> ExpectedAfter(const CalParams& after, const CheckPlan& plan,
                                         const std::vector<PointResult>& points, uint16_t zeroShift) {
    std::vector<ExpectedPoint> out;
    const double gaugeSpan = GaugeSpan(SpanOfTable(after));
    // The span is the divisor of the error below.
    if (gaugeSpan == 0.0) return out;
    for (const PointResult& p : points) {
        if (p.error != PointError::None) continue;
        // The unit reads its position in whole steps.
        const long steps = std::lround(p.position) + zeroShift % 3600;
        // Wraps onto 0..3599: 3595 shifted by 10 is 3605, which becomes 5.
        const uint16_t position = static_cast<uint16_t>(((steps % 3600) + 3600) % 3600);
        const int16_t reading = PosToReading(after, position);
        ExpectedPoint e;
        e.target = p.target;
        e.reference = p.reference;
        e.position = position;
        if (reading == NO_READING) {
            // NaN compares false with everything, so test outsideSpan first.
            e.reading = e.readingError = std::numeric_limits<double>::quiet_NaN();
            e.outsideSpan = true;
            out.push_back(e);
            continue;
        }
        e.reading = reading / READING_COUNTS_PER_UNIT;
        const double error = (e.reading - e.reference) * 100.0 / gaugeSpan;
        e.readingError = RoundedError(error);
        // Judged on the unrounded error, so rounding can't change the verdict.
        e.passes = WithinTolerance(error, plan.readingTolerance);
        out.push_back(e);
    }
    return out;
}
