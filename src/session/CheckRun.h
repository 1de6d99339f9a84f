#pragma once
// A measured check under way: one test point after the other, judged from the
// status polls the main sequencer makes anyway (no frame of its own). Stepped
// once per 10 ms tick with what the tick ended; each good status poll gives
// the pointer position, the reading the table makes of it and the current the
// unit reports, and feeds the settle rule. The point is taken when it is
// armed (Take) and the rule calls the unit steady: the medians of the settled
// polls, judged with EvaluatePoint. The window and vornel-cli both only arm,
// type the reference and the meter's current, answer the run's question and
// show what the steps say.
//
// A point is taken only where the gauge was brought for it: the settle rule
// counts only polls after the reading has left the band of where the gauge
// stood for the previous point, or stands within the plan's window of the
// target. A reading settled outside the window with no reference typed is
// asked about (OffTarget); an unattended run waits for it instead, up to the
// plan's time per point, and then ends (PointNotReached).
//
// The table is the unit's parameters as the run starts; a transfer that
// changes the unit, the port failing or the unit falling silent ends the run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/unit/CalParams.h"
#include "model/check/CheckPlan.h"
#include "model/check/CheckPoint.h"
#include "model/check/CheckRecord.h"
#include "model/check/SettleRule.h"
#include "session/StepOutcome.h"
#include "session/UnitCopy.h"

constexpr int CHECK_TICK_MS = 10;
// Without a good status reply for this long the unit counts as lost and the
// run ends (unless set otherwise): twice the time one missing reply takes to
// be given up, so that a reply spoiled now and then does not end a check.
constexpr int64_t CHECK_SILENCE_MS = 10000;

// Whether a check is as found or as left: as the session decides it (before
// or after its first write), or as the technician says.
enum class CheckStageChoice { Session, AsFound, AsLeft };

enum class CheckRunState {
    Idle,      // never started, or finished
    Running,   // a point is still to be taken
    AllTaken,  // every point has a result; Finish or Retake
    Ended,     // stopped before it finished: EndReason() says why
};

enum class CheckEnd {
    None,
    Cancelled,        // the technician closed it
    LineLost,         // the port failed
    UnitSilent,       // no good status reply for SilenceMs() (or for vornel-cli's --timeout)
    UnitChanged,      // a write, factory reset or zero shift started during the check
    PointNotReached,  // unattended: the point's reading did not come within the window in time (NotReached())
    Interrupted,      // a signal ended vornel-cli
    InputEnded,       // vornel-cli's standard input ended before every point was taken
    CommandEnded,     // vornel-cli ended for another reason
};

// As the session log's check-stopped says why: "closed", "line lost", "unit
// silent", "unit written", "interrupted", "input ended", "command ended".
const char* CheckEndName(CheckEnd end);

// What one step of the run ended.
enum class CheckStepKind {
    Idle,        // no run (or it has ended / all points are taken)
    Waiting,     // no fresh status poll in this tick
    Settling,    // a poll was fed; the reading has not been steady long enough
    Steady,      // steady, but the point is not armed
    OffTarget,   // armed and steady outside the window: AnswerOffTarget (said once)
    PointTaken,  // the current point was taken (`point`); more are to come
    AllTaken,    // the last point still open was taken (`point`)
    Ended,       // the run stopped in this step (EndReason())
};

struct CheckStep {
    CheckStepKind kind = CheckStepKind::Idle;
    int point = -1;       // index into Targets() of the point taken
    bool polled = false;  // a fresh status poll came in this tick
    CheckEnd end = CheckEnd::None;
};

// The newest poll as the run saw it, for showing while waiting.
struct CheckLive {
    bool valid = false;       // a status poll came since the run started
    double position = 0.0;    // deg
    double reading = 0.0;     // gauge units
    double current = 0.0;     // mA
    bool hasReading = false;  // the table gives a reading at the position
    bool hasCurrent = false;  // the unit reports a current
};

// The steadiness indicator: steady or not, and how long still to wait at best.
struct CheckSteadiness {
    bool awaitingMove = false;  // the gauge still stands where it was for the point before
    bool steady = false;
    int64_t remainingMs = 0;                // 0 once steady; the settle time while the reading moves
    int polls = 0;                          // polls held for the point
    SettleWait wait = SettleWait::NoPolls;  // why not steady yet
    double spread = 0.0;                    // gauge units, of the readings held
    double band = 0.0;                      // gauge units: the band they must stay within
    double positionSpread = 0.0;            // deg
    double positionBand = 0.0;              // deg
    int outside = 0;                        // polls held outside the span
    int64_t settleMs = 0;
};

// What the technician says to a reading settled outside the window.
enum class OffTargetAnswer {
    Take,           // the gauge is at the target: take the point as it stands
    TypeReference,  // the point is disarmed for a reference to be typed
    Wait,           // wait for the gauge to move (it is asked again only once it has)
};

// A point an unattended run gave up on, and what the unit read then.
struct CheckNotReached {
    int point = -1;  // index into Targets()
    double target = 0.0;
    bool hasReading = false;
    double reading = 0.0;
};

class CheckRun {
public:
    CheckRun();

