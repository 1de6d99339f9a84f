/*
 * Puts the state of a check run and its finished record into words; it returns strings and prints
 * nothing itself. The run counts points from 0 and the texts from 1, and gauge values are followed
 * by the unit name from CheckUnits. The prompts for the current point return an empty string when
 * the run has no current target, so a caller can ask for one at any stage.
 */
#include "cli/CheckLines.h"

#include <cstdio>

#include "model/check/CheckPointText.h"
#include "model/text/NumberText.h"

namespace {

// A gauge value in a question or a refusal: to a tenth at least, to a
// hundredth where it has one ("120.0 bar", "40.25 bar").
std::string Gauge(double value) {
    // Two decimals, then at most one trailing zero dropped: 120.00 becomes "120.0", 40.50 becomes
    // "40.5" and 40.25 stays.
    std::string text = FormatFixed(value, 2);
    if (text.back() == '0') text.pop_back();
    return text;
}

// The target in the plan's own scale: "12.5 % rising", "45 bar rising".
std::string PointName(const CheckRun& run, int index) {
    // `index` counts from 0 and must lie within Targets(), as the access is unchecked. Index 1 of
    // five targets is named "2/5".
    const CheckTarget& target = run.Targets()[static_cast<std::size_t>(index)];
    const bool percent = run.Plan().scale == PointScale::PercentOfSpan;
    return std::to_string(index + 1) + "/" + std::to_string(run.Targets().size()) + " " +
           CheckPlanPointText(run.Plan(), percent ? target.percent : target.target, CheckUnits(run)) + " " +
           (target.descending ? "falling" : "rising");
}

}  // namespace

std::string CheckUnits(const CheckRun& run) {
    // A table without a unit name gives the word "units", so a number in the texts is never left
    // without one.
    const std::string units = TextOf(run.Table().units);
    return units.empty() ? "units" : units;
}

std::string CheckPointLine(const CheckRun& run, int index, const PointResult& r) {
    const std::string units = " " + CheckUnits(run);
    std::string line = PointName(run, index) + ": reference " + CheckGaugeText(r.reference) + units;
    const std::string note = PointTakenNote(r).empty() ? "" : " (" + PointTakenNote(r) + ")";
    // A point that ended in an error stops here with its message. Its reading and currents are
    // left out, and there is no comparison to show.
    if (r.error != PointError::None) return line + ": " + CheckResultText(r) + ", " + r.message + note;
    line += ", reading " + CheckGaugeText(r.reading) + units + " (" + CheckErrorText(r.readingError) + " %)";
    line += ", current " + CheckCurrentText(r.measuredCurrent) + " mA";
    // With a meter, the current just printed is the one the point was measured with; the unit's
    // own figure is added beside it for comparison.
    if (r.meterUsed) line += " (meter; the unit reports " + CheckCurrentText(r.reportedCurrent) + " mA)";
    line += ", expected " + CheckCurrentText(r.expectedCurrent) + " mA (" + CheckErrorText(r.currentError) + " %)";
    return line + ": " + CheckResultText(r) + note;
}

std::string CheckVerdictLine(const CheckRecord& record) {
    int passing = 0;
    // A point with an error does not count as passing, whatever its `passes` flag says. It
    // therefore ends up among the points "without a verdict" in the failing line.
    for (const PointResult& p : record.points) passing += (p.error == PointError::None && p.passes) ? 1 : 0;
    const int count = static_cast<int>(record.points.size());
    const std::string stage = CheckStageName(record.stage);
    // The record's own verdict chooses the wording; the count only fills in the numbers. With 3 of
    // 5 points passing, the failing line says "2 of 5".
    if (record.passes)
        return "check " + stage + ": pass, " + std::to_string(passing) + " of " + std::to_string(count) +
               " points within tolerance";
    return "check " + stage + ": FAIL, " + std::to_string(count - passing) + " of " + std::to_string(count) +
           " points outside tolerance or without a verdict";
}

std::string CheckReferencePrompt(const CheckRun& run) {
    const CheckTarget* target = run.CurrentTarget();
    if (target == nullptr) return std::string();
    return "point " + PointName(run, run.Current()) + ": bring the gauge to " + CheckGaugeText(target->target) + " " +
           CheckUnits(run) + "; press Enter to take that as the reference, or type the reference's value: ";
}

