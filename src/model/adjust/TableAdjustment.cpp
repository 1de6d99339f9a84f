/*
 * Turns the judged points of a check into new table positions. AdjustTable first folds rising and
 * falling points into one measured curve, then places each table point on that curve by its
 * reading, checks the result against the table rules and last moves the set points. Each stage
 * relies on the one before, and a failing stage returns a refusal instead of a partly adjusted
 * table. Positions are tenths of a degree on a circle, so differences and averages go through
 * SignedTurn and OnCircle.
 */
#include "model/adjust/TableAdjustment.h"

#include <cmath>

#include "model/unit/Angles.h"
#include "model/unit/LinTable.h"
#include "model/text/NumberText.h"
#include "model/unit/TableSpan.h"

namespace {

constexpr double CIRCLE = 3600.0;

// The turn from `from` to `to` the shorter way, -1800 to below 1800 tenths.
double SignedTurn(double from, double to) {
    // fmod keeps the sign of the difference and leaves it within one turn either way; the two
    // corrections then pick the shorter way. From 3590 to 10 gives -3580, which becomes 20.
    double turn = std::fmod(to - from, CIRCLE);
    if (turn < -CIRCLE / 2) turn += CIRCLE;
    if (turn >= CIRCLE / 2) turn -= CIRCLE;
    return turn;
}

double OnCircle(double position) {
    const double p = std::fmod(position, CIRCLE);
    return p < 0.0 ? p + CIRCLE : p;
}

uint16_t PositionCount(double position) {
    // The modulo comes after rounding because rounding can reach a full turn: 3599.6 becomes 3600
    // and must be stored as 0. The position must not be negative.
    return static_cast<uint16_t>(static_cast<long>(std::floor(position + 0.5)) % 3600);
}

TableAdjustment Refuse(TableAdjustmentError error, std::string message) {
    TableAdjustment out;
    out.error = error;
    out.message = std::move(message);
    return out;
}

std::string Units(const CalParams& table) {
    const std::string units = TextOf(table.units);
    return units.empty() ? "units" : units;
}

std::string ShortNumber(double value) {
    std::string text = FormatFixed(value, 4);
    // Zeros are cut only behind a decimal point, so a whole number such as 50 keeps its own;
    // "50.0000" becomes "50." and then "50".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// The set points stored as positions keep their readings; their hysteresis,
// stored as an angle, keeps its share of the full-scale angle.
void MoveSetPoints(const CalParams& old, CalParams& adjusted) {
    const int last = ClampPointCount(old.no_of_points) - 1;
    const double oldFs = AngleDiff(old.point_pos[0], old.point_pos[last]);
    const double newFs = AngleDiff(adjusted.point_pos[0], adjusted.point_pos[last]);
    for (uint16_t CalParams::*pos : {&CalParams::sw_pos, &CalParams::switch_0_pos, &CalParams::switch_1_pos}) {
        if (old.*pos == NOT_SET_16) continue;
        // The old table turns the position into a reading and the adjusted table turns that
        // reading back into a position. If either lookup finds nothing, the set point stays where
        // it was.
        const int16_t reading = PosToReading(old, old.*pos);
        if (reading == NO_READING) continue;
        const uint16_t moved = ReadingToPos(adjusted, reading);
        if (moved != NO_POSITION) adjusted.*pos = moved;
    }
    // Without a full-scale angle there is no share to keep, and the division below would be by
    // zero.
    if (oldFs == 0.0) return;
    for (uint16_t CalParams::*hys : {&CalParams::sw_hys, &CalParams::switch_0_hys, &CalParams::switch_1_hys}) {
        if (old.*hys == NOT_SET_16) continue;
        // A hysteresis of 90 on a full scale of 2700 becomes 92 when the full scale grows to 2760.
        adjusted.*hys = static_cast<uint16_t>(std::floor(old.*hys * newFs / oldFs + 0.5));
    }
}

}  // namespace

TableAdjustment AdjustTable(const CalParams& table, const CheckPlan& plan, const std::vector<PointResult>& points) {
    const int n = table.no_of_points;
    // The point count is checked here because it later bounds the loop over the table's arrays.
    if (n < MIN_POINTS || n > MAX_POINTS || CheckTable(table) != TABLE_OK)
        return Refuse(TableAdjustmentError::TableUnusable,
                      "The unit's linearisation table is not a usable table; it cannot be adjusted.");
    // One point without a verdict refuses the whole adjustment, as its position or reference may
    // not be a real measurement.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].error != PointError::None)
            return Refuse(TableAdjustmentError::PointUnjudged, "Test point " + std::to_string(i + 1) +
                                                                   " has no verdict (" + points[i].message +
                                                                   "); the table cannot be computed from it.");

    // The rising points, each with the falling one at the same target when the plan goes back down.
    const std::size_t rising = plan.falling ? (points.size() + 1) / 2 : points.size();
    if (rising < 2)
        return Refuse(TableAdjustmentError::TooFewPoints, "The table needs at least two measured test points.");
    TableAdjustment out;
    for (std::size_t i = 0; i < rising; ++i) {
        const PointResult& up = points[i];
        MeasuredPoint m{up.reference, up.position};
        // The run back down mirrors the way up. With 5 points, 3 are rising: index 0 pairs with 4
        // and 1 with 3, while the top one, 2, would pair with itself and so stays single.
        const std::size_t back = points.size() - 1 - i;
        if (plan.falling && back >= rising) {
            const PointResult& down = points[back];
            m.reference = (up.reference + down.reference) / 2.0;
            // Half the signed turn is added, not the plain mean taken: 3590 and 10 average to 0,
            // where the mean of the numbers would be 1800, the opposite side.
            m.position = OnCircle(up.position + SignedTurn(up.position, down.position) / 2.0);
            // Errors are compared, not readings, so a reference that differed slightly between the
            // two passes does not count as hysteresis.
            const double hysteresis = std::fabs(up.readingError - down.readingError);
            if (!WithinTolerance(hysteresis, plan.readingTolerance))
                out.hysteresis.push_back(HysteresisNote{up.target, RoundedError(hysteresis)});
        }
        out.curve.push_back(m);
    }

    const TableSpan span = SpanOfTable(table);
    const bool tableRises = span.reading100 >= span.reading0;
    for (std::size_t k = 1; k < out.curve.size(); ++k) {
        const double step = out.curve[k].reference - out.curve[k - 1].reference;
        // Equal neighbours are refused too: the interpolation below divides by the difference
        // between their references.
        if (tableRises ? step <= 0.0 : step >= 0.0)
            return Refuse(TableAdjustmentError::ReferencesUnsorted,
                          "The references of test points " + std::to_string(k) + " and " + std::to_string(k + 1) +
                              " do not run from the 0 % end towards the 100 % end as the table's readings do.");
    }

    // Starting from a copy keeps the readings, currents and other fields; only positions and set
    // point fields are changed below.
    CalParams adjusted = table;
    for (int j = 0; j < n; ++j) {
        const double reading = table.point_reading[j] / READING_COUNTS_PER_UNIT;
        bool placed = false;
        for (std::size_t k = 0; k < out.curve.size() && !placed; ++k) {
            // A reference that rounds to the point's reading is the point itself.
            if (std::round(out.curve[k].reference * READING_COUNTS_PER_UNIT) == table.point_reading[j]) {
                // Taking the measured position directly also serves an end point whose reference
                // misses the reading by less than half a count, which the share test below could
                // reject as outside the curve.
                adjusted.point_pos[j] = PositionCount(out.curve[k].position);
                placed = true;
            }
        }
        for (std::size_t k = 1; k < out.curve.size() && !placed; ++k) {
            const MeasuredPoint& a = out.curve[k - 1];
            const MeasuredPoint& b = out.curve[k];
            // Works for rising and falling tables alike, since both differences change sign
            // together. Reading 25 between references 20 and 40 gives 0.25; with positions 900 and
            // 1300 the point lands at 1000.
            const double share = (reading - a.reference) / (b.reference - a.reference);
            if (share < 0.0 || share > 1.0) continue;
            adjusted.point_pos[j] = PositionCount(OnCircle(a.position + share * SignedTurn(a.position, b.position)));
            placed = true;
        }
        if (!placed)
            return Refuse(TableAdjustmentError::PointNotMeasured,
                          "Table point " + std::to_string(j + 1) + " (" + ShortNumber(reading) + " " + Units(table) +
                              ") lies outside the measured references (" + ShortNumber(out.curve.front().reference) +
                              " to " + ShortNumber(out.curve.back().reference) + " " + Units(table) +
                              "); add a test point there.");
    }

    // Each point was placed on its own, so the moved positions have to pass the table rules again
    // as a set.
    const int code = CheckTable(adjusted);
    if (code != TABLE_OK) {
        TableAdjustment refused = Refuse(TableAdjustmentError::TableRule, CheckTableMessage(code));
        refused.tableCode = code;
        // This refusal still carries the curve and the hysteresis notes, unlike the earlier ones,
        // which return only the error and message.
        refused.curve = std::move(out.curve);
        refused.hysteresis = std::move(out.hysteresis);
        return refused;
    }
    // Comes after the rule check because it looks readings up in the adjusted table.
    MoveSetPoints(table, adjusted);
    out.table = adjusted;
    return out;
}

std::string HysteresisText(const HysteresisNote& note, const CalParams& table, double tolerance) {
    return "Hysteresis at " + ShortNumber(note.target) + " " + Units(table) + " is " + ShortNumber(note.hysteresis) +
           " % of the span, above the tolerance of " + ShortNumber(tolerance) + " %: the table cannot remove it.";
}
