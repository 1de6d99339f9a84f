// The measured check run in the session, stepped tick by tick against the
// simulated unit: its points taken from the status polls once steady and
// armed, judged against the unit's table; a table off at one point, a meter
// current off, a retake, the line lost or the unit silent; and whether a check
// is as found or as left.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/CheckFile.h"
#include "files/SessionLog.h"
#include "model/unit/Angles.h"
#include "model/CheckTables.h"
#include "session/UnitSession.h"
#include "sim/PointerSchedule.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/SessionRig.h"

namespace {

// With a serial number, so that a Read takes it as the unit's record.
CalParams Named(CalParams p) {
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    return p;
}

// Points are in rising order, since StartCheck() refuses a list such as {50, 25}. The settle time
// is 500 ms, and the steadiness test below depends on that figure.
CheckPlan Plan(std::vector<double> points) {
    CheckPlan plan;
    plan.points = std::move(points);
    plan.settleMs = 500;
    return plan;
}

class CheckRunTest : public SessionRig {
protected:
    void SetUpUnit(const CalParams& table) {
        sim.LoadParams(Named(table));
        Make();
        ASSERT_TRUE(ConnectAndGoOnline());
        ASSERT_TRUE(ReadUnit());
    }
    CheckStepKind LastKind() const { return steps.back().check.kind; }
    bool PointJustTaken() const {
        return !steps.empty() && (LastKind() == CheckStepKind::PointTaken || LastKind() == CheckStepKind::AllTaken);
    }
    // Brings the pointer to `position` (0.1 deg as the tool shows it), types
    // the reference and meter current, arms the point and steps until it is taken.
    bool TakeAt(uint16_t position, std::optional<double> reference = std::nullopt,
                std::optional<double> meter = std::nullopt) {
        sim.SetToolPosition(position);
        session->Check().SetReference(reference);
        session->Check().SetMeterCurrent(meter);
        session->Check().ArmPoint();
        steps.clear();
        return RunUntil([&] { return PointJustTaken(); });
    }
    // The position at which the gauge shows `reading` (gauge units) by `table`.
    static uint16_t PositionOf(const CalParams& table, double reading) {
        return ReadingToPos(table, static_cast<int16_t>(reading * READING_COUNTS_PER_UNIT));
    }
    // Takes each open point with the pointer where `gauge` puts its target.
    void TakeAllOn(const CalParams& gauge) {
        while (session->Check().State() == CheckRunState::Running) {
            const CheckTarget* target = session->Check().CurrentTarget();
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(TakeAt(PositionOf(gauge, target->target)));
        }
    }
    const PointResult& Result(int index) const { return *session->Check().Results()[static_cast<std::size_t>(index)]; }
    // Ticks `count` times; how many points were taken meanwhile.
    int TicksOf(int count) {
        int taken = 0;
        for (int i = 0; i < count; ++i) {
            Tick();
            if (PointJustTaken()) ++taken;
        }
        return taken;
    }
};

TEST_F(CheckRunTest, ACheckOnTheUnitsOwnTablePassesEveryPoint) {
    SetUpUnit(KinkTable());
    sim.SetNoise(2, 11);
    ASSERT_EQ(session->StartCheck(Plan({0, 25, 50, 75, 100})).error, PlanError::None);
    EXPECT_EQ(session->Check().Stage(), CheckStage::AsFound);
    ASSERT_EQ(session->Check().Targets().size(), 5u);
    TakeAllOn(KinkTable());
    ASSERT_EQ(session->Check().State(), CheckRunState::AllTaken);
    EXPECT_EQ(LastKind(), CheckStepKind::AllTaken);
    for (int i = 0; i < 5; ++i) {
        const PointResult& r = Result(i);
        EXPECT_EQ(r.error, PointError::None) << i;
        EXPECT_TRUE(r.passes) << i << ": " << r.readingError << " % / " << r.currentError << " %";
        // The median of noisy polls stays within the noise of 0.2 deg.
        EXPECT_NEAR(r.position, PositionOf(KinkTable(), r.target), 2.0) << i;
    }
    const std::optional<CheckRecord> record = session->FinishCheck();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->passes);
    EXPECT_EQ(record->stage, CheckStage::AsFound);
    EXPECT_EQ(record->points.size(), 5u);
    EXPECT_FALSE(record->takenAt.empty());
    EXPECT_EQ(session->Check().State(), CheckRunState::Idle);
    EXPECT_FALSE(session->FinishCheck()) << "a finished check gives its record once";
    // Logged once, and kept with the session's records.
    const std::vector<std::string> events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "check-as-found");
    EXPECT_EQ(std::count(events.begin(), events.end(), "check-as-found"), 1);
    ASSERT_TRUE(session->Record().Checks().asFound);
    EXPECT_EQ(session->Record().Checks().asFound->points.size(), 5u);
    EXPECT_FALSE(session->Record().Checks().asLeft);
    // It names the unit read and the set it was judged against, kept with the
    // session's record as with a check file, which reads back whole.
    for (const CheckRecord* kept : {&*record, &*session->Record().Checks().asFound}) {
        ASSERT_TRUE(kept->unit);
        EXPECT_EQ(TextOf(kept->unit->params.serial_no), "SN17");
        EXPECT_EQ(TextOf(kept->unit->params.type), "G100");
        EXPECT_TRUE(SameParams(kept->unit->params, session->Working()));
        EXPECT_FALSE(kept->unit->firmware.empty());
        EXPECT_EQ(kept->unit->firmware, session->Shown().fwVersion);
    }
    CheckRecord loaded;
    std::string why;
    EXPECT_EQ(CheckRecordFromText(CheckFileText(*record), loaded, &why), CheckFileResult::Ok) << why;
}

