/*
 * Puts a finished check into words and table cells: its verdict, conditions, points, unit,
 * parameters and references. The functions only read the CheckRecord and keep no state, so they
 * can be called in any order. CheckColumns and CheckRows belong together, since a cell is matched
 * to its heading by position alone.
 */
#include "files/RecordChecks.h"

#include <cmath>

#include "files/ParameterDigest.h"
#include "model/check/CheckPointText.h"
#include "model/text/NumberText.h"

namespace {

constexpr const char* NO_VALUE = "-";

// The plan's numbers as they were given.
std::string Percent(double value) { return CheckPlanNumberText(value); }
std::string Reading(double value) { return CheckPlanNumberText(value); }

// Reading tolerance first, current second. The texts are compared, not the numbers, so 0.1 for
// both shows as one "±0.1", and 0.1 with 0.2 as "±0.1 / ±0.2".
std::string Tolerance(const CheckPlan& plan) {
    const std::string reading = "\u00B1" + CheckPlanNumberText(plan.readingTolerance);
    const std::string current = "\u00B1" + CheckPlanNumberText(plan.currentTolerance);
    return reading == current ? reading : reading + " / " + current;
}

std::string Verdict(const PointResult& p) {
    const std::string result = CheckResultText(p);
    return p.error == PointError::None ? result : result + ": " + p.message;
}

std::string ResultText(const PointResult& p) {
    const std::string note = PointTakenNote(p);
    return note.empty() ? Verdict(p) : Verdict(p) + " (" + note + ")";
}

std::string WithUnits(const std::string& text, const std::string& units) {
    return units.empty() ? text : text + " " + units;
}

}  // namespace

// PASS or FAIL is taken from the record, not worked out from the count. A point that ended in an
// error counts in the total but not as passed: four good points and one error read "4 of 5 points
// pass".
std::string CheckVerdictText(const CheckRecord& check) {
    int passed = 0;
    for (const PointResult& p : check.points)
        if (p.error == PointError::None && p.passes) ++passed;
    return std::string(check.passes ? "PASS" : "FAIL") + " (" + std::to_string(passed) + " of " +
           std::to_string(check.points.size()) + " points pass)";
}

// Dividing the settle time by 1000.0 keeps fractions of a second, so 1500 ms is given as 1.5 s.
std::string CheckConditionsText(const CheckRecord& check, const std::string& units) {
    const CheckPlan& plan = check.plan;
    std::string points;
    for (std::size_t i = 0; i < plan.points.size(); ++i)
        points += (i ? ", " : "") +
                  (plan.scale == PointScale::PercentOfSpan ? Percent(plan.points[i]) : Reading(plan.points[i]));
    points = plan.scale == PointScale::PercentOfSpan ? points + " % of the span" : WithUnits(points, units);
    return "tolerance \u00B1" + Percent(plan.readingTolerance) + " % of the gauge span for the reading, \u00B1" +
           Percent(plan.currentTolerance) + " % of the current span for the current; each point taken once the " +
           "reading stayed within " + Percent(plan.settleBand) + " % of the span for " +
           Percent(plan.settleMs / 1000.0) + " s; test points " + points +
           (plan.falling ? ", rising then falling" : ", rising") + "; " +
           (plan.meter ? "loop current read on an external meter"
                       : "loop current as the unit reported it (no external meter)");
}

// The order and number of headings must stay those of `row.cells` in CheckRows.
std::vector<CheckColumnHeading> CheckColumns(const std::string& units) {
    return {{"Point", units}, {"Reference", units},   {"Reading", units},     {"Expected", "mA"}, {"Reported", "mA"},
            {"Meter", "mA"},  {"Reading error", "%"}, {"Current error", "%"}, {"Tolerance", "%"}, {"Result", ""}};
}

std::string CheckHeadingText(const CheckColumnHeading& heading) {
    return heading.unit.empty() ? heading.words : heading.words + " (" + heading.unit + ")";
}

std::vector<CheckRow> CheckRows(const CheckRecord& check) {
    std::vector<CheckRow> rows;
    const std::size_t rising = check.plan.points.size();
    for (std::size_t i = 0; i < check.points.size(); ++i) {
        const PointResult& p = check.points[i];
        const bool judged = p.error == PointError::None;
        // Results follow the order of the run, the rising points first. With five planned points
        // and a falling run, the sixth result (index 5) is the first marked "down".
        const bool down = check.plan.falling && i >= rising;
        CheckRow row;
        row.passes = judged && p.passes;
        // Values that rest on a judgement show "-" when the point ended in an error, so that an
        // unjudged number is not taken for a result. The reference, reading and reported current
        // are shown either way.
        row.cells = {
            std::to_string(i + 1) + ": " + CheckGaugeText(p.target) + (down ? " down" : ""),
            CheckGaugeText(p.reference),
            CheckGaugeText(p.reading),
            judged ? CheckCurrentText(p.expectedCurrent) : NO_VALUE,
            CheckCurrentText(p.reportedCurrent),
            p.meterUsed && judged ? CheckCurrentText(p.measuredCurrent) : NO_VALUE,
            judged ? CheckErrorText(p.readingError) : NO_VALUE,
            judged ? CheckErrorText(p.currentError) : NO_VALUE,
            Tolerance(check.plan),
            ResultText(p),
        };
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string CheckUnitText(const CheckRecord& check) {
    if (!check.unit) return "not named (a check file of an earlier format)";
    // An empty field shows as "-", so that the label before it is not left without a value.
    const auto shown = [](const std::string& text) { return text.empty() ? std::string(NO_VALUE) : text; };
    return "type " + shown(TextOf(check.unit->params.type)) + ", serial no " +
           shown(TextOf(check.unit->params.serial_no)) + ", firmware " + shown(check.unit->firmware);
}

// The digest stands for the whole parameter set, so two checks can be compared by this line alone.
std::string CheckParametersText(const CheckRecord& check) {
    if (!check.unit) return "not kept";
    return "sha256 " + ParameterDigest(check.unit->params);
}

// Empty parts are skipped together with their comma. A reference R1 without serial number or
// uncertainty reads "R1 (kind, certificate ..., due ...)"; several are joined by "; ", and none
// gives an empty text.
std::string CheckReferencesText(const CheckRecord& check) {
    std::string text;
    for (const ReferenceUse& r : check.references) {
        std::string about;
        for (const std::string& part : {r.kind, r.serial.empty() ? std::string() : "serial " + r.serial,
                                        "certificate " + r.certificate, "due " + r.due, r.uncertainty})
            if (!part.empty()) about += (about.empty() ? "" : ", ") + part;
        if (r.overdue) about += ", USED OVERDUE";
        text += (text.empty() ? "" : "; ") + r.id + " (" + about + ")";
    }
    return text;
}
