#pragma once
// A measured check under way: one test point after the other, judged from the
// status polls the main sequencer makes anyway (no frame of its own). Stepped
// once per 10 ms tick with what the tick ended; each good status poll gives
// the pointer position, the reading the table makes of it and the current the
// unit reports, and feeds the settle rule. The point is taken when it is
// armed (Take) and the rule calls the unit steady: the medians of the settled
// polls, judged with EvaluatePoint. The window and vornel-cli both only arm,
// type the reference and the meter's current, and show what the steps say.
//
// The table is the unit's parameters as the run starts; a transfer that
// changes the unit, the port failing or the unit falling silent ends the run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/CalParams.h"
#include "model/CheckPlan.h"
#include "model/CheckPoint.h"
#include "model/CheckRecord.h"
#include "model/SettleRule.h"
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
    Cancelled,     // the technician closed it
    LineLost,      // the port failed
    UnitSilent,    // no good status reply for SilenceMs() (or for vornel-cli's --timeout)
    UnitChanged,   // a write, factory reset or zero shift started during the check
    Interrupted,   // a signal ended vornel-cli
    InputEnded,    // vornel-cli's standard input ended before every point was taken
    CommandEnded,  // vornel-cli ended for another reason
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
    bool steady = false;
    int64_t remainingMs = 0;  // 0 once steady; the settle time while the reading moves
    int polls = 0;            // polls in the settled run so far
};

class CheckRun {
public:
    CheckRun();

    // Begins a check of `plan` against `table` (the unit's parameters now).
    // Refused, with the plan's first fault, when the plan cannot be taken
    // against the table; a run under way is then left as it was.
    PlanCheck Start(const CheckPlan& plan, const CalParams& table, CheckStage stage);
    // One tick: what the main sequencer's step ended and the unit copy after it.
    CheckStep Step(const MainStepOutcome& outcome, const UnitCopy& unit);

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
    void Take();
    bool Armed() const { return m_armed; }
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
    void TakePoint(CheckStep& step);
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
    int64_t m_nowMs = 0;       // ticks since Start, in ms
    int64_t m_lastGoodMs = 0;  // of the last good status poll
    int64_t m_silenceMs = CHECK_SILENCE_MS;
};

// "as found" / "as left".
const char* CheckStageName(CheckStage stage);