TEST_F(CheckRunTest, NumbersAgreeWithAHandCalculation) {
    // 0 to 100 bar over 190.0 to 350.0 deg, 4 to 20 mA: 0.625 bar and 0.1 mA per deg.
    SetUpUnit(PlainTable());
    ASSERT_EQ(session->StartCheck(Plan({50})).error, PlanError::None);
    // 50 bar sits at 270.0 deg; the pointer stands 0.8 deg past it.
    ASSERT_TRUE(TakeAt(2708));
    const PointResult& r = Result(0);
    EXPECT_DOUBLE_EQ(r.target, 50.0);
    EXPECT_DOUBLE_EQ(r.position, 2708.0);
    EXPECT_DOUBLE_EQ(r.expectedReading, 50.0);
    EXPECT_DOUBLE_EQ(r.reading, 50.5);               // 50 + 0.8 * 0.625
    EXPECT_DOUBLE_EQ(r.expectedCurrent, 12.0);       // 4 + 16 * 80 / 160
    EXPECT_DOUBLE_EQ(r.reportedCurrent, 12.078125);  // 4 + 16 * 80.8 / 160 = 12.08, in 1/128 mA: 1546
    EXPECT_DOUBLE_EQ(r.readingError, 0.5);           // 0.5 bar of 100
    // 0.078125 / 16 is 0.48828125 %, so the expected value shows that the error is kept rounded to
    // four decimals; EXPECT_DOUBLE_EQ would not accept the unrounded one.
    EXPECT_DOUBLE_EQ(r.currentError, 0.4883);        // 0.078125 mA of 16
    EXPECT_TRUE(r.readingPasses) << "exactly at the tolerance passes";
    EXPECT_TRUE(r.currentPasses);
    EXPECT_TRUE(r.passes);
}

TEST_F(CheckRunTest, ATableOffAtOnePointFailsExactlyThatPoint) {
    // The gauge is KinkTable; the unit holds the middle point's reading 2 bar too high.
    CalParams off = KinkTable();
    // In counts, 520 is 52.0 bar. The pointer stands where KinkTable puts 50 bar, but the unit's
    // table turns that position into 52.0, an error of 2 % of the 100 bar span against a tolerance
    // of 0.5 %. The end points are the same in both tables and still pass.
    off.point_reading[1] = 520;
    SetUpUnit(off);
    ASSERT_EQ(session->StartCheck(Plan({0, 50, 100})).error, PlanError::None);
    TakeAllOn(KinkTable());
    ASSERT_EQ(session->Check().State(), CheckRunState::AllTaken);
    EXPECT_TRUE(Result(0).passes);
    EXPECT_FALSE(Result(1).passes);
    EXPECT_FALSE(Result(1).readingPasses);
    EXPECT_DOUBLE_EQ(Result(1).reading, 52.0);
    EXPECT_DOUBLE_EQ(Result(1).readingError, 2.0);
    EXPECT_TRUE(Result(2).passes);
    const std::optional<CheckRecord> record = session->FinishCheck();
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->passes);
}

TEST_F(CheckRunTest, AMeterCurrentOffFailsTheCurrentAndKeepsTheReportedOne) {
    SetUpUnit(PlainTable());
    CheckPlan plan = Plan({0, 50, 100});
    // With the meter in the plan, the current is judged by the typed value instead of the one the
    // unit reports. At 270.0 deg the unit reports 12.0 mA, which would pass, but the typed 12.09
    // mA fails, and both figures stay in the result.
    plan.meter = true;
    ASSERT_EQ(session->StartCheck(plan).error, PlanError::None);
    ASSERT_TRUE(TakeAt(1900, std::nullopt, 4.0));
    ASSERT_TRUE(TakeAt(2700, std::nullopt, 12.09));  // 0.09 mA of 16: 0.5625 %
    ASSERT_TRUE(TakeAt(3500, std::nullopt, 20.08));  // 0.08 mA of 16: exactly 0.5 %
    EXPECT_TRUE(Result(0).passes);
    EXPECT_TRUE(Result(1).readingPasses);
    EXPECT_FALSE(Result(1).currentPasses);
    EXPECT_FALSE(Result(1).passes);
    EXPECT_DOUBLE_EQ(Result(1).measuredCurrent, 12.09);
    EXPECT_DOUBLE_EQ(Result(1).reportedCurrent, 12.0);
    EXPECT_DOUBLE_EQ(Result(1).currentError, 0.5625);
    EXPECT_TRUE(Result(2).passes);

    // Without the meter's value the point has no verdict.
    ASSERT_TRUE(session->Check().Retake(2));
    // No meter current is typed this time. The point is still taken, so TakeAt() succeeds, but its
    // result carries an error in place of a verdict.
    ASSERT_TRUE(TakeAt(3500));
    EXPECT_EQ(Result(2).error, PointError::MeterMissing);
}