std::string CheckMeterPrompt(const CheckRun& run) {
    if (run.CurrentTarget() == nullptr) return std::string();
    return "point " + PointName(run, run.Current()) + ": the meter's current in mA: ";
}

std::string CheckLiveLine(const CheckRun& run) {
    const CheckLive& live = run.Live();
    // Without a valid live value the other fields are not looked at.
    if (!live.valid) return "waiting for the unit's reading";
    // Reading and current can be missing independently of each other; a dash then stands in their
    // place.
    std::string line = "reading " + (live.hasReading ? FormatFixed(live.reading, 2) + " " + CheckUnits(run) : "-") +
                       ", " + (live.hasCurrent ? FormatFixed(live.current, 3) + " mA" : "- mA") + ", " +
                       FormatFixed(live.position, 1) + " deg: ";
    const CheckSteadiness steadiness = run.Steadiness();
    // The order decides what the user is told: a gauge that has yet to move comes before
    // steadiness, and a known reason for unsteadiness comes before the countdown. With 1200 ms
    // remaining and no such reason, the line ends "settling, 1.2 s to go".
    if (steadiness.awaitingMove) return line + "waiting for the gauge to move to the target";
    if (steadiness.steady) return line + "steady";
    const std::string why = SteadinessWhy(steadiness, CheckUnits(run));
    if (!why.empty()) return line + "not steady, " + why;
    return line + "settling, " + FormatFixed(static_cast<double>(steadiness.remainingMs) / 1000.0, 1) + " s to go";
}

std::string CheckOffTargetPrompt(const CheckRun& run) {
    const CheckTarget* target = run.CurrentTarget();
    if (target == nullptr) return std::string();
    const std::string units = " " + CheckUnits(run);
    // Quotes the settled reading and not the live one, so the question names the value that
    // settled away from the target.
    return "the unit reads " + Gauge(run.Settled().reading) + units + " for the target " + Gauge(target->target) +
           units + ". Is the gauge at " + Gauge(target->target) + units +
           "? t: take it, r: type the reference, Enter: wait: ";
}

std::string CheckNotReachedText(const CheckRun& run) {
    const CheckNotReached& missed = run.NotReached();
    const std::string units = " " + CheckUnits(run);
    return "point " + std::to_string(missed.point + 1) + " (" + Gauge(missed.target) + units + ") not reached: " +
           (missed.hasReading ? "the unit reads " + Gauge(missed.reading) + units : "the unit gives no reading");
}

std::string CheckReferenceOffText(const CheckRun& run, double reference) {
    const CheckTarget* target = run.CurrentTarget();
    const std::string units = " " + CheckUnits(run);
    // The target may be null here, unlike in the prompts, because the text is built in any case;
    // 0.0 then stands in for it.
    return "the reference " + Gauge(reference) + units + " is further from the target " +
           Gauge(target ? target->target : 0.0) + units + " than the window (+-" +
           Gauge(WindowUnits(run.Plan(), run.Table())) + units + ")";
}

std::string CheckAfterPointPrompt() { return "Enter: next point, r: take this point again: "; }

std::string CheckRetakePrompt(const CheckRun& run) {
    std::string failing;
    int count = 0;
    for (std::size_t i = 0; i < run.Results().size(); ++i) {
        const auto& result = run.Results()[i];
        // A point without a result yet is passed over just like a passing one, so the prompt
        // speaks only of failures among the points taken.
        if (!result || (result->error == PointError::None && result->passes)) continue;
        // `count++` is tested before it is raised, so the first name gets no comma in front.
        // Afterwards the count chooses between "point ... fails" and "points ... fail".
        failing += (count++ ? ", " : "") + PointName(run, static_cast<int>(i));
    }
    const std::string verdict = count == 0
                                    ? "every point passes"
                                    : (count == 1 ? "point " : "points ") + failing + (count == 1 ? " fails" : " fail");
    return verdict + "; type a point's number to take it again, or Enter to finish: ";
}
