// `vornel-cli log` shows a measured check on one line: the verdict, how many
// points passed, each point's pass or fail (with the error that failed it)
// and the conditions it was taken under.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/LogCommand.h"
#include "files/SessionLog.h"
#include "model/check/CheckEvent.h"
#include "support/SampleChecks.h"
#include "support/ScratchFolder.h"

namespace {

// Checks built from sample data are stamped into events, appended to a log in a scratch folder,
// and formatted from there, so writing, reading back and formatting are tested as one path. The
// first test goes through the log command; the others read the entries themselves and format one
// at a time. Full lines are compared where the order of the fields matters, and a fragment where
// only the name of a point does.
TEST(LogCheck, EachCheckIsOneReadableLine) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    SessionLog log(folder.Path());
    // The second argument is the event's time in seconds since 1970: 100 prints as 00:01:40 and
    // 200 as 00:03:20. The time of the check itself is separate and appears as taken_at.
    ASSERT_TRUE(log.Append(StampedCheck(AsFoundSample()), 100));
    ASSERT_TRUE(log.Append(StampedCheck(AsLeftSample()), 200));
    std::ostringstream out, err;
    EXPECT_EQ(RunLogCommand(folder.Path(), true, "SN17", CliConsole{out, err, false}), 0);
    // A point passes only when both reading and current do. Here 50 % fails by its reading (+0.8
    // against 0.5) and 75 % by its current (-0.625 against 0.5), which leaves 3 of 5. Only the
    // error that failed is printed.
    EXPECT_EQ(out.str(),
              "1970-01-01T00:01:40Z  check-as-found  COM1  Vornel 1.0.7  SN SN17  verdict=fail  passed=3/5  "
              "points=0 % pass; 25 % pass; 50 % (reference 50.2) FAIL reading +0.8 %; 75 % FAIL current -0.625 %; "
              "100 % pass  "
              "tolerance=reading 0.5 %, current 0.5 %  settle=0.1 % for 2 s  meter=no  scale=% of span  "
              "taken_at=2026-12-16 10:05:00 +01:00\n"
              "1970-01-01T00:03:20Z  check-as-left  COM1  Vornel 1.0.7  SN SN17  verdict=pass  passed=5/5  "
              "points=0 % pass; 50 % pass; 100 % pass; 50 % pass; 0 % pass  tolerance=reading 0.25 %, current 0.2 %  "
              "settle=0.1 % for 3 s  meter=yes  scale=% of span, rising and falling  "
              "taken_at=2026-12-16 10:40:00 +01:00\n");
    EXPECT_EQ(err.str(), "");
}

TEST(LogCheck, APointWithoutAVerdictAndTheSessionsNotesAreShown) {
    CheckPlan plan;
    plan.points = {0.0, 100.0};
    plan.meter = true;
    // The plan calls for a meter, and 4.2 is its current at 0 %. The loop should carry 4 mA there,
    // so the 0.2 mA excess over the 16 mA span gives +1.25 %. The second point has no meter value
    // and so cannot be judged.
    CheckRecord check = JudgedCheck(CheckStage::AsFound, plan,
                                    {{0.0, 0.0, 4.0, std::nullopt, 4.2}, {100.0, 100.0, 20.0}}, "now\x1b[2J");
    SessionEvent event;
    event.kind = CheckEventKind(check.stage);
    event.port = "COM2";
    event.Text("identity", "serial unknown");
    AddCheckDetails(check, event);
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    SessionLog log(folder.Path());
    ASSERT_TRUE(log.Append(event, 0));
    std::vector<SessionLogEntry> entries;
    ASSERT_EQ(ReadSessionLog(folder.Path(), entries, nullptr, nullptr), SessionLogRead::Ok);
    ASSERT_EQ(entries.size(), 1u);
    // A point without a verdict does not count as passed, hence 0/2. No unit was set on the event,
    // so version and serial number show as dashes, and the ESC in the check's time text comes out
    // escaped.
    EXPECT_EQ(FormatLogEntry(entries[0]),
              "1970-01-01T00:00:00Z  check-as-found  COM2  -  SN -  verdict=fail  passed=0/2  "
              "points=0 % FAIL current +1.25 %; 100 % no verdict: The meter's current is missing for this point.  "
              "tolerance=reading 0.5 %, current 0.5 %  settle=0.1 % for 2 s  meter=yes  scale=% of span  "
              "identity=serial unknown  taken_at=now\\x1B[2J");
}