TEST_F(CheckRunTest, ARetakeReplacesThePointAndTheRunWaitsForIt) {
    SetUpUnit(PlainTable());
    ASSERT_EQ(session->StartCheck(Plan({0, 50, 100})).error, PlanError::None);
    ASSERT_TRUE(TakeAt(1900));
    // 274.0 deg is 4.0 deg past the place of 50 bar, and 4.0 * 0.625 = 2.5 bar, well over the
    // tolerance.
    ASSERT_TRUE(TakeAt(2740));  // 2.5 bar high
    ASSERT_TRUE(TakeAt(3500));
    ASSERT_EQ(session->Check().State(), CheckRunState::AllTaken);
    EXPECT_FALSE(Result(1).passes);

    // Three points have the indexes 0 to 2, so 3 and -1 lie just outside on either side and are
    // refused. The valid Retake() that follows empties its result, makes that point the current
    // one and sets the run back to Running.
    EXPECT_FALSE(session->Check().Retake(3));
    EXPECT_FALSE(session->Check().Retake(-1));
    ASSERT_TRUE(session->Check().Retake(1));
    EXPECT_EQ(session->Check().State(), CheckRunState::Running);
    EXPECT_EQ(session->Check().Current(), 1);
    EXPECT_FALSE(session->Check().Results()[1]);
    EXPECT_FALSE(session->FinishCheck()) << "no record while a point is open";
    ASSERT_TRUE(TakeAt(2700, 50.0));
    // Points 0 and 2 kept their results, so retaking point 1 completes the run at once, and the
    // step names point 1 rather than the last in the list.
    EXPECT_EQ(LastKind(), CheckStepKind::AllTaken);
    EXPECT_EQ(steps.back().check.point, 1);
    const std::optional<CheckRecord> record = session->FinishCheck();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->points.size(), 3u);
    EXPECT_DOUBLE_EQ(record->points[1].reading, 50.0);
    EXPECT_TRUE(record->passes);
}

TEST_F(CheckRunTest, APointIsTakenOnlyArmedAndSteadyForTheSettleTime) {
    SetUpUnit(PlainTable());
    ASSERT_EQ(session->StartCheck(Plan({50})).error, PlanError::None);
    // The pointer turns from 200.0 to 270.0 deg over 2 s, then stands.
    PointerSchedule schedule;
    std::string error;
    ASSERT_TRUE(PointerSchedule::Parse("0:2000,2000:2700", &schedule, &error)) << error;
    sim.SetPointerSchedule(schedule);
    session->Check().ArmPoint();
    steps.clear();
    for (int i = 0; i < 150; ++i) Tick();
    bool settled = false;
    for (const UnitStep& s : steps) {
        EXPECT_NE(s.check.kind, CheckStepKind::PointTaken);
        EXPECT_NE(s.check.kind, CheckStepKind::AllTaken);
        settled = settled || s.check.kind == CheckStepKind::Steady;
    }
    EXPECT_FALSE(settled);
    EXPECT_FALSE(session->Check().Steadiness().steady);
    EXPECT_GT(session->Check().Steadiness().remainingMs, 0);
    ASSERT_TRUE(session->Check().Live().valid);
    EXPECT_GT(session->Check().Live().reading, 6.0);
    EXPECT_LT(session->Check().Live().reading, 50.0);
    ASSERT_TRUE(RunUntil([&] { return PointJustTaken(); }));
    // Taken no sooner than the settle time after the pointer stopped.
    EXPECT_GE(sim.NowMs() - 2000, session->Check().Plan().settleMs);
    EXPECT_DOUBLE_EQ(Result(0).reading, 50.0);

    // Unarmed, a steady reading is only reported.
    ASSERT_EQ(session->StartCheck(Plan({50})).error, PlanError::None);
    steps.clear();
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && LastKind() == CheckStepKind::Steady; }));
    EXPECT_TRUE(session->Check().Steadiness().steady);
    EXPECT_EQ(session->Check().Steadiness().remainingMs, 0);
    for (int i = 0; i < 100; ++i) Tick();
    EXPECT_EQ(session->Check().State(), CheckRunState::Running);
    session->Check().ArmPoint();
    ASSERT_TRUE(RunUntil([&] { return PointJustTaken(); }, 20));
}

