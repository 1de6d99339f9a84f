/*
 * Runs a check as a state machine driven by ticks. Start fixes the plan, table and targets and
 * makes the first point current; Step then turns status polls into live values, feeds the settle
 * rule and either takes the point, asks about it or ends the run. TakePoint stores a result and
 * moves on to the next open point until none is left, after which Finish builds the record or
 * Retake reopens a point. MakeCurrent resets what belongs to one point, while m_lastTaken carries
 * over to tell whether the gauge has moved since.
 */
#include "session/CheckRun.h"

#include <cmath>

#include "model/unit/Angles.h"
#include "model/text/NumberText.h"

namespace {

// To a tenth at least, to a hundredth where the value has one.
std::string Short(double value) {
    // At most one zero is dropped: 0.30 gives "0.3", 0.25 stays, and 2.00 gives "2.0".
    std::string text = FormatFixed(value, 2);
    if (text.back() == '0') text.pop_back();
    return text;
}

std::string Seconds(int64_t ms) {
    // Whole seconds lose their decimal: 2000 ms gives "2", 2500 ms gives "2.5".
    std::string text = FormatFixed(static_cast<double>(ms) / 1000.0, 1);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

// A run that writes to the unit makes what was measured so far meaningless.
bool ChangesUnit(RunKind kind) {
    return kind == RunKind::Write || kind == RunKind::FactoryReset || kind == RunKind::Zero;
}

}  // namespace

// This rule is a placeholder until Start, where MakeCurrent replaces it with one built from the
// plan before Step can feed a poll.
CheckRun::CheckRun() : m_rule(0.0, 1) {}

PlanCheck CheckRun::Start(const CheckPlan& plan, const CalParams& table, CheckStage stage) {
    const PlanCheck check = ValidatePlan(plan, table);
    if (check.error != PlanError::None) return check;
    m_plan = plan;
    m_table = table;
    m_stage = stage;
    m_targets = PlanTargets(plan, table);
    m_results.assign(m_targets.size(), std::nullopt);
    m_live = CheckLive{};
    m_state = CheckRunState::Running;
    m_end = CheckEnd::None;
    // MakeCurrent copies m_nowMs into the point's start time and m_lastTaken into m_standingAt, so
    // both must be reset before it is called.
    m_nowMs = 0;
    m_lastGoodMs = 0;
    m_standingAt.reset();
    m_lastTaken.reset();
    m_notReached = CheckNotReached{};
    MakeCurrent(0);
    return check;
}

const CheckTarget* CheckRun::CurrentTarget() const {
    if (m_current < 0 || m_current >= static_cast<int>(m_targets.size())) return nullptr;
    return &m_targets[static_cast<std::size_t>(m_current)];
}

// The index is used unchecked and must lie inside m_targets. Assigning a fresh rule also drops the
// polls held for the previous point, and the bands are worked out anew for each target.
void CheckRun::MakeCurrent(int index) {
    m_current = index;
    const SettleBands bands = SettleBandsAt(m_plan, m_table, m_targets[static_cast<std::size_t>(index)].target);
    m_rule = SettleRule(bands.reading, m_plan.settleMs, bands.position);
    m_reference.reset();
    m_meter.reset();
    m_armed = m_autoTake;
    m_asking = false;
    m_pointStartMs = m_nowMs;
    // Where the gauge stood for the point taken last; none before the first.
    m_standingAt = m_lastTaken;
    // With no point taken before, there is no old position to leave, so polls count at once.
    m_moved = !m_standingAt.has_value();
}

bool CheckRun::WithinWindow(double reading) const {
    const CheckTarget* target = CurrentTarget();
    // A hair of slack: a window made from a percentage may miss a count by the last bit.
    return target != nullptr && std::fabs(reading - target->target) <= WindowUnits(m_plan, m_table) + 1e-9;
}

bool CheckRun::ReferenceWithinWindow(double reference) const { return WithinWindow(reference); }

// The answer latches: once moved, the point stays so until MakeCurrent or a Wait answer clears it.
// With the gauge standing at 50.0 and a band of 0.2, a reading of 50.1 is no move but 50.3 is; a
// reading within the target's window counts even if the gauge stood there already. A poll without
// a reading proves nothing.
bool CheckRun::MovedFor(const CheckPoll& poll) const {
    if (m_moved) return true;
    if (poll.reading == NO_READING) return false;
    const double reading = poll.reading / READING_COUNTS_PER_UNIT;
    return WithinWindow(reading) || !m_standingAt || std::fabs(reading - *m_standingAt) > m_rule.Band() + 1e-9;
}

void CheckRun::SetReference(std::optional<double> reference) { m_reference = reference; }

void CheckRun::SetMeterCurrent(std::optional<double> milliamps) { m_meter = milliamps; }

void CheckRun::ArmPoint() {
    // An open question blocks arming; it has to be answered or dropped with Disarm first.
    if (m_state == CheckRunState::Running && !m_asking) m_armed = true;
}

void CheckRun::Disarm() {
    m_armed = false;
    m_asking = false;
}

CheckSteadiness CheckRun::Steadiness() const {
    CheckSteadiness s;
    const auto& polls = m_rule.Polls();
    s.polls = static_cast<int>(polls.size());
    s.awaitingMove = !m_moved;
    s.settleMs = m_rule.SettleMs();
    // Returning here leaves the spreads and bands at zero, since the polls so far belong to the
    // previous point.
    if (s.awaitingMove) {
        s.remainingMs = m_rule.SettleMs();
        return s;
    }
    s.steady = m_rule.Steady();
    const SettleState state = m_rule.State();
    s.wait = state.wait;
    s.remainingMs = s.steady ? 0 : state.remainingMs;
    s.spread = state.spread;
    s.band = m_rule.Band();
    // Positions are held in tenths of a degree, so a spread of 8 is shown as 0.8 deg.
    s.positionSpread = state.positionSpread / 10.0;
    s.positionBand = m_rule.PositionBand() / 10.0;
    s.outside = state.outside;
    s.settleMs = m_rule.SettleMs();
    return s;
}

CheckStep CheckRun::Step(const StepOutcome& outcome, const UnitCopy& unit) {
    CheckStep step;
    // A run with all points taken is still active, so a lost line, a silent unit or a write ends
    // it too until Finish is called.
    if (!Active()) return step;
    // Time is counted in calls, not read from a clock, so the silence and point limits hold only
    // if Step is called once per tick.
    m_nowMs += CHECK_TICK_MS;
    if (outcome.lineLost) {
        End(CheckEnd::LineLost, step);
        return step;
    }
    if (ChangesUnit(outcome.runStarted)) {
        End(CheckEnd::UnitChanged, step);
        return step;
    }
    if (outcome.statusPolled) {
        step.polled = true;
        m_lastGoodMs = m_nowMs;
        const LiveData& live = unit.live;
        CheckPoll poll;
        poll.ms = m_nowMs;
        // Valid pointer positions run from 0 to 3599 tenths of a degree. For anything else the
        // poll gets neither position nor reading, yet it still counts as a good reply for the
        // silence limit.
        if (live.pos_L >= 0 && live.pos_F >= 0 && live.pos_F <= 3599) {
            poll.position = static_cast<uint16_t>(live.pos_F);
            poll.reading = PosToReading(m_table, poll.position);
        }
        poll.current = live.out_C;
        m_live.valid = true;
        m_live.position = poll.position == NO_POSITION ? 0.0 : poll.position / 10.0;
        m_live.hasReading = poll.reading != NO_READING;
        m_live.reading = m_live.hasReading ? poll.reading / READING_COUNTS_PER_UNIT : 0.0;
        m_live.hasCurrent = poll.current != NO_CURRENT;
        m_live.current = m_live.hasCurrent ? poll.current / CURRENT_COUNTS_PER_MA : 0.0;
        if (m_state == CheckRunState::Running) {
            m_moved = MovedFor(poll);
            // Until the gauge has moved for the point, its polls are of the point before.
            if (m_moved)
                m_rule.Feed(poll);
            else
                m_rule.Reset();
        }
    } else if (outcome.wentOffline) {
        // Polls from before the gap do not join those after it.
        m_rule.Reset();
    }
    // Going offline does not end the run by itself; a reply within the limit lets it go on. At the
    // default 10000 ms, a unit that gives no good reply from the start ends the run on tick 1000.
    if (m_nowMs - m_lastGoodMs >= m_silenceMs) {
        End(CheckEnd::UnitSilent, step);
        return step;
    }
    if (m_state != CheckRunState::Running) return step;
    // Tested before the take below, so a point that settles on the very tick its time runs out is
    // not taken. The details are saved before End, which sets m_current to -1.
    if (m_autoTake && m_nowMs - m_pointStartMs >= m_plan.pointTimeoutMs) {
        m_notReached.point = m_current;
        m_notReached.target = CurrentTarget()->target;
        m_notReached.hasReading = m_live.hasReading;
        m_notReached.reading = m_live.reading;
        End(CheckEnd::PointNotReached, step);
        return step;
    }
    // A point is taken or asked about only on a tick with a fresh poll, and the order of these
    // branches ranks the answers: unsteady comes before unarmed, and unarmed before off target.
    if (!step.polled) {
        step.kind = CheckStepKind::Waiting;
    } else if (!m_rule.Steady()) {
        step.kind = CheckStepKind::Settling;
    } else if (!m_armed || m_asking) {
        step.kind = CheckStepKind::Steady;
    } else if (WithinWindow(m_rule.Point().reading) || (m_reference && !m_autoTake)) {
        // A reference typed (within the window) says where the gauge is,
        // whatever the unit reads: a large error is what the check is for.
        TakePoint(step);
    } else if (m_autoTake) {
        // Unattended, nobody can say the gauge is there (a file's reference
        // was written beforehand): wait for the reading to come.
        step.kind = CheckStepKind::Settling;
    } else {
        // The flag keeps later polls at Steady, so the question is raised once until it is
        // answered.
        m_asking = true;
        step.kind = CheckStepKind::OffTarget;
    }
    return step;
}

CheckStep CheckRun::AnswerOffTarget(OffTargetAnswer answer) {
    CheckStep step;
    if (!m_asking || m_state != CheckRunState::Running) return step;
    m_asking = false;
    // TakePoint overwrites this kind when the answer is Take; the other answers report Settling.
    step.kind = CheckStepKind::Settling;
    switch (answer) {
        case OffTargetAnswer::Take:
            TakePoint(step);
            break;
        case OffTargetAnswer::TypeReference:
            m_armed = false;
            break;
        case OffTargetAnswer::Wait:
            // Asked again only once the gauge has left where it settled.
            m_standingAt = m_rule.Point().reading;
            // m_armed stays set, so once the gauge has moved and settled the point is taken or
            // asked about without another ArmPoint.
            m_moved = false;
            m_rule.Reset();
            break;
    }
    return step;
}

CheckStep CheckRun::TakeNow() {
    CheckStep step;
    // Neither arming nor the target window is asked for here, but at least one usable poll must be
    // held.
    if (m_state != CheckRunState::Running || CurrentTarget() == nullptr || m_rule.Point().polls == 0) return step;
    m_asking = false;
    TakePoint(step, !m_rule.Steady());
    return step;
}

void CheckRun::TakePoint(CheckStep& step, bool unsettled) {
    // Copied before MakeCurrent replaces the rule and its polls.
    const SettledPoint settled = m_rule.Point();
    PointTaken taken;
    taken.target = m_targets[static_cast<std::size_t>(m_current)].target;
    taken.reference = m_reference;
    taken.position = settled.position;
    taken.reading = settled.reading;
    taken.reportedCurrent = settled.current;
    taken.meterCurrent = m_meter;
    taken.outsideShare = settled.outsideShare;
    taken.unsettled = unsettled;
    m_results[static_cast<std::size_t>(m_current)] = EvaluatePoint(m_table, m_plan, taken);
    // Set before MakeCurrent, which reads it as the place the gauge must leave. It is the unit's
    // reading even when a reference was typed, because later polls are compared in readings.
    m_lastTaken = settled.reading;
    step.point = m_current;
    // The result is stored by now; otherwise the search, which wraps round to the current point
    // last, would find this one open.
    const int next = NextOpen();
    if (next < 0) {
        m_state = CheckRunState::AllTaken;
        m_current = -1;
        m_armed = false;
        step.kind = CheckStepKind::AllTaken;
    } else {
        MakeCurrent(next);
        step.kind = CheckStepKind::PointTaken;
    }
}

int CheckRun::NextOpen() const {
    const int count = static_cast<int>(m_results.size());
    // With five points and 0, 1 and 2 done, a search from 1 passes 2 and returns 3. Points skipped
    // by a Retake are found again this way.
    for (int k = 1; k <= count; ++k) {
        const int i = (m_current + k) % count;
        if (!m_results[static_cast<std::size_t>(i)]) return i;
    }
    return -1;
}

bool CheckRun::Retake(int index) {
    if (!Active() || index < 0 || index >= static_cast<int>(m_targets.size())) return false;
    // The old result goes at once, so Finish gives no record until the point has been taken again.
    m_results[static_cast<std::size_t>(index)].reset();
    m_state = CheckRunState::Running;
    MakeCurrent(index);
    return true;
}

std::optional<CheckRecord> CheckRun::Finish(const std::string& takenAt) {
    if (m_state != CheckRunState::AllTaken) return std::nullopt;
    CheckRecord record;
    record.stage = m_stage;
    record.takenAt = takenAt;
    record.plan = m_plan;
    // Each result can be dereferenced because AllTaken is entered only when NextOpen finds no
    // empty one.
    for (const auto& result : m_results) record.points.push_back(*result);
    record.passes = CheckPasses(record.points);
    m_state = CheckRunState::Idle;
    return record;
}

void CheckRun::Cancel(CheckEnd reason) {
    // A run already over keeps its first end reason.
    if (!Active()) return;
    m_state = CheckRunState::Ended;
    m_end = reason;
    m_current = -1;
    m_armed = false;
    m_asking = false;
}

// Does what Cancel does and also reports the end in the step; Step calls it only while the run is
// active.
void CheckRun::End(CheckEnd reason, CheckStep& step) {
    m_state = CheckRunState::Ended;
    m_end = reason;
    m_current = -1;
    m_armed = false;
    m_asking = false;
    step.kind = CheckStepKind::Ended;
    step.end = reason;
}

const char* CheckEndName(CheckEnd end) {
    switch (end) {
        case CheckEnd::None:
            return "";
        case CheckEnd::Cancelled:
            return "closed";
        case CheckEnd::LineLost:
            return "line lost";
        case CheckEnd::UnitSilent:
            return "unit silent";
        case CheckEnd::UnitChanged:
            return "unit written";
        case CheckEnd::PointNotReached:
            return "point not reached";
        case CheckEnd::Interrupted:
            return "interrupted";
        case CheckEnd::InputEnded:
            return "input ended";
        case CheckEnd::CommandEnded:
            return "command ended";
    }
    return "";
}

std::string SteadinessWhy(const CheckSteadiness& s, const std::string& units) {
    if (s.awaitingMove || s.steady) return std::string();
    const std::string over = " over the last " + Seconds(s.settleMs) + " s, band ";
    switch (s.wait) {
        case SettleWait::Spread:
            return "spread " + Short(s.spread) + " " + units + over + Short(s.band) + " " + units;
        case SettleWait::Position:
            return "pointer spread " + FormatFixed(s.positionSpread, 1) + " deg" + over +
                   FormatFixed(s.positionBand, 1) + " deg";
        // This case is put as a count of polls, so it leaves out the settle time and band.
        case SettleWait::OutsideSpan:
            return std::to_string(s.outside) + " of " + std::to_string(s.polls) + " polls outside the span";
        default:
            return std::string();
    }
}
