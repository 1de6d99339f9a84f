#include "cli/CheckLines.h"

#include <cstdio>

#include "model/CheckPointText.h"
#include "model/NumericText.h"

namespace {

// The target in the plan's own scale: "12.5 % rising", "45 bar rising".
std::string PointName(const CheckRun& run, int index) {
    const CheckTarget& target = run.Targets()[static_cast<std::size_t>(index)];
    const bool percent = run.Plan().scale == PointScale::PercentOfSpan;
    return std::to_string(index + 1) + "/" + std::to_string(run.Targets().size()) + " " +
           CheckPlanPointText(run.Plan(), percent ? target.percent : target.target, CheckUnits(run)) + " " +
           (target.descending ? "falling" : "rising");
}

}  // namespace

std::string CheckUnits(const CheckRun& run) {
    const std::string units = TextOf(run.Table().units);
    return units.empty() ? "units" : units;
}

std::string CheckPointLine(const CheckRun& run, int index, const PointResult& r) {
    const std::string units = " " + CheckUnits(run);
    std::string line = PointName(run, index) + ": reference " + CheckGaugeText(r.reference) + units;
    if (r.error != PointError::None) return line + ": " + CheckResultText(r) + ", " + r.message;
    line += ", reading " + CheckGaugeText(r.reading) + units + " (" + CheckErrorText(r.readingError) + " %)";
    line += ", current " + CheckCurrentText(r.measuredCurrent) + " mA";
    if (r.meterUsed) line += " (meter; the unit reports " + CheckCurrentText(r.reportedCurrent) + " mA)";
    line += ", expected " + CheckCurrentText(r.expectedCurrent) + " mA (" + CheckErrorText(r.currentError) + " %)";
    return line + ": " + CheckResultText(r);
}

std::string CheckVerdictLine(const CheckRecord& record) {
    int passing = 0;
    for (const PointResult& p : record.points) passing += (p.error == PointError::None && p.passes) ? 1 : 0;
    const int count = static_cast<int>(record.points.size());
    const std::string stage = CheckStageName(record.stage);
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
    if (!live.valid) return "waiting for the unit's reading";
    std::string line = "reading " + (live.hasReading ? FormatFixed(live.reading, 2) + " " + CheckUnits(run) : "-") +
                       ", " + (live.hasCurrent ? FormatFixed(live.current, 3) + " mA" : "- mA") + ", " +
                       FormatFixed(live.position, 1) + " deg: ";
    const CheckSteadiness steadiness = run.Steadiness();
    if (steadiness.steady) return line + "steady";
    return line + "settling, " + FormatFixed(static_cast<double>(steadiness.remainingMs) / 1000.0, 1) + " s to go";
}
