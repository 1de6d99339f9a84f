#pragma once
// What an adjustment is shown as before it is written: the change list in the
// form's terms (the same lines as a write's), and the errors each test point of
// the as-found check is expected to have after it, from the pointer's measured
// position read through the adjusted table (moved by a zero shift).

#include <cstdint>
#include <string>
#include <vector>

#include "model/unit/CalCompare.h"
#include "model/unit/CalParams.h"
#include "model/check/CheckPlan.h"
#include "model/check/CheckPoint.h"

struct ExpectedPoint {
    double target = 0.0;        // gauge units
    double reference = 0.0;     // gauge units
    double position = 0.0;      // 0.1 deg, measured (and shifted)
    double reading = 0.0;       // gauge units the adjusted set reads there; NaN outside its span
    double readingError = 0.0;  // % of the gauge span, to 0.0001; NaN outside the span
    bool passes = false;        // within the plan's reading tolerance
    bool outsideSpan = false;   // the position lies outside the adjusted table: the unit gives no reading
};

// The fields `after` changes against `before`, described as the form shows them.
std::vector<FieldDifference> AdjustmentChanges(const CalParams& before, const CalParams& after);
// Those changes as the write's lines: "Point 2 position [point_pos[1]]: 61.0 -> 61.8 deg".
std::vector<std::string> AdjustmentChangeLines(const CalParams& before, const CalParams& after);

// The expected error at each judged point of `points` with the set `after` and
// the positions moved by `zeroShift` (0.1 deg); a point without a verdict is
// left out, one outside the adjusted table's span is kept as outside it (a
// rising end point below the average of rising and falling, say).
std::vector<ExpectedPoint> ExpectedAfter(const CalParams& after, const CheckPlan& plan,
                                         const std::vector<PointResult>& points, uint16_t zeroShift = 0);