    // Begins a check of `plan` against `table` (the unit's parameters now).
    // Refused, with the plan's first fault, when the plan cannot be taken
    // against the table; a run under way is then left as it was.
    PlanCheck Start(const CheckPlan& plan, const CalParams& table, CheckStage stage);
    // One tick: what the main sequencer's step ended and the unit copy after it.
    CheckStep Step(const StepOutcome& outcome, const UnitCopy& unit);

    CheckRunState State() const { return m_state; }
    bool Active() const { return m_state == CheckRunState::Running || m_state == CheckRunState::AllTaken; }
    CheckEnd EndReason() const { return m_end; }
    CheckStage Stage() const { return m_stage; }
    const CheckPlan& Plan() const { return m_plan; }
    const CalParams& Table() const { return m_table; }

    // The points in the order taken, and the one being waited for (-1 when none).
    const std::vector<CheckTarget>& Targets() const { return m_targets; }
    int Current() const { return m_current; }
    const CheckTarget* CurrentTarget() const;

    const CheckLive& Live() const { return m_live; }
    CheckSteadiness Steadiness() const;

    // For the current point: what the reference shows (none: the target), and
    // the external meter's current in mA (with a plan that uses a meter).
    void SetReference(std::optional<double> reference);
    void SetMeterCurrent(std::optional<double> milliamps);
    std::optional<double> Reference() const { return m_reference; }
    std::optional<double> MeterCurrent() const { return m_meter; }

    // Arms the current point: it is taken on the first step the rule says
    // steady (on the next poll when it already is).
    void ArmPoint();
    bool Armed() const { return m_armed; }
    // Cancels a take in progress: the point stays current, unarmed.
    void Disarm();
    // Takes the current point from the polls held now, steady or not (then
    // marked unsettled); Idle when no poll inside the span is held.
    CheckStep TakeNow();
    // True when `reference` lies within the window of the current point's
    // target: a reference further off is asked again, not taken.
    bool ReferenceWithinWindow(double reference) const;
    // The question of an OffTarget step is open until answered.
    bool Asking() const { return m_asking; }
    // Answers it; Take takes the point in the returned step.
    CheckStep AnswerOffTarget(OffTargetAnswer answer);
    const CheckNotReached& NotReached() const { return m_notReached; }
    // The medians of the polls the settle rule holds (what a take would give now).
    SettledPoint Settled() const { return m_rule.Point(); }
    // Every point is armed as it becomes current (an unattended run).
    void SetAutoTake(bool on) { m_autoTake = on; }
    // How long the unit may give no good status reply before the run ends
    // (vornel-cli: its --timeout); below CHECK_SILENCE_MS counts as that.
    void SetSilenceMs(int64_t ms) { m_silenceMs = ms < CHECK_SILENCE_MS ? CHECK_SILENCE_MS : ms; }
    int64_t SilenceMs() const { return m_silenceMs; }

    // Each point's result once taken, by index into Targets().
    const std::vector<std::optional<PointResult>>& Results() const { return m_results; }
    // Takes point `index` again: it becomes current, unarmed, its result gone.
    // False for an index outside Targets() or when no run is active.
    bool Retake(int index);

    // The check's record once every point is taken (none before); the run is
    // then over. `takenAt` as the record's other times.
    std::optional<CheckRecord> Finish(const std::string& takenAt);
    // Ends the run without a record, for `reason`.
    void Cancel(CheckEnd reason = CheckEnd::Cancelled);

private:
    void End(CheckEnd reason, CheckStep& step);
    void MakeCurrent(int index);
    void TakePoint(CheckStep& step, bool unsettled = false);
    // Whether the gauge has moved for the current point, after `poll`.
    bool MovedFor(const CheckPoll& poll) const;
    bool WithinWindow(double reading) const;
    // The next point without a result after the current one (wrapping), or -1.
    int NextOpen() const;

    CheckRunState m_state = CheckRunState::Idle;
    CheckEnd m_end = CheckEnd::None;
    CheckStage m_stage = CheckStage::AsFound;
    CheckPlan m_plan;
    CalParams m_table{};
    std::vector<CheckTarget> m_targets;
    std::vector<std::optional<PointResult>> m_results;
    int m_current = -1;
    SettleRule m_rule;
    CheckLive m_live;
    std::optional<double> m_reference;
    std::optional<double> m_meter;
    bool m_armed = false;
    bool m_autoTake = false;
    bool m_moved = false;                // the gauge has moved for the current point
    std::optional<double> m_standingAt;  // gauge units: where the gauge stood for the point before
    std::optional<double> m_lastTaken;   // gauge units: the reading of the point taken last
    bool m_asking = false;
    int64_t m_pointStartMs = 0;
    CheckNotReached m_notReached;
    int64_t m_nowMs = 0;       // ticks since Start, in ms
    int64_t m_lastGoodMs = 0;  // of the last good status poll
    int64_t m_silenceMs = CHECK_SILENCE_MS;
};

// Why a point is not steady yet, for the window and the live line: "spread
// 0.3 bar over the last 2 s, band 0.2 bar", "pointer spread 0.8 deg over the
// last 2 s, band 0.5 deg", "3 of 5 polls outside the span"; empty while the
// settle time merely runs, once steady, or while the gauge has not moved.
std::string SteadinessWhy(const CheckSteadiness& steadiness, const std::string& units);
