// A measured check as the session log keeps it: its kind from its stage, the
// verdict, the conditions, and each point's numbers exactly as computed.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "model/check/CheckEvent.h"
#include "support/SampleChecks.h"

namespace {

// Looks at one level only; members of a group need a second call on that group. The result points
// into the vector passed in, so the event must outlive it, and it is null when the key is missing.
const SessionDetail* Find(const std::vector<SessionDetail>& details, const std::string& key) {
    for (const SessionDetail& d : details)
        if (d.key == key) return &d;
    return nullptr;
}

// "key=value" for each member of a group, in order.
std::vector<std::string> Pairs(const SessionDetail& group) {
    std::vector<std::string> pairs;
    for (const SessionDetail& d : group.members) pairs.push_back(d.key + "=" + d.value);
    return pairs;
}

// The names are matched as literal text as well, because they are what identifies the two kinds in
// the log.
TEST(CheckEvent, TheStageNamesTheEvent) {
    EXPECT_EQ(CheckTakenEvent(AsFoundSample()).kind, SessionEventKind::CheckAsFound);
    EXPECT_EQ(CheckTakenEvent(AsLeftSample()).kind, SessionEventKind::CheckAsLeft);
    EXPECT_STREQ(SessionEventName(SessionEventKind::CheckAsFound), "check-as-found");
    EXPECT_STREQ(SessionEventName(SessionEventKind::CheckAsLeft), "check-as-left");
}

TEST(CheckEvent, VerdictConditionsAndEveryPointsNumbers) {
    const SessionEvent event = CheckTakenEvent(AsFoundSample());
    std::vector<std::string> keys;
    for (const SessionDetail& d : event.details) keys.push_back(d.key);
    // The order of the details is part of the expectation, not only their presence.
    EXPECT_EQ(keys, (std::vector<std::string>{"verdict", "taken_at", "conditions", "points"}));
    EXPECT_EQ(Find(event.details, "verdict")->value, "fail");
    EXPECT_EQ(Find(event.details, "taken_at")->value, "2026-12-16 10:05:00 +01:00");

    const SessionDetail* conditions = Find(event.details, "conditions");
    ASSERT_NE(conditions, nullptr);
    EXPECT_EQ(conditions->kind, DetailKind::Group);
    // The conditions repeat the plan's tolerances and settings, so a logged verdict can be
    // followed without the plan at hand.
    EXPECT_EQ(Pairs(*conditions),
              (std::vector<std::string>{"scale=% of span", "falling=false", "reading_tolerance=0.5",
                                        "current_tolerance=0.5", "meter=false", "settle_band=0.1", "settle_s=2"}));

    const SessionDetail* points = Find(event.details, "points");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->kind, DetailKind::Groups);
    // The count must hold before the points are indexed below; a shorter list would be read past
    // its end.
    ASSERT_EQ(points->members.size(), 5u);
    // 50 bar against a reference of 50.2: the expected current is the table's
    // at 50.2 bar (4 + 0.502 * 16 = 12.032 mA), the reading 0.8 % high.
    EXPECT_EQ(
        Pairs(points->members[2]),
        (std::vector<std::string>{"target=50", "target_gauge=50", "reference=50.2", "reading=51", "reported_current=12",
                                  "expected_current=12.032", "reading_error=0.8", "current_error=-0.2",
                                  "reading_pass=false", "current_pass=true", "pass=false"}));
    // Errors are percentages of the span. 15.9 mA against 16 is -0.1 of 16 mA, or -0.625 %,
    // outside the tolerance of 0.5. The previous point failed on its reading and this one on its
    // current, and either is enough for pass=false. There the current error was -0.032 of 16 mA,
    // or -0.2 %, which is within tolerance.
    EXPECT_EQ(
        Pairs(points->members[3]),
        (std::vector<std::string>{"target=75", "target_gauge=75", "reference=75", "reading=75.2",
                                  "reported_current=15.9", "expected_current=16", "reading_error=0.2",
                                  "current_error=-0.625", "reading_pass=true", "current_pass=false", "pass=false"}));
}

