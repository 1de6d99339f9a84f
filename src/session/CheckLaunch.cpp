/*
 * Gates a measured check on what the unit is known to hold. Decide refuses, offers a write or lets
 * the check start; after a WriteFirst answer the caller requests the write, calls WriteRequested
 * and feeds OnStep until it reports an end. While m_awaiting is set, Decide refuses a second
 * start.
 */
#include "session/CheckLaunch.h"

#include "model/record/AsFound.h"
#include "session/UnitSession.h"

CheckLaunchStep CheckLaunch::Decide(const UnitSession& session, const FormModel& form, const CalParams& working) {
    m_message.clear();
    const CalibrationRecordKeeper& record = session.Record();
    // Tested first because the comparison further down dereferences AsFound() when there is no
    // as-left set.
    if (!record.AsFound()) {
        m_message = MSG_CHECK_NEEDS_READ;
        return CheckLaunchStep::Refused;
    }
    // A write on its way, or one still being read back, leaves the unit's
    // parameters unknown until it has ended.
    if (!session.IsFree() || record.AwaitingReadBack() || m_awaiting) {
        m_message = MSG_CHECK_BUSY;
        return CheckLaunchStep::Refused;
    }
    if (!session.UnitReady()) {
        m_message = RequestMessage(RequestResult::NotReady);
        return CheckLaunchStep::Refused;
    }
    // The as-left set wins where there is one, being the later state of the unit.
    const CalParams& holds = record.AsLeft() ? *record.AsLeft() : record.AsFound()->params;
    if (!ChangedFields(form, working, holds).empty()) return CheckLaunchStep::AskWriteFirst;
    return CheckLaunchStep::Start;
}

CheckLaunchAction CheckLaunch::Answer(WriteFirstAnswer answer) const {
    switch (answer) {
        case WriteFirstAnswer::WriteFirst:
            return CheckLaunchAction::RequestWrite;
        case WriteFirstAnswer::AsItIs:
            return CheckLaunchAction::Start;
        case WriteFirstAnswer::Cancel:
            break;
    }
    return CheckLaunchAction::Nothing;
}

AwaitedWrite CheckLaunch::OnStep(const UnitStep& step, const UnitSession& session) {
    if (!m_awaiting) return AwaitedWrite::None;
    // Given up, or cut by a lost line: the unit may hold part of it.
    if (step.outcome.runAbandoned == RunKind::Write || step.outcome.requestDropped == RunKind::Write ||
        step.outcome.lineLost) {
        m_awaiting = false;
        return AwaitedWrite::Failed;
    }
    // A check that ended in any way but Verified counts as Failed. The loss tests above run first,
    // so a lost line outweighs a check ended in the same step.
    if (!step.record.writeChecked) return AwaitedWrite::Waiting;
    m_awaiting = false;
    return session.Record().LastWrite().check == WriteCheck::Verified ? AwaitedWrite::Verified : AwaitedWrite::Failed;
}
