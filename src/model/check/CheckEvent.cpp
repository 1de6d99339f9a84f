#include "model/check/CheckEvent.h"

#include <limits>
#include <utility>
#include <vector>

namespace {

std::vector<SessionDetail> ConditionsOf(const CheckPlan& plan) {
    return {
        TextDetail("scale", plan.scale == PointScale::PercentOfSpan ? "% of span" : "gauge units"),
        FlagDetail("falling", plan.falling),
        DecimalDetail("reading_tolerance", plan.readingTolerance),
        DecimalDetail("current_tolerance", plan.currentTolerance),
        FlagDetail("meter", plan.meter),
        DecimalDetail("settle_band", plan.settleBand),
        DecimalDetail("settle_s", plan.settleMs / 1000.0),
    };
}

// The plan's own number for the point taken `index`th: the rising points,
// then (falling) the same back down without the top one again; the target in
// gauge units where the plan has no such point (a check file cut short).
double PlanPointOf(const CheckPlan& plan, std::size_t index, double gaugeTarget) {
    const std::size_t n = plan.points.size();
    if (index < n) return plan.points[index];
    if (plan.falling && n > 0 && index < 2 * n - 1) return plan.points[2 * n - 2 - index];
    return plan.scale == PointScale::GaugeUnits ? gaugeTarget : std::numeric_limits<double>::quiet_NaN();
}

// `target` in the plan's scale (as the conditions' `scale` says), `target_gauge` in gauge units.
std::vector<SessionDetail> PointOf(const PointResult& p, double planTarget) {
    std::vector<SessionDetail> point = {
        DecimalDetail("target", planTarget),
        DecimalDetail("target_gauge", p.target),
        DecimalDetail("reference", p.reference),
        DecimalDetail("reading", p.reading),
        DecimalDetail("reported_current", p.reportedCurrent),
    };
    if (p.meterUsed) point.push_back(DecimalDetail("meter_current", p.measuredCurrent));
    // How the point was taken, said only when not as usual.
    if (p.outsideShare > 0.0) point.push_back(DecimalDetail("outside_span", p.outsideShare));
    if (p.unsettled) point.push_back(FlagDetail("unsettled", true));
    if (p.error != PointError::None) {
        // A point without a verdict has no expectation or errors worth keeping.
        point.push_back(FlagDetail("pass", false));
        point.push_back(TextDetail("note", p.message));
        return point;
    }
    point.push_back(DecimalDetail("expected_current", p.expectedCurrent));
    point.push_back(DecimalDetail("reading_error", p.readingError));
    point.push_back(DecimalDetail("current_error", p.currentError));
    point.push_back(FlagDetail("reading_pass", p.readingPasses));
    point.push_back(FlagDetail("current_pass", p.currentPasses));
    point.push_back(FlagDetail("pass", p.passes));
    return point;
}

// Each standard as it stood at the check; "overdue" only for one used after its due date.
std::vector<std::vector<SessionDetail>> ReferencesOf(const std::vector<ReferenceUse>& references) {
    std::vector<std::vector<SessionDetail>> groups;
    for (const ReferenceUse& r : references) {
        std::vector<SessionDetail> group = {
            TextDetail("id", r.id),         TextDetail("kind", r.kind),
            TextDetail("serial", r.serial), TextDetail("certificate", r.certificate),
            TextDetail("due", r.due),       TextDetail("uncertainty", r.uncertainty),
        };
        if (r.overdue) group.push_back(FlagDetail("overdue", true));
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace

SessionEventKind CheckEventKind(CheckStage stage) {
    return stage == CheckStage::AsFound ? SessionEventKind::CheckAsFound : SessionEventKind::CheckAsLeft;
}

void AddCheckDetails(const CheckRecord& check, SessionEvent& event) {
    std::vector<std::vector<SessionDetail>> points;
    for (std::size_t i = 0; i < check.points.size(); ++i)
        points.push_back(PointOf(check.points[i], PlanPointOf(check.plan, i, check.points[i].target)));
    event.Text("verdict", check.passes ? "pass" : "fail").Text("taken_at", check.takenAt);
    // A check taken with no standard named keeps the event it always had.
    if (!check.references.empty()) event.Groups("references", ReferencesOf(check.references));
    event.Group("conditions", ConditionsOf(check.plan)).Groups("points", points);
}

void AddStoppedCheckDetails(CheckStage stage, const CheckPlan& plan,
                            const std::vector<std::optional<PointResult>>& results, const std::string& reason,
                            SessionEvent& event) {
    std::vector<std::vector<SessionDetail>> points;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i]) continue;
        std::vector<SessionDetail> point = PointOf(*results[i], PlanPointOf(plan, i, results[i]->target));
        point.insert(point.begin(), {"point", DetailKind::Number, std::to_string(i + 1), {}, {}});
        points.push_back(std::move(point));
    }
    event.Text("stage", CheckStageName(stage))
        .Text("reason", reason)
        .Number("points_taken", static_cast<long long>(points.size()))
        .Number("points_planned", static_cast<long long>(results.size()))
        .Group("conditions", ConditionsOf(plan))
        .Groups("points", points);
}

SessionEvent CheckTakenEvent(const CheckRecord& check) {
    SessionEvent event;
    event.kind = CheckEventKind(check.stage);
    AddCheckDetails(check, event);
    return event;
}
