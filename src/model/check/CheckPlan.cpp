/*
 * Judges whether a check plan can be taken against a linearisation table, then turns a usable plan
 * into the targets to visit and the bands that go with them. Validation runs in stages that return
 * the first fault met as a PlanCheck, and a later stage runs only when the earlier one found
 * nothing. PlanTargets refuses nothing itself, so its plan and table are expected to have passed
 * ValidatePlan. No state is kept between calls; the span is worked out from the table again where
 * it is needed.
 */
#include "model/check/CheckPlan.h"

#include <algorithm>
#include <cmath>

#include "model/unit/Angles.h"
#include "model/unit/LinTable.h"
#include "model/text/NumberText.h"
#include "model/unit/TableSpan.h"

namespace {

// A number as a message shows it: up to four decimals, no trailing zeros.
std::string NumberText(double value) {
    std::string text = FormatFixed(value, 4);
    // Only a text with a decimal point is trimmed, or a whole "100" would lose its own zeros.
    // "45.0000" becomes "45." and then "45".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// A table without a unit text still gives a readable message, such as "45 units".
std::string UnitsText(const CalParams& table) {
    const std::string units = TextOf(table.units);
    return units.empty() ? "units" : units;
}

std::string PointText(const CheckPlan& plan, const CalParams& table, double value) {
    return NumberText(value) + (plan.scale == PointScale::PercentOfSpan ? " %" : " " + UnitsText(table));
}

// A percent value comes back untouched without looking at the span, which lets percent points be
// ordered before a table is known.
double PercentOf(const CheckPlan& plan, const TableSpan& span, double value) {
    return plan.scale == PointScale::PercentOfSpan ? value : ReadingToPercent(span, value);
}

PlanCheck Refuse(PlanError error, std::string message, int point = -1) {
    return PlanCheck{error, std::move(message), point};
}

// A table the unit could not drive an output from gives no expected current.
PlanCheck ValidateTable(const CalParams& table) {
    // The count comes first because the steps below, and the span taken later, read the table's
    // points by index.
    if (table.no_of_points < MIN_POINTS || table.no_of_points > MAX_POINTS)
        return Refuse(PlanError::TableUnusable, "The linearisation table holds " + std::to_string(table.no_of_points) +
                                                    " points; a check needs a table of " + std::to_string(MIN_POINTS) +
                                                    " to " + std::to_string(MAX_POINTS) + ".");
    const int code = CheckTable(table);
    if (code != TABLE_OK) {
        std::string reason = CheckTableMessage(code);
        // PlanCheck's message is promised as one line, so line breaks in the table's own message
        // become spaces.
        for (char& c : reason)
            if (c == '\n') c = ' ';
        return Refuse(PlanError::TableUnusable, "The linearisation table cannot be checked against: " + reason);
    }
    if (PosToCurrent(table, table.point_pos[0]) == NO_CURRENT)
        return Refuse(PlanError::TableUnusable,
                      "The linearisation table cannot be checked against: a point has no position or no current.");
    return PlanCheck{};
}

// Without a table (none yet read) only what holds whatever the table is:
// the count, and targets in % of the span; targets in gauge units need the
// table's span and direction.
PlanCheck ValidatePoints(const CheckPlan& plan, const CalParams* table) {
    const int count = static_cast<int>(plan.points.size());
    if (count == 0) return Refuse(PlanError::NoPoints, "A check needs at least one test point.");
    // The index reported is that of the first point too many: 21 points are allowed at 0 to 20, so
    // the excess starts at 21.
    if (count > CHECK_MAX_POINTS)
        return Refuse(PlanError::TooManyPoints,
                      "A check takes at most " + std::to_string(CHECK_MAX_POINTS) + " test points; " +
                          std::to_string(count) + " were given.",
                      CHECK_MAX_POINTS);
    const bool percent = plan.scale == PointScale::PercentOfSpan;
    // With no table the span comes from a zeroed one. Nothing is judged by it: percent points
    // ignore it and gauge unit points leave the loop before it is used.
    const CalParams none{};
    const CalParams& named = table ? *table : none;
    const TableSpan span = SpanOfTable(named);
    for (int i = 0; i < count; ++i) {
        const double value = plan.points[static_cast<std::size_t>(i)];
        const std::string name = "Test point " + std::to_string(i + 1);
        // This must precede the range and order tests, since comparisons with a NaN are false and
        // would let it through.
        if (!std::isfinite(value)) return Refuse(PlanError::PointNotANumber, name + " is not a number.", i);
        if (percent && (value < 0.0 || value > 100.0))
            return Refuse(PlanError::PercentOutOfRange,
                          name + " (" + PointText(plan, named, value) + ") is outside 0 to 100 % of the span.", i);
        // Without a table a target in gauge units is held only to being a finite number; its order
        // is left open too, because the direction of the span is unknown.
        if (!percent && !table) continue;
        // Units are held against the span's ends themselves: a percentage made
        // from an end can miss 100 by the last bit.
        const bool outside = value < std::min(span.reading0, span.reading100) ||
                             value > std::max(span.reading0, span.reading100);
        // The smaller and larger end are used because the reading may fall from the 0 % end to the
        // 100 % end.
        if (!percent && outside)
            return Refuse(PlanError::PointOutsideSpan,
                          name + " (" + PointText(plan, named, value) + ") is outside the span, " +
                              PointText(plan, named, span.reading0) + " to " + PointText(plan, named, span.reading100) +
                              ".",
                          i);
        if (i > 0) {
            const double before = plan.points[static_cast<std::size_t>(i - 1)];
            // Order is compared in percent, not in units, so a falling span works: with 100 bar at
            // 0 % and 0 bar at 100 %, the points 100, 50, 0 count as 0, 50, 100 %. Two equal
            // points are refused as well.
            if (PercentOf(plan, span, value) <= PercentOf(plan, span, before))
                return Refuse(PlanError::PointsNotRising,
                              "Test points must run from the 0 % end of the span towards the 100 % end: point " +
                                  std::to_string(i + 1) + " (" + PointText(plan, named, value) +
                                  ") is not past point " + std::to_string(i) + " (" + PointText(plan, named, before) +
                                  ").",
                              i);
        }
    }
    return PlanCheck{};
}

PlanCheck ValidateConditions(const CheckPlan& plan) {
    // `!(x > 0)` also refuses a value that is not a number.
    if (!(plan.readingTolerance > 0.0) || !std::isfinite(plan.readingTolerance))
        return Refuse(PlanError::ReadingToleranceNotPositive,
                      "The reading tolerance must be a number above 0 % of the span.");
    if (!(plan.currentTolerance > 0.0) || !std::isfinite(plan.currentTolerance))
        return Refuse(PlanError::CurrentToleranceNotPositive,
                      "The current tolerance must be a number above 0 % of the current span.");
    if (!(plan.settleBand > 0.0) || !std::isfinite(plan.settleBand))
        return Refuse(PlanError::SettleBandNotPositive, "The settle band must be a number above 0 % of the span.");
    if (plan.settleMs <= 0) return Refuse(PlanError::SettleTimeNotPositive, "The settle time must be above 0 s.");
    // The second test also refuses infinity and NaN, so no separate test for a finite value is
    // needed here.
    if (!(plan.window > 0.0) || !(plan.window <= 100.0))
        return Refuse(PlanError::WindowNotPositive,
                      "The window around a target must be above 0 and at most 100 % of the span.");
    if (plan.pointTimeoutMs <= 0)
        return Refuse(PlanError::PointTimeoutNotPositive, "The time a point may take must be above 0 s.");
    return PlanCheck{};
}

}  // namespace

// The table is judged first because the points are then measured against its span. The conditions
// come last, so a plan with several faults reports the table's or a point's before a tolerance's.
PlanCheck ValidatePlan(const CheckPlan& plan, const CalParams& table) {
    PlanCheck check = ValidateTable(table);
    if (check.error == PlanError::None) check = ValidatePoints(plan, &table);
    if (check.error == PlanError::None) check = ValidateConditions(plan);
    return check;
}

PlanCheck ValidatePlanAlone(const CheckPlan& plan) {
    PlanCheck check = ValidatePoints(plan, nullptr);
    if (check.error == PlanError::None) check = ValidateConditions(plan);
    return check;
}

// Builds the way up first, then mirrors it: 0, 50, 100 with falling set gives 0, 50, 100, 50, 0,
// the last two marked descending.
std::vector<CheckTarget> PlanTargets(const CheckPlan& plan, const CalParams& table) {
    const TableSpan span = SpanOfTable(table);
    std::vector<CheckTarget> rising;
    for (double value : plan.points) {
        // An end given in units can come out a hair past 0 or 100 %.
        const double percent = std::clamp(PercentOf(plan, span, value), 0.0, 100.0);
        // A target given in gauge units is kept exactly as given, not taken through percent and
        // back, which could change its last digits.
        const double target = plan.scale == PointScale::GaugeUnits ? value : PercentToReading(span, value);
        rising.push_back(CheckTarget{target, percent, false});
    }
    std::vector<CheckTarget> targets = rising;
    // The size test keeps rbegin() + 1 from stepping past the end of an empty list; a single point
    // has no way back down.
    if (plan.falling && rising.size() > 1) {
        // Starting one past rbegin() leaves out the top point. The loop reads `rising` and appends
        // to the separate `targets`, so growing the list cannot invalidate the iterators.
        for (auto it = rising.rbegin() + 1; it != rising.rend(); ++it) {
            CheckTarget down = *it;
            down.descending = true;
            targets.push_back(down);
        }
    }
    return targets;
}

// A band of 0.1 % on a span of 250 units gives 0.25 units.
double SettleBandUnits(const CheckPlan& plan, const CalParams& table) {
    return GaugeSpan(SpanOfTable(table)) * plan.settleBand / 100.0;
}

// The half width to one side: 10 % on a span of 250 units reaches 25 units below and 25 above the
// target.
double WindowUnits(const CheckPlan& plan, const CalParams& table) {
    return GaugeSpan(SpanOfTable(table)) * plan.window / 100.0;
}

namespace {

// Reading counts per 0.1 deg of the table's segment that holds `target` (the
// whole span's when none does, or the segment stands still).
double SlopeAt(const CalParams& table, double target) {
    // The clamp keeps the indexes below inside the table's arrays whatever count the table claims.
    const int n = std::clamp(static_cast<int>(table.no_of_points), MIN_POINTS, MAX_POINTS);
    // The table holds readings in counts, so the target is brought to counts before it is
    // compared.
    const double x = target * READING_COUNTS_PER_UNIT;
    for (int i = 0; i + 1 < n; ++i) {
        const double ra = table.point_reading[i];
        const double rb = table.point_reading[i + 1];
        const int tenths = AngleDiff(table.point_pos[i], table.point_pos[i + 1]);
        // A segment without pointer travel would divide by zero, and one with a flat reading would
        // give a slope of 0, so both are passed over. A target on a point shared by two usable
        // segments takes the slope of the first.
        if (tenths == 0 || ra == rb || x < std::min(ra, rb) || x > std::max(ra, rb)) continue;
        return std::fabs(rb - ra) / tenths;
    }
    // The fallback is the average slope from the first point to the last, or 0 when these stand at
    // the same angle; the caller must then not divide by it.
    const int tenths = AngleDiff(table.point_pos[0], table.point_pos[n - 1]);
    const double counts = std::fabs(static_cast<double>(table.point_reading[n - 1]) - table.point_reading[0]);
    return tenths == 0 ? 0.0 : counts / tenths;
}

}  // namespace

// Both bands come from one width in counts, so reading and pointer are held to the same movement.
// With a plan band of 1 count and a slope of 3 counts per 0.1 deg, the width is the largest of 1,
// 2 and 6, so 6 counts, and the position band is 6 / 3 = 2 steps. With a plan band of 30 counts it
// is 30 / 3 = 10 steps, or 1 deg.
SettleBands SettleBandsAt(const CheckPlan& plan, const CalParams& table, double target) {
    constexpr double STEPS = 2.0;
    const double slope = SlopeAt(table, target);
    const double counts = std::max({SettleBandUnits(plan, table) * READING_COUNTS_PER_UNIT, STEPS, STEPS * slope});
    SettleBands bands;
    bands.reading = counts / READING_COUNTS_PER_UNIT;
    // Without a slope no reading band can be turned into an angle. The band is then a full turn in
    // tenths of a degree, so the position sets no limit and the reading alone decides.
    bands.position = slope > 0.0 ? std::max(STEPS, counts / slope) : 3600.0;
    return bands;
}