TEST_F(CheckRunTest, TheLineLostOrTheUnitSilentEndsTheRun) {
    struct Case {
        const char* name;
        std::function<void(SimUnit&)> fail;
        CheckEnd end;
    };
    const Case cases[] = {
        {"hang-up", [](SimUnit& unit) { unit.HangUp(); }, CheckEnd::LineLost},
        {"silent", [](SimUnit& unit) { unit.SetSilent(true); }, CheckEnd::UnitSilent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Reconnect();
        sim.SetSilent(false);
        steps.clear();
        SetUpUnit(PlainTable());
        ASSERT_EQ(session->StartCheck(Plan({0, 100})).error, PlanError::None);
        ASSERT_TRUE(TakeAt(1900));
        session->Check().ArmPoint();
        c.fail(sim);
        steps.clear();
        ASSERT_TRUE(RunUntil([&] { return !steps.empty() && LastKind() == CheckStepKind::Ended; },
                             CHECK_SILENCE_MS / CHECK_TICK_MS + 100));
        EXPECT_EQ(steps.back().check.end, c.end);
        EXPECT_EQ(session->Check().State(), CheckRunState::Ended);
        EXPECT_EQ(session->Check().EndReason(), c.end);
        EXPECT_FALSE(session->FinishCheck());
        Tick();
        EXPECT_EQ(LastKind(), CheckStepKind::Idle);
    }
}

TEST_F(CheckRunTest, ACheckEndedUnfinishedIsLoggedWithItsPointsAndWhy) {
    struct Case {
        const char* name;
        std::function<void()> stop;
        const char* reason;
    };
    const Case cases[] = {
        {"closed", [this] { session->CancelCheck(); }, "closed"},
        {"interrupted", [this] { session->CancelCheck(CheckEnd::Interrupted); }, "interrupted"},
        {"hang-up", [this] { sim.HangUp(); }, "line lost"},
        {"silent", [this] { sim.SetSilent(true); }, "unit silent"},
        {"written", [this] { ASSERT_EQ(session->RequestWrite(Named(PlainTable())), RequestResult::Requested); },
         "unit written"},
    };
    const auto stopped = [this] {
        std::vector<SessionLogEntry> found;
        for (const SessionLogEntry& e : Entries())
            if (e.event == "check-stopped") found.push_back(e);
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Reconnect();
        sim.SetSilent(false);
        SetUpUnit(PlainTable());
        const std::size_t before = stopped().size();
        ASSERT_EQ(session->StartCheck(Plan({0, 100})).error, PlanError::None);
        ASSERT_TRUE(TakeAt(1900));
        c.stop();
        ASSERT_TRUE(RunUntil([&] { return session->Check().State() == CheckRunState::Ended; },
                             CHECK_SILENCE_MS / CHECK_TICK_MS + 100));
        session->CancelCheck();  // ended already: nothing more
        const std::vector<SessionLogEntry> entries = stopped();
        ASSERT_EQ(entries.size(), before + 1);
        const SessionLogEntry& e = entries.back();
        EXPECT_EQ(e.unit.serial, "SN17");
        EXPECT_EQ(e.line.MemberText("reason"), c.reason);
        EXPECT_EQ(e.line.MemberText("stage"), "as found");
        ASSERT_NE(e.line.Member("points_taken"), nullptr);
        EXPECT_EQ(e.line.Member("points_taken")->text, "1");
        EXPECT_EQ(e.line.Member("points_planned")->text, "2");
        ASSERT_NE(e.line.Member("conditions"), nullptr);
        const JsonValue* points = e.line.Member("points");
        ASSERT_NE(points, nullptr);
        ASSERT_EQ(points->items.size(), 1u);
        EXPECT_EQ(points->items[0].Member("point")->text, "1");
        EXPECT_EQ(points->items[0].Member("target")->text, "0");
        EXPECT_EQ(points->items[0].Member("pass")->text, "true");
    }

    // A finished check is no stopped one.
    sim.SetSilent(false);
    SetUpUnit(PlainTable());
    const std::size_t before = stopped().size();
    ASSERT_EQ(session->StartCheck(Plan({0})).error, PlanError::None);
    ASSERT_TRUE(TakeAt(1900));
    ASSERT_TRUE(session->FinishCheck().has_value());
    session->CancelCheck();
    EXPECT_EQ(stopped().size(), before);
    EXPECT_EQ(Events().back(), "check-as-found");
}

// A status reply lost or cut short now and then is ridden through: the run
// ends only after the silence it is allowed without any good reply.
TEST_F(CheckRunTest, ASpoiledReplyDoesNotEndTheRunButLastingSilenceDoes) {
    const SimFault faults[] = {SimFault::NoReply, SimFault::Short, SimFault::Garbled};
    for (SimFault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        SetUpUnit(PlainTable());
        ASSERT_EQ(session->StartCheck(Plan({0, 100})).error, PlanError::None);
        ASSERT_TRUE(TakeAt(1900));
        sim.InjectFault(fault);
        ASSERT_TRUE(TakeAt(3500));
        EXPECT_EQ(session->Check().State(), CheckRunState::AllTaken);
        session->CancelCheck();
    }
    // With 20 s allowed, 15 s of silence is ridden through, 20 s is not.
    SetUpUnit(PlainTable());
    session->Check().SetSilenceMs(20000);
    ASSERT_EQ(session->StartCheck(Plan({0, 100})).error, PlanError::None);
    sim.SetSilent(true);
    steps.clear();
    RunUntil([] { return false; }, 1500);
    EXPECT_EQ(session->Check().State(), CheckRunState::Running);
    sim.SetSilent(false);
    ASSERT_TRUE(TakeAt(1900));
    sim.SetSilent(true);
    steps.clear();
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && LastKind() == CheckStepKind::Ended; }, 2100));
    EXPECT_EQ(session->Check().EndReason(), CheckEnd::UnitSilent);
    sim.SetSilent(false);
}

