/*
 * Turns a measured check into a session log event. CheckTakenEvent picks the kind from the check's
 * stage, then AddCheckDetails appends the verdict, the time, the conditions and one group of
 * details for each point. ConditionsOf and PointOf only build lists, and nothing here measures or
 * judges.
 */
#include "model/CheckEvent.h"

#include <vector>

namespace {

// The settle time is kept in ms and logged in seconds; dividing by 1000.0 keeps the fraction, so
// 2500 becomes 2.5.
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

std::vector<SessionDetail> PointOf(const PointResult& p) {
    std::vector<SessionDetail> point = {
        DecimalDetail("target", p.target),
        DecimalDetail("reference", p.reference),
        DecimalDetail("reading", p.reading),
        DecimalDetail("reported_current", p.reportedCurrent),
    };
    // Without a meter the key is left out, so a missing meter_current can't be mistaken for a
    // measured zero.
    if (p.meterUsed) point.push_back(DecimalDetail("meter_current", p.measuredCurrent));
    // How the point was taken, said only when not as usual.
    if (p.outsideShare > 0.0) point.push_back(DecimalDetail("outside_span", p.outsideShare));
    if (p.unsettled) point.push_back(FlagDetail("unsettled", true));
    // Both this early return and the normal path write "pass", so a reader of the log finds it in
    // every point, while the error keys may be absent.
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

}  // namespace

SessionEventKind CheckEventKind(CheckStage stage) {
    // Any stage other than AsFound is logged as as-left.
    return stage == CheckStage::AsFound ? SessionEventKind::CheckAsFound : SessionEventKind::CheckAsLeft;
}

void AddCheckDetails(const CheckRecord& check, SessionEvent& event) {
    std::vector<std::vector<SessionDetail>> points;
    // Points keep the order in which the check holds them.
    for (const PointResult& p : check.points) points.push_back(PointOf(p));
    event.Text("verdict", check.passes ? "pass" : "fail")
        .Text("taken_at", check.takenAt)
        .Group("conditions", ConditionsOf(check.plan))
        .Groups("points", points);
}

SessionEvent CheckTakenEvent(const CheckRecord& check) {
    SessionEvent event;
    event.kind = CheckEventKind(check.stage);
    AddCheckDetails(check, event);
    return event;
}