TEST(LogCheck, AStoppedCheckSaysWhyAndThePointsTakenWithWhoAndWhere) {
    const CheckRecord check = AsFoundSample();
    // One slot for each planned point; an empty slot is a point not taken. Filling slots 0 and 2
    // leaves a gap, so the test can tell a point's place in the run from its place in the list.
    std::vector<std::optional<PointResult>> results(check.points.size());
    results[0] = check.points[0];
    results[2] = check.points[2];
    SessionEvent event;
    event.kind = SessionEventKind::CheckStopped;
    event.port = "COM1";
    event.unit = {"G100", "Vornel 1.0.7", "SN17"};
    event.by = {"anna", "BENCH-3"};
    AddStoppedCheckDetails(check.stage, check.plan, results, "closed", event);
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    SessionLog log(folder.Path());
    ASSERT_TRUE(log.Append(event, 100));
    std::vector<SessionLogEntry> entries;
    ASSERT_EQ(ReadSessionLog(folder.Path(), entries, nullptr, nullptr), SessionLogRead::Ok);
    ASSERT_EQ(entries.size(), 1u);
    // taken counts against the plan (2 of 5), passed against the points taken (1 of 2).
    EXPECT_EQ(FormatLogEntry(entries[0]),
              "1970-01-01T00:01:40Z  check-stopped  COM1  Vornel 1.0.7  SN SN17  user=anna  station=BENCH-3  "
              "stage=as found  reason=closed  taken=2/5  passed=1/2  points=0 % pass; 50 % (reference 50.2) FAIL "
              "reading +0.8 %  tolerance=reading 0.5 %, current 0.5 %  settle=0.1 % for 2 s  meter=no  "
              "scale=% of span");
    // Each point taken keeps its place in the run.
    const JsonValue* points = entries[0].line.Member("points");
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->items.size(), 2u);
    // Places count from 1: the second item stored came from slot 2, so it is point 3.
    EXPECT_EQ(points->items[1].Member("point")->text, "3");
}

// A point of a plan in % on a 0 to 160 bar table: named by its %, its
// reference told only where it is not the target's 40 bar; in gauge units, by
// its value in them.
TEST(LogCheck, EachTargetIsNamedInThePlansScale) {
    struct Case {
        PointScale scale;
        double planPoint;
        double reference;
        // The two spaces that end each expected text are the gap before the next field, so a match
        // also proves that nothing more follows the point.
        const char* points;
    } cases[] = {
        {PointScale::PercentOfSpan, 25.0, 40.0, "points=25 % pass  "},
        {PointScale::PercentOfSpan, 25.0, 40.5, "points=25 % (reference 40.5) pass  "},
        {PointScale::GaugeUnits, 40.0, 40.0, "points=40 pass  "},
    };
    for (const Case& c : cases) {
        CheckRecord check;
        check.plan.scale = c.scale;
        // The plan's point is in the plan's own scale, while target and reference below are in
        // gauge units: 25 % of 160 bar is the 40.
        check.plan.points = {c.planPoint};
        PointResult point;
        point.target = 40.0;
        point.reference = c.reference;
        // The verdicts are set by hand because nothing judges this point; with all of them true,
        // no error is printed after its name.
        point.readingPasses = point.currentPasses = point.passes = true;
        check.points = {point};
        // A new folder for each case keeps the log at one entry, as the size check below expects.
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        SessionLog log(folder.Path());
        ASSERT_TRUE(log.Append(StampedCheck(check), 0));
        std::vector<SessionLogEntry> entries;
        ASSERT_EQ(ReadSessionLog(folder.Path(), entries, nullptr, nullptr), SessionLogRead::Ok);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(FormatLogEntry(entries[0]).find(c.points), std::string::npos) << FormatLogEntry(entries[0]);
    }
}

}  // namespace
