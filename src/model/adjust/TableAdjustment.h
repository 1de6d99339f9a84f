#pragma once
// The linearisation table computed from an as-found check. The unit reads
// correctly when its table maps the pointer's measured position at each
// reference to that reference; so each table point keeps its reading and
// current and takes the position the measured (reference, position) curve
// gives for its reading: the measured position itself where a test point lies
// on the point, elsewhere interpolated between the two test points around it,
// the shorter way across 0/360 deg as the unit's angles run. A point outside
// the measured references is not guessed at: the adjustment is refused.
//
// Rising and falling points at one test point are averaged; their difference
// is hysteresis, which no table removes, and is named when it exceeds the
// reading tolerance. The result passes the rules a table typed by hand must
// pass, or is refused with their message. Set points stored as positions move
// with the table so that they switch at the same readings, their hysteresis
// kept the same share of full scale.

#include <string>
#include <vector>

#include "model/unit/CalParams.h"
#include "model/check/CheckPlan.h"
#include "model/check/CheckPoint.h"

// One point of the measured curve: what the reference showed and where the
// pointer stood, rising and falling averaged.
struct MeasuredPoint {
    double reference = 0.0;  // gauge units
    double position = 0.0;   // 0.1 deg, 0 to below 3600
};

// A test point whose rising and falling readings differ by more than the tolerance.
struct HysteresisNote {
    double target = 0.0;      // gauge units
    double hysteresis = 0.0;  // % of the gauge span, |rising error - falling error|
};

enum class TableAdjustmentError {
    None,
    TableUnusable,       // the table the check was judged against cannot be adjusted
    PointUnjudged,       // a test point has no verdict (no reading, no meter current...)
    TooFewPoints,        // fewer than two test points
    ReferencesUnsorted,  // the references do not run one way from the 0 % end
    PointNotMeasured,    // a table point's reading lies outside the measured references
    TableRule,           // the result breaks a table rule; `message` is the rule's own
};

struct TableAdjustment {
    TableAdjustmentError error = TableAdjustmentError::None;
    std::string message;               // the refusal; empty for None
    int tableCode = 0;                 // TableRule: CheckTable's code, or 0 for an end-position rule
    CalParams table{};                 // the adjusted set (None only)
    std::vector<MeasuredPoint> curve;  // in the plan's order from the 0 % end
    std::vector<HysteresisNote> hysteresis;
};

// The set `table` with its positions moved so that it reads the as-found
// check's `points` (taken with `plan` against `table`) correctly.
TableAdjustment AdjustTable(const CalParams& table, const CheckPlan& plan, const std::vector<PointResult>& points);

// "Hysteresis at 50 bar is 0.8 % of the span, above the tolerance of 0.5 %: the
// table cannot remove it." for one note.
std::string HysteresisText(const HysteresisNote& note, const CalParams& table, double tolerance);
