#pragma once
// What a measured check is to take: its test points across the gauge span,
// rising and optionally back down again for hysteresis, the tolerances each
// point is held against, whether an external meter measures the loop current,
// and the rule by which the unit's reading counts as steady. A plain record;
// ValidatePlan says what in it cannot be checked against a given table.

#include <string>
#include <vector>

#include "model/unit/CalParams.h"

constexpr int CHECK_MAX_POINTS = 21;

enum class PointScale {
    PercentOfSpan,  // 0 at the 0 % FS reading, 100 at the 100 % FS reading
    GaugeUnits,
};

struct CheckPlan {
    std::vector<double> points{0.0, 25.0, 50.0, 75.0, 100.0};  // from the 0 % end towards the 100 % end
    PointScale scale = PointScale::PercentOfSpan;
    bool falling = false;           // then the same points back down, the top one not repeated
    double readingTolerance = 0.5;  // +- % of the gauge span
    double currentTolerance = 0.5;  // +- % of the table's current span
    bool meter = false;             // the loop current is read on an external meter
    double settleBand = 0.1;        // % of the gauge span the readings stay within
    int settleMs = 2000;            // for this long
    // +- % of the gauge span around a target within which the gauge counts as
    // brought there; a reading settled outside it is asked about, not taken.
    double window = 10.0;
    int pointTimeoutMs = 60000;  // unattended: how long a point may take before the check ends
};

enum class PlanError {
    None,
    TableUnusable,
    NoPoints,
    TooManyPoints,
    PointNotANumber,
    PercentOutOfRange,
    PointOutsideSpan,
    PointsNotRising,
    ReadingToleranceNotPositive,
    CurrentToleranceNotPositive,
    SettleBandNotPositive,
    SettleTimeNotPositive,
    WindowNotPositive,
    PointTimeoutNotPositive,
};

struct PlanCheck {
    PlanError error = PlanError::None;
    std::string message;  // one line for the user; empty for None
    int point = -1;       // the index of the test point at fault, -1 when none is
};

// The first thing that keeps `plan` from being taken against `table`, or None.
PlanCheck ValidatePlan(const CheckPlan& plan, const CalParams& table);
// The same for what can be judged before any table is read: everything but
// targets in gauge units against the span, and the table itself.
PlanCheck ValidatePlanAlone(const CheckPlan& plan);

// One point of the check in the order it is taken.
struct CheckTarget {
    double target = 0.0;   // gauge units
    double percent = 0.0;  // of the span
    bool descending = false;
};

// The points of a valid plan in the order they are taken: the rising points,
// then (falling) the same ones back down without the top one again.
std::vector<CheckTarget> PlanTargets(const CheckPlan& plan, const CalParams& table);

// The settle band in gauge units.
double SettleBandUnits(const CheckPlan& plan, const CalParams& table);
// The bands the settle rule holds a point's polls to: the plan's band, but
// never narrower than what the unit can resolve near the target, two steps of
// the reading (0.1 unit) and two steps of the pointer (0.1 deg) made into a
// reading by the table's slope there; and the same band as the pointer's
// positions, never narrower than two of its steps.
struct SettleBands {
    double reading = 0.0;   // gauge units
    double position = 0.0;  // 0.1 deg
};
SettleBands SettleBandsAt(const CheckPlan& plan, const CalParams& table, double target);

// The half width of the window around a target, in gauge units.
double WindowUnits(const CheckPlan& plan, const CalParams& table);