TEST_F(CheckRunTest, AWriteDuringTheCheckEndsIt) {
    SetUpUnit(PlainTable());
    ASSERT_EQ(session->StartCheck(Plan({0, 100})).error, PlanError::None);
    // The record sent has the same content as the one the unit holds. The check ends because a
    // write took place, not because a value differs.
    ASSERT_EQ(session->RequestWrite(Named(PlainTable())), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && LastKind() == CheckStepKind::Ended; }));
    EXPECT_EQ(session->Check().EndReason(), CheckEnd::UnitChanged);
}

TEST_F(CheckRunTest, ChecksAreAsFoundUntilTheFirstWriteAndAsLeftAfter) {
    SetUpUnit(PlainTable());
    EXPECT_EQ(session->SessionCheckStage(), CheckStage::AsFound);
    ASSERT_EQ(session->StartCheck(Plan({50})).error, PlanError::None);
    EXPECT_EQ(session->Check().Stage(), CheckStage::AsFound);
    ASSERT_EQ(session->StartCheck(Plan({50}), CheckStageChoice::AsLeft).error, PlanError::None);
    EXPECT_EQ(session->Check().Stage(), CheckStage::AsLeft) << "the technician may say otherwise";
    session->CancelCheck();
    EXPECT_EQ(session->Check().EndReason(), CheckEnd::Cancelled);

    // A write the unit refuses is no write.
    sim.SetStatus(0);
    for (int i = 0; i < 50; ++i) Tick();
    EXPECT_NE(session->RequestWrite(Named(PlainTable())), RequestResult::Requested);
    sim.SetStatus(STATUS_ONLINE);
    ASSERT_TRUE(RunUntil([&] { return session->UnitReady() && session->Idle(); }));
    EXPECT_EQ(session->SessionCheckStage(), CheckStage::AsFound);

    ASSERT_EQ(session->RequestWrite(Named(PlainTable())), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().outcome.runFinished == RunKind::Write; }));
    EXPECT_EQ(session->SessionCheckStage(), CheckStage::AsLeft);
    ASSERT_TRUE(RunUntil([&] { return session->Sequencer().Run() == RunKind::None && session->Idle(); }));
    ASSERT_EQ(session->StartCheck(Plan({50})).error, PlanError::None);
    EXPECT_EQ(session->Check().Stage(), CheckStage::AsLeft);
    ASSERT_EQ(session->StartCheck(Plan({50}), CheckStageChoice::AsFound).error, PlanError::None);
    EXPECT_EQ(session->Check().Stage(), CheckStage::AsFound);
    session->CancelCheck();

    // Read again: the same unit is still as left.
    ASSERT_TRUE(ReadUnit());
    EXPECT_EQ(session->SessionCheckStage(), CheckStage::AsLeft);
    // Another unit on the line: it is as found until it is written itself.
    CalParams other = Named(PlainTable());
    SetText(other.serial_no, "SN18");
    sim.LoadParams(other);
    ASSERT_TRUE(ReadUnit());
    EXPECT_EQ(session->SessionCheckStage(), CheckStage::AsFound);
}

