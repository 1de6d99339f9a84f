#include "files/RecordChecks.h"

#include <cmath>

#include "model/NumericText.h"

namespace {

constexpr const char* NO_VALUE = "-";
constexpr int MOST_DECIMALS = 4;  // the steps errors are kept in, and enough for any typed value

// `value` with at most four decimals, trailing zeros dropped down to `fewest`.
std::string Trimmed(double value, std::size_t fewest) {
    if (!std::isfinite(value)) return NO_VALUE;
    std::string text = FormatFixed(value, MOST_DECIMALS);
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    while (text.size() > point + 1 + fewest && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string Reading(double value) { return Trimmed(value, 1); }
std::string Current(double value) { return Trimmed(value, 3); }
std::string Percent(double value) { return Trimmed(value, 0); }

// "+0.8000", "-0.6250", "0.0000".
std::string Error(double value) {
    if (!std::isfinite(value)) return NO_VALUE;
    const std::string text = FormatFixed(value, MOST_DECIMALS);
    return text[0] == '-' || text.find_first_not_of("0.") == std::string::npos ? text : "+" + text;
}

std::string Tolerance(const CheckPlan& plan) {
    const std::string reading = "\u00B1" + Percent(plan.readingTolerance);
    const std::string current = "\u00B1" + Percent(plan.currentTolerance);
    return reading == current ? reading : reading + " / " + current;
}

std::string Verdict(const PointResult& p) {
    if (p.error != PointError::None) return "no verdict: " + p.message;
    if (p.passes) return "pass";
    std::string text = "FAIL";
    if (!p.readingPasses) text += " reading";
    if (!p.currentPasses) text += p.readingPasses ? " current" : ", current";
    return text;
}

std::string ResultText(const PointResult& p) {
    const std::string note = PointTakenNote(p);
    return note.empty() ? Verdict(p) : Verdict(p) + " (" + note + ")";
}

std::string WithUnits(const std::string& text, const std::string& units) {
    return units.empty() ? text : text + " " + units;
}

}  // namespace

const char* CheckStageText(CheckStage stage) { return stage == CheckStage::AsFound ? "as found" : "as left"; }

std::string CheckVerdictText(const CheckRecord& check) {
    int passed = 0;
    for (const PointResult& p : check.points)
        if (p.error == PointError::None && p.passes) ++passed;
    return std::string(check.passes ? "PASS" : "FAIL") + " (" + std::to_string(passed) + " of " +
           std::to_string(check.points.size()) + " points pass)";
}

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

std::vector<std::string> CheckColumns(const std::string& units) {
    const std::string u = units.empty() ? "" : " (" + units + ")";
    return {"Point" + u,  "Reference" + u,     "Reading" + u,       "Expected (mA)", "Reported (mA)",
            "Meter (mA)", "Reading error (%)", "Current error (%)", "Tolerance (%)", "Result"};
}

std::vector<CheckRow> CheckRows(const CheckRecord& check) {
    std::vector<CheckRow> rows;
    const std::size_t rising = check.plan.points.size();
    for (std::size_t i = 0; i < check.points.size(); ++i) {
        const PointResult& p = check.points[i];
        const bool judged = p.error == PointError::None;
        const bool down = check.plan.falling && i >= rising;
        CheckRow row;
        row.passes = judged && p.passes;
        row.cells = {
            std::to_string(i + 1) + ": " + Reading(p.target) + (down ? " down" : ""),
            Reading(p.reference),
            Reading(p.reading),
            judged ? Current(p.expectedCurrent) : NO_VALUE,
            Current(p.reportedCurrent),
            p.meterUsed && judged ? Current(p.measuredCurrent) : NO_VALUE,
            judged ? Error(p.readingError) : NO_VALUE,
            judged ? Error(p.currentError) : NO_VALUE,
            Tolerance(check.plan),
            ResultText(p),
        };
        rows.push_back(std::move(row));
    }
    return rows;
}
