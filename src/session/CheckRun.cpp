#include "session/CheckRun.h"

#include "model/Angles.h"

namespace {

// A run that writes to the unit makes what was measured so far meaningless.
bool ChangesUnit(RunKind kind) {
    return kind == RunKind::Write || kind == RunKind::FactoryReset || kind == RunKind::Zero;
}

}  // namespace

CheckRun::CheckRun() : m_rule(0.0, 1) {}

PlanCheck CheckRun::Start(const CheckPlan& plan, const CalParams& table, CheckStage stage) {
    const PlanCheck check = ValidatePlan(plan, table);
    if (check.error != PlanError::None) return check;
    m_plan = plan;
    m_table = table;
    m_stage = stage;
    m_targets = PlanTargets(plan, table);
    m_results.assign(m_targets.size(), std::nullopt);
    m_rule = SettleRule(SettleBandUnits(plan, table), plan.settleMs);
    m_live = CheckLive{};
    m_state = CheckRunState::Running;
    m_end = CheckEnd::None;
    m_nowMs = 0;
    m_lastGoodMs = 0;
    MakeCurrent(0);
    return check;
}

const CheckTarget* CheckRun::CurrentTarget() const {
    if (m_current < 0 || m_current >= static_cast<int>(m_targets.size())) return nullptr;
    return &m_targets[static_cast<std::size_t>(m_current)];
}

void CheckRun::MakeCurrent(int index) {
    m_current = index;
    m_rule.Reset();
    m_reference.reset();
    m_meter.reset();
    m_armed = m_autoTake;
}

void CheckRun::SetReference(std::optional<double> reference) { m_reference = reference; }

void CheckRun::SetMeterCurrent(std::optional<double> milliamps) { m_meter = milliamps; }

void CheckRun::Take() {
    if (m_state == CheckRunState::Running) m_armed = true;
}

CheckSteadiness CheckRun::Steadiness() const {
    CheckSteadiness s;
    const auto& polls = m_rule.Polls();
    s.polls = static_cast<int>(polls.size());
    s.steady = m_rule.Steady();
    if (s.steady) return s;
    const int64_t held = polls.empty() ? 0 : polls.back().ms - polls.front().ms;
    s.remainingMs = m_rule.SettleMs() - held;
    if (s.remainingMs < 0) s.remainingMs = 0;
    return s;
}

CheckStep CheckRun::Step(const MainStepOutcome& outcome, const UnitCopy& unit) {
    CheckStep step;
    if (!Active()) return step;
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
        if (m_state == CheckRunState::Running) m_rule.Feed(poll);
    } else if (outcome.wentOffline) {
        // Polls from before the gap do not join those after it.
        m_rule.Reset();
    }
    if (m_nowMs - m_lastGoodMs >= m_silenceMs) {
        End(CheckEnd::UnitSilent, step);
        return step;
    }
    if (m_state != CheckRunState::Running) return step;
    if (!step.polled) {
        step.kind = CheckStepKind::Waiting;
    } else if (!m_rule.Steady()) {
        step.kind = CheckStepKind::Settling;
    } else if (!m_armed) {
        step.kind = CheckStepKind::Steady;
    } else {
        TakePoint(step);
    }
    return step;
}

void CheckRun::TakePoint(CheckStep& step) {
    const SettledPoint settled = m_rule.Point();
    PointTaken taken;
    taken.target = m_targets[static_cast<std::size_t>(m_current)].target;
    taken.reference = m_reference;
    taken.position = settled.position;
    taken.reading = settled.reading;
    taken.reportedCurrent = settled.current;
    taken.meterCurrent = m_meter;
    m_results[static_cast<std::size_t>(m_current)] = EvaluatePoint(m_table, m_plan, taken);
    step.point = m_current;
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
    for (int k = 1; k <= count; ++k) {
        const int i = (m_current + k) % count;
        if (!m_results[static_cast<std::size_t>(i)]) return i;
    }
    return -1;
}

bool CheckRun::Retake(int index) {
    if (!Active() || index < 0 || index >= static_cast<int>(m_targets.size())) return false;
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
    for (const auto& result : m_results) record.points.push_back(*result);
    record.passes = CheckPasses(record.points);
    m_state = CheckRunState::Idle;
    return record;
}

void CheckRun::Cancel(CheckEnd reason) {
    if (!Active()) return;
    m_state = CheckRunState::Ended;
    m_end = reason;
    m_current = -1;
    m_armed = false;
}

void CheckRun::End(CheckEnd reason, CheckStep& step) {
    m_state = CheckRunState::Ended;
    m_end = reason;
    m_current = -1;
    m_armed = false;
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
        case CheckEnd::Interrupted:
            return "interrupted";
        case CheckEnd::InputEnded:
            return "input ended";
        case CheckEnd::CommandEnded:
            return "command ended";
    }
    return "";
}

const char* CheckStageName(CheckStage stage) { return stage == CheckStage::AsFound ? "as found" : "as left"; }