TEST_F(CheckRunTest, ADebugWindowWriteMakesTheNextCheckAsLeft) {
    struct Case {
        const char* name;
        DebugStepResult result;
        CheckStage stage;
    };
    // These results are filled in by hand and passed to LogDebugStep(), so no debug sequence runs
    // here. What counts is whether a written value is present; the flags of a mere read must leave
    // the stage alone.
    DebugStepResult trims;
    trims.trimWritten = std::array<uint16_t, TRIM_POINTS>{800, 1600, 2400, 3200, 4000};
    DebugStepResult zero;
    zero.zeroOffsetWritten = ZeroOffsetWrite{100, std::nullopt};
    DebugStepResult readOnly;
    readOnly.trimsRead = true;
    readOnly.zeroOffsetRead = true;
    const Case cases[] = {
        {"loop trims written", trims, CheckStage::AsLeft},
        {"zero offset written", zero, CheckStage::AsLeft},
        {"only read", readOnly, CheckStage::AsFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a session that starts as found. The last one depends on it, expecting
        // AsFound after two cases that ended AsLeft.
        SetUpUnit(PlainTable());
        session->LogDebugStep(c.result);
        EXPECT_EQ(session->SessionCheckStage(), c.stage);
    }
}

TEST_F(CheckRunTest, APlanTheTableCannotTakeIsRefusedAndNothingRuns) {
    SetUpUnit(PlainTable());
    // 25 after 50 breaks the rising order. The refusal comes with a message for the user, and the
    // tick below checks that no run begins later either.
    const PlanCheck refused = session->StartCheck(Plan({50, 25}));
    EXPECT_EQ(refused.error, PlanError::PointsNotRising);
    EXPECT_FALSE(refused.message.empty());
    EXPECT_EQ(session->Check().State(), CheckRunState::Idle);
    Tick();
    EXPECT_EQ(LastKind(), CheckStepKind::Idle);
}

}  // namespace

namespace {

// The gauge brought for each point: a point is taken only from polls after the
// reading has left where it stood for the point before, or stands within the
// window of the target; a reading settled outside the window is asked about.
class CheckWindowTest : public CheckRunTest {
protected:
    // 0, 40 and 100 bar on PlainTable; point 1 (0 bar) taken.
    void StartAndTakeFirst(bool unattended = false) {
        SetUpUnit(PlainTable());
        CheckPlan plan = Plan({0, 40, 100});
        plan.pointTimeoutMs = 3000;
        session->Check().SetAutoTake(unattended);
        ASSERT_EQ(session->StartCheck(plan).error, PlanError::None);
        ASSERT_TRUE(TakeAt(1900));
        ASSERT_EQ(session->Check().Current(), 1);
    }
    // Ticks `count` times; how many steps were of `kind`.
    int TicksOf(int count, CheckStepKind kind) {
        steps.clear();
        for (int i = 0; i < count; ++i) Tick();
        return static_cast<int>(
            std::count_if(steps.begin(), steps.end(), [&](const UnitStep& s) { return s.check.kind == kind; }));
    }
};

TEST_F(CheckWindowTest, ThePointBeforeIsNotTakenAgainWhileTheGaugeStandsThere) {
    StartAndTakeFirst();
    session->Check().ArmPoint();
    // Three settle times with the pointer still at 0 bar: never steady, never taken.
    EXPECT_EQ(TicksOf(150, CheckStepKind::Steady), 0);
    EXPECT_FALSE(session->Check().Results()[1]);
    EXPECT_TRUE(session->Check().Steadiness().awaitingMove);
    EXPECT_FALSE(session->Check().Steadiness().steady);
    // Brought to 40 bar it is taken there.
    ASSERT_TRUE(TakeAt(PositionOf(PlainTable(), 40.0)));
    EXPECT_DOUBLE_EQ(Result(1).reading, 40.0);
    EXPECT_TRUE(Result(1).passes);
}

TEST_F(CheckWindowTest, AReadingSettledOutsideTheWindowIsAskedAboutAndTheAnswerFollowed) {
    struct Case {
        const char* name;
        OffTargetAnswer answer;
    };
    const Case cases[] = {
        {"take", OffTargetAnswer::Take},
        {"type the reference", OffTargetAnswer::TypeReference},
        {"wait", OffTargetAnswer::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAndTakeFirst();
        // The gauge at 100 bar for the 40 bar target, nothing typed.
        sim.SetToolPosition(3500);
        session->Check().ArmPoint();
        steps.clear();
        ASSERT_TRUE(RunUntil([&] { return !steps.empty() && LastKind() == CheckStepKind::OffTarget; }, 300));
        EXPECT_TRUE(session->Check().Asking());
        EXPECT_DOUBLE_EQ(session->Check().Settled().reading, 100.0);
        EXPECT_EQ(TicksOf(100, CheckStepKind::OffTarget), 0) << "asked once";
        EXPECT_FALSE(session->Check().Results()[1]) << "nothing taken while asked";
        const CheckStep answered = session->Check().AnswerOffTarget(c.answer);
        EXPECT_FALSE(session->Check().Asking());
        if (c.answer == OffTargetAnswer::Take) {
            // The technician says the gauge is at 40: the unit's 100 bar is a 60 % error, recorded.
            EXPECT_EQ(answered.kind, CheckStepKind::PointTaken);
            EXPECT_EQ(answered.point, 1);
            EXPECT_DOUBLE_EQ(Result(1).reading, 100.0);
            EXPECT_DOUBLE_EQ(Result(1).readingError, 60.0);
            EXPECT_FALSE(Result(1).passes);
        } else if (c.answer == OffTargetAnswer::TypeReference) {
            EXPECT_FALSE(session->Check().Armed());
            // A reference near the target is taken whatever the unit reads.
            EXPECT_FALSE(session->Check().ReferenceWithinWindow(60.0));
            EXPECT_TRUE(session->Check().ReferenceWithinWindow(45.0));
            session->Check().SetReference(45.0);
            session->Check().ArmPoint();
            ASSERT_TRUE(RunUntil([&] { return PointJustTaken(); }, 300));
            EXPECT_DOUBLE_EQ(Result(1).reference, 45.0);
            EXPECT_DOUBLE_EQ(Result(1).readingError, 55.0);
        } else {
            EXPECT_TRUE(session->Check().Armed());
            EXPECT_EQ(TicksOf(150, CheckStepKind::OffTarget), 0) << "not asked again while the gauge stands";
            EXPECT_FALSE(session->Check().Results()[1]);
            ASSERT_TRUE(RunUntil(
                [&] {
                    sim.SetToolPosition(PositionOf(PlainTable(), 40.0));
                    return PointJustTaken();
                },
                300));
            EXPECT_DOUBLE_EQ(Result(1).reading, 40.0);
        }
        session->CancelCheck();
    }
}

// The window's edges, +-10 % of the 100 bar span around 40 bar.
TEST_F(CheckWindowTest, TheWindowHoldsItsEdges) {
    StartAndTakeFirst();
    const struct {
        double reference;
        bool within;
    } cases[] = {{40.0, true}, {30.0, true}, {50.0, true}, {29.9, false}, {50.1, false}, {-5.0, false}};
    for (const auto& c : cases) EXPECT_EQ(session->Check().ReferenceWithinWindow(c.reference), c.within) << c.reference;
}

TEST_F(CheckWindowTest, UnattendedAPointNeverReachedEndsTheCheckAfterItsTime) {
    StartAndTakeFirst(true);
    // The gauge stays at 0 bar: 3 s later the run ends, nothing taken for point 2.
    steps.clear();
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && LastKind() == CheckStepKind::Ended; }, 400));
    EXPECT_EQ(steps.back().check.end, CheckEnd::PointNotReached);
    EXPECT_EQ(session->Check().NotReached().point, 1);
    EXPECT_DOUBLE_EQ(session->Check().NotReached().target, 40.0);
    EXPECT_TRUE(session->Check().NotReached().hasReading);
    EXPECT_DOUBLE_EQ(session->Check().NotReached().reading, 0.0);
    EXPECT_FALSE(session->FinishCheck());
    for (const UnitStep& s : steps) EXPECT_NE(s.check.kind, CheckStepKind::OffTarget) << "nobody to ask";
}

