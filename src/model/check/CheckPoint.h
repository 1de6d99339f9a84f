#pragma once
// One test point of a measured check judged: what the reference showed, what
// the unit made of it (its reading and the current it reported, the medians
// of the settled polls), and, with an external meter, the current the meter
// read. The expected reading is the reference; the expected current is the
// table's own value for the reference, interpolated between the readings and
// currents of the points that enclose it, unrounded: the unit's position and
// current steps belong to what it reports, not to what it should drive.
//
// Errors are kept to 0.0001 % of their span and compared with the tolerance
// in those steps, as whole numbers: an error exactly at the tolerance passes,
// whatever the last bit of the division that made it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/unit/CalParams.h"
#include "model/check/CheckPlan.h"

constexpr double ERROR_STEPS_PER_PERCENT = 10000.0;

// The currents an external meter on a 4 to 20 mA loop (with its error levels)
// can show; a typed or filed value outside is a slip, not a measurement.
constexpr double CHECK_METER_MIN_MA = 0.0;
constexpr double CHECK_METER_MAX_MA = 25.0;

struct PointTaken {
    double target = 0.0;                 // gauge units
    std::optional<double> reference;     // what the reference shows; none: the target
    double position = 0.0;               // 0.1 deg, median of the settled polls
    double reading = 0.0;                // gauge units, median of the settled polls
    double reportedCurrent = 0.0;        // mA, median of the settled polls
    std::optional<double> meterCurrent;  // mA, typed from the external meter
    double outsideShare = 0.0;           // of the polls it was taken from, the share outside the span (0 to 1)
    bool unsettled = false;              // taken as it stood, before the settle rule called it steady
};

enum class PointError {
    None,
    ReferenceNotANumber,
    ReferenceOutsideRange,
    ReadingNotANumber,
    CurrentNotANumber,
    MeterMissing,
    TableUnusable,
};

struct PointResult {
    PointError error = PointError::None;
    std::string message;  // why the point has no verdict; empty when it has one

    double target = 0.0;  // gauge units
    double position = 0.0;
    double reference = 0.0;        // gauge units
    double expectedReading = 0.0;  // gauge units
    double expectedCurrent = 0.0;  // mA
    double reading = 0.0;          // gauge units
    double reportedCurrent = 0.0;  // mA, as the unit reported it
    bool meterUsed = false;
    double measuredCurrent = 0.0;  // mA: the meter's when one is used, else the reported one
    double readingError = 0.0;     // % of the gauge span, reading - expected, to 0.0001
    double currentError = 0.0;     // % of the current span, measured - expected, to 0.0001
    bool readingPasses = false;
    bool currentPasses = false;
    bool passes = false;
    double outsideShare = 0.0;  // of the polls it was taken from, the share outside the span (0 to 1)
    bool unsettled = false;     // "taken unsettled": before the settle rule called it steady
};

// The output current in mA the table assigns to a reading in gauge units
// (past the table's ends, the end's current), or none when the table cannot
// drive one (a point without a position or current, two points at one position).
std::optional<double> ExpectedCurrent(const CalParams& table, double reading);

// Judges one taken point against `table` with `plan`'s tolerances and meter.
PointResult EvaluatePoint(const CalParams& table, const CheckPlan& plan, const PointTaken& taken);

// An error in % rounded to the steps it is kept in.
double RoundedError(double percent);
// True when `error` (in %) lies within +- `tolerance` (in %), both in 0.0001 % steps.
bool WithinTolerance(double error, double tolerance);

// How the point was taken when not as usual: "taken unsettled", "14 % of the
// polls outside the span", both joined by "; "; empty otherwise.
std::string PointTakenNote(const PointResult& point);

// The check's overall verdict: every point judged and passing (and at least one).
bool CheckPasses(const std::vector<PointResult>& points);
