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
        case RequestResult::NoZeroFs:
            return MSG_NO_ZERO_FS;
        case RequestResult::Requested:
            break;
    }
    return "";
}

bool UnitReady(const UnitCopy& unit) {
    const uint8_t status = CommandStatus(unit);
    return status == STATUS_ONLINE || status == STATUS_SERVICE;
}

uint8_t CommandStatus(const UnitCopy& unit) { return unit.answering ? unit.live.status : 0; }

int16_t CommandPosition(const UnitCopy& unit) { return unit.answering ? unit.live.pos_L : int16_t{-1}; }

RequestResult RequestRead(DevLink& link, const UnitCopy& unit) {
    if (!UnitReady(unit)) return RequestResult::NotReady;
    link.SetPending(STATE_READ_FIRST);
    link.SetPendingRun(RunKind::Read);
    return RequestResult::Requested;
}

RequestResult RequestWrite(DevLink& link, UnitCopy& unit, const CalParams& stamped) {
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
    if (CommandPosition(unit) >= 0) return RequestResult::Requested;
    return CommandStatus(unit) == STATUS_ONLINE ? RequestResult::NoPosition : RequestResult::NotCommunicating;
}

void RequestZero(DevLink& link, MainLinkState& state, uint16_t target) {
    // A valid live position is never negative (CheckZeroPossible).
    state.zero.shift = AngleDiff(static_cast<uint16_t>(state.live.pos_L), target);
    link.SetPending(STATE_READ_ZERO);
    link.SetPendingRun(RunKind::Zero);
}
