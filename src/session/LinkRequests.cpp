/*
 * Turns user commands into an entry in the link's request slot, which MainSequencer picks up in
 * STATE_IDLE. The guarded commands first check the unit's status, then store what the run will
 * need, and last set the pending state with its run kind. The kind is needed because a write and a
 * factory reset, or a read and a read-back, share their first state.
 */
#include "session/LinkRequests.h"

#include "session/LinkTexts.h"
#include "model/Angles.h"

const char* RequestMessage(RequestResult result) {
    switch (result) {
        case RequestResult::NotReady:
            return MSG_NOT_READY;
        case RequestResult::NoPosition:
            return MSG_INVALID_POSITION;
        case RequestResult::NotCommunicating:
            return MSG_NOT_COMMUNICATING;
        case RequestResult::Requested:
            break;
    }
    // Requested ends here, so callers get an empty string and not a null pointer.
    return "";
}

bool UnitReady(const UnitCopy& unit) { return unit.live.status == STATUS_ONLINE || unit.live.status == STATUS_SERVICE; }

RequestResult RequestRead(DevLink& link, const UnitCopy& unit) {
    if (!UnitReady(unit)) return RequestResult::NotReady;
    link.SetPending(STATE_READ_FIRST);
    link.SetPendingRun(RunKind::Read);
    return RequestResult::Requested;
}

RequestResult RequestWrite(DevLink& link, UnitCopy& unit, const CalParams& stamped) {
    // Checked before the record is replaced, so a refusal leaves the unit copy as it was.
    if (!UnitReady(unit)) return RequestResult::NotReady;
    unit.params = stamped;
    link.SetPending(STATE_WRITE_FIRST);
    link.SetPendingRun(RunKind::Write);
    return RequestResult::Requested;
}

RequestResult RequestFactoryReset(DevLink& link, UnitCopy& unit) {
    if (!UnitReady(unit)) return RequestResult::NotReady;
    SetFactoryDefaults(unit.params);
    link.SetPending(STATE_WRITE_FIRST);
    link.SetPendingRun(RunKind::FactoryReset);
    return RequestResult::Requested;
}

void RequestReadBack(DevLink& link) {
    link.SetPending(STATE_READ_FIRST);
    link.SetPendingRun(RunKind::ReadBack);
}

RequestResult CheckZeroPossible(const UnitCopy& unit) {
    // The position alone decides; the status only selects which refusal is given.
    if (unit.live.pos_L >= 0) return RequestResult::Requested;
    return unit.live.status == STATUS_ONLINE ? RequestResult::NoPosition : RequestResult::NotCommunicating;
}

void RequestZero(DevLink& link, MainLinkState& state, uint16_t target) {
    // A valid live position is never negative (CheckZeroPossible).
    state.zero.shift = AngleDiff(static_cast<uint16_t>(state.live.pos_L), target);
    link.SetPending(STATE_READ_ZERO);
    link.SetPendingRun(RunKind::Zero);
}