TEST_F(CheckWindowTest, UnattendedAGaugeThatArrivesLateIsTakenWhereItArrives) {
    StartAndTakeFirst(true);
    // 1.5 s at 25 bar (settled, but outside the window of 40), then 40 bar.
    sim.SetToolPosition(PositionOf(PlainTable(), 25.0));
    RunUntil([] { return false; }, 150);
    EXPECT_FALSE(session->Check().Results()[1]);
    sim.SetToolPosition(PositionOf(PlainTable(), 40.0));
    steps.clear();
    ASSERT_TRUE(RunUntil([&] { return PointJustTaken(); }, 200));
    EXPECT_DOUBLE_EQ(Result(1).reading, 40.0);
}

}  // namespace

namespace {

// A real gauge jitters: with the simulated pointer jittering by 0.1 and 0.2 deg
// on the factory table (0 to 100 over 270 deg, so a reading step is 0.27 deg),
// every point of the default plan, rising and falling, settles within 5 s of
// the gauge standing at it, the ends too, where the pointer stands outside the
// span now and then.
TEST_F(CheckRunTest, TheDefaultPlanSettlesWithinFiveSecondsOnAJitteringGauge) {
    for (const int noise : {1, 2}) {
        SCOPED_TRACE("noise " + std::to_string(noise));
        SetUpUnit(SeamTable());
        sim.SetNoise(noise, 7);
        CheckPlan plan;
        plan.falling = true;
        ASSERT_EQ(session->StartCheck(plan).error, PlanError::None);
        ASSERT_EQ(session->Check().Targets().size(), 9u);
        double outsideAtTheEnds = 0.0;
        while (session->Check().State() == CheckRunState::Running) {
            const CheckTarget* target = session->Check().CurrentTarget();
            ASSERT_NE(target, nullptr);
            const int index = session->Check().Current();
            sim.SetToolPosition(PositionOf(SeamTable(), target->target));
            session->Check().ArmPoint();
            steps.clear();
            ASSERT_TRUE(RunUntil([&] { return PointJustTaken(); }, 5000 / CHECK_TICK_MS)) << "point " << index + 1;
            const PointResult& r = Result(index);
            EXPECT_TRUE(r.passes) << index << ": " << r.readingError << " % / " << r.currentError << " %";
            EXPECT_FALSE(r.unsettled);
            EXPECT_LT(r.outsideShare, 0.5);
            if (target->percent == 0.0 || target->percent == 100.0) outsideAtTheEnds += r.outsideShare;
        }
        EXPECT_GT(outsideAtTheEnds, 0.0) << "the ends' polls outside the span were counted";
        ASSERT_TRUE(session->FinishCheck());
    }
}

// A take in progress can be taken as it stands (marked unsettled) or cancelled.
TEST_F(CheckRunTest, ATakeCanBeTakenAsItStandsOrCancelled) {
    SetUpUnit(PlainTable());
    ASSERT_EQ(session->StartCheck(Plan({0, 100})).error, PlanError::None);
    // Nothing held yet: nothing to take.
    EXPECT_EQ(session->Check().TakeNow().kind, CheckStepKind::Idle);
    sim.SetToolPosition(1900);
    session->Check().ArmPoint();
    session->Check().Disarm();
    EXPECT_FALSE(session->Check().Armed());
    EXPECT_EQ(TicksOf(100), 0) << "cancelled: not taken once steady";
    // The pointer turning: never steady; taken as it stands, the medians of the
    // polls held, and marked.
    PointerSchedule schedule;
    std::string error;
    ASSERT_TRUE(PointerSchedule::Parse("0:3000,20000:3500", &schedule, &error)) << error;
    sim.SetPointerSchedule(schedule);
    session->Check().ArmPoint();
    for (int i = 0; i < 100; ++i) Tick();
    ASSERT_FALSE(session->Check().Steadiness().steady);
    EXPECT_EQ(session->Check().Steadiness().wait, SettleWait::Spread);
    const CheckStep taken = session->Check().TakeNow();
    EXPECT_EQ(taken.kind, CheckStepKind::PointTaken);
    EXPECT_EQ(taken.point, 0);
    EXPECT_TRUE(Result(0).unsettled);
    EXPECT_GT(Result(0).reading, 68.75);  // 300.0 deg, and 2.5 deg further a second later
    EXPECT_LT(Result(0).reading, 71.0);
    // The next point settled is not marked.
    ASSERT_TRUE(TakeAt(3500));
    EXPECT_FALSE(Result(1).unsettled);
    EXPECT_DOUBLE_EQ(Result(1).outsideShare, 0.0);
}

}  // namespace