// On a 0 to 160 bar table a target is named in the plan's own scale, as the
// conditions' `scale` says, with its value in gauge units beside it.
TEST(CheckEvent, EachTargetIsInThePlansScaleWithItsGaugeValueBeside) {
    struct Case {
        PointScale scale;
        std::vector<double> points;
        const char* scaleText;
        std::vector<std::string> targets;  // "target target_gauge" of each point taken
    } cases[] = {
        {PointScale::PercentOfSpan, {25.0, 50.0}, "scale=% of span", {"25 40", "50 80", "25 40"}},
        {PointScale::GaugeUnits, {45.0, 80.0}, "scale=gauge units", {"45 45", "80 80", "45 45"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleText);
        CheckPlan plan;
        plan.scale = c.scale;
        plan.points = c.points;
        // With falling set, the plan comes back down without repeating its top point, so two
        // points give three targets: 25, 50, 25.
        plan.falling = true;
        CheckRecord check;
        check.plan = plan;
        // The table reads 0 to 1600 in tenths, so 25 % of the span is 40 bar. In gauge units the
        // plan's number and the gauge value are the same, 45 and 45. Only the target is filled in
        // for each point, as the other numbers do not matter here.
        for (const CheckTarget& target : PlanTargets(plan, TableRecord({1900, 3500}, {0, 1600}, {512, 2560}))) {
            PointResult point;
            point.target = target.target;
            check.points.push_back(point);
        }
        const SessionEvent event = CheckTakenEvent(check);
        EXPECT_EQ(Pairs(*Find(event.details, "conditions"))[0], c.scaleText);
        const SessionDetail* points = Find(event.details, "points");
        ASSERT_NE(points, nullptr);
        std::vector<std::string> targets;
        for (const SessionDetail& point : points->members) {
            const SessionDetail* target = Find(point.members, "target");
            const SessionDetail* gauge = Find(point.members, "target_gauge");
            // A missing key becomes a dash, so the comparison fails with a readable list instead
            // of a null pointer.
            targets.push_back((target ? target->value : "-") + " " + (gauge ? gauge->value : "-"));
        }
        EXPECT_EQ(targets, c.targets);
    }
}

TEST(CheckEvent, AMeterCurrentIsKeptBesideTheReportedOne) {
    const SessionEvent event = CheckTakenEvent(AsLeftSample());
    EXPECT_EQ(Find(event.details, "verdict")->value, "pass");
    const SessionDetail* points = Find(event.details, "points");
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->members.size(), 5u);
    const std::vector<std::string> second = Pairs(points->members[1]);
    // The current error is worked out from the meter, not from the reported current: 12.01 against
    // 12 is 0.01 of 16 mA, or 0.0625 %, whereas the reported 12 would give 0. The reported value
    // is still logged next to it.
    EXPECT_EQ(second, (std::vector<std::string>{"target=50", "target_gauge=50", "reference=50", "reading=50.1",
                                                "reported_current=12", "meter_current=12.01", "expected_current=12",
                                                "reading_error=0.1", "current_error=0.0625", "reading_pass=true",
                                                "current_pass=true", "pass=true"}));
    EXPECT_EQ(Pairs(*Find(event.details, "conditions"))[1], "falling=true");
}

// A point taken as it stood, or partly from polls outside the span, says so;
// one taken as usual has neither key.
TEST(CheckEvent, APointTakenUnsettledOrPartlyOutsideTheSpanSaysSo) {
    CheckRecord check = AsFoundSample();
    // The marks are set on a copy of the sample, on its second point only, so the first can show
    // that an ordinary point carries neither key.
    check.points[1].outsideShare = 0.25;
    check.points[1].unsettled = true;
    const SessionEvent event = CheckTakenEvent(check);
    const SessionDetail* points = Find(event.details, "points");
    ASSERT_NE(points, nullptr);
    const std::vector<std::string> second = Pairs(points->members[1]);
    EXPECT_NE(std::find(second.begin(), second.end(), "outside_span=0.25"), second.end());
    EXPECT_NE(std::find(second.begin(), second.end(), "unsettled=true"), second.end());
    for (const std::string& pair : Pairs(points->members[0])) {
        // Searching backwards from position 0 can match only at the start of the text, so this is
        // a test for the key as a prefix.
        EXPECT_EQ(pair.rfind("outside_span", 0), std::string::npos);
        EXPECT_EQ(pair.rfind("unsettled", 0), std::string::npos);
    }
}

// The second point has a reference and a current but NaN for its reading. The reading is kept as
// null, while the expected current, both errors and the separate pass results are left out. A note
// gives the reason. The point counts as not passed, and it makes the whole check fail.
TEST(CheckEvent, APointWithoutAVerdictSaysWhyAndHasNoNumberItLacks) {
    CheckPlan plan;
    plan.points = {0.0, 100.0};
    const CheckRecord check = JudgedCheck(
        CheckStage::AsFound, plan, {{0.0, 0.0, 4.0}, {100.0, std::numeric_limits<double>::quiet_NaN(), 20.0}}, "now");
    const SessionEvent event = CheckTakenEvent(check);
    const SessionDetail* points = Find(event.details, "points");
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->members.size(), 2u);
    EXPECT_EQ(Pairs(points->members[1]), (std::vector<std::string>{"target=100", "target_gauge=100", "reference=100",
                                                                   "reading=null", "reported_current=20", "pass=false",
                                                                   "note=The unit gave no reading at this point."}));
    EXPECT_EQ(Find(event.details, "verdict")->value, "fail");
}

// AddCheckDetails appends to an event that the caller has already begun. The kind and port stay as
// set, and the identity remains first, followed by the check's four details, five in all.
TEST(CheckEvent, TheSessionsStampIsKept) {
    SessionEvent event;
    event.kind = CheckEventKind(CheckStage::AsLeft);
    event.port = "COM3";
    event.Text("identity", "serial unknown");
    AddCheckDetails(AsLeftSample(), event);
    EXPECT_EQ(event.port, "COM3");
    ASSERT_EQ(event.details.size(), 5u);
    EXPECT_EQ(event.details[0].key, "identity");
    EXPECT_EQ(event.details[1].key, "verdict");
    EXPECT_EQ(event.kind, SessionEventKind::CheckAsLeft);
    EXPECT_EQ(CheckEventKind(CheckStage::AsFound), SessionEventKind::CheckAsFound);
}

}  // namespace