namespace {

// A new check opens with the plan of the session's as-found check; an as-left
// check taken since does not change it.
TEST_F(CheckRunTest, TheNextCheckStartsFromTheAsFoundPlan) {
    SetUpUnit(PlainTable());
    EXPECT_EQ(session->NextCheckPlan().points, CheckPlan{}.points);
    CheckPlan plan = Plan({0, 100});
    plan.falling = true;
    plan.window = 4.0;
    plan.readingTolerance = 0.2;
    ASSERT_EQ(session->StartCheck(plan).error, PlanError::None);
    TakeAllOn(PlainTable());
    ASSERT_TRUE(session->FinishCheck());
    const CheckPlan next = session->NextCheckPlan();
    EXPECT_EQ(next.points, (std::vector<double>{0, 100}));
    EXPECT_TRUE(next.falling);
    EXPECT_DOUBLE_EQ(next.window, 4.0);
    EXPECT_DOUBLE_EQ(next.readingTolerance, 0.2);
    EXPECT_EQ(next.settleMs, 500);

    ASSERT_EQ(session->StartCheck(Plan({50}), CheckStageChoice::AsLeft).error, PlanError::None);
    TakeAllOn(PlainTable());
    ASSERT_TRUE(session->FinishCheck());
    EXPECT_EQ(session->NextCheckPlan().points, (std::vector<double>{0, 100}));
}

}  // namespace

namespace {

// What the window and the live line say while a point is not steady.
TEST(SteadinessWhy, SaysWhatKeepsThePointFromSettling) {
    struct Case {
        const char* name;
        CheckSteadiness steadiness;
        const char* says;
    };
    auto with = [](SettleWait wait) {
        CheckSteadiness s;
        s.wait = wait;
        s.spread = 0.3;
        s.band = 0.16;
        s.positionSpread = 0.8;
        s.positionBand = 0.54;
        s.polls = 5;
        s.outside = 3;
        s.settleMs = 2000;
        return s;
    };
    CheckSteadiness steady = with(SettleWait::None);
    steady.steady = true;
    CheckSteadiness unmoved = with(SettleWait::Spread);
    unmoved.awaitingMove = true;
    const Case cases[] = {
        {"spread", with(SettleWait::Spread), "spread 0.3 bar over the last 2 s, band 0.16 bar"},
        {"position", with(SettleWait::Position), "pointer spread 0.8 deg over the last 2 s, band 0.5 deg"},
        {"outside", with(SettleWait::OutsideSpan), "3 of 5 polls outside the span"},
        {"time", with(SettleWait::Time), ""},
        {"steady", steady, ""},
        {"not moved yet", unmoved, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SteadinessWhy(c.steadiness, "bar"), c.says) << c.name;
}

}  // namespace
