/*
 * Turns window commands into entries in the shared schedule, or into a refusal that RequestMessage
 * puts into words. Read, write and factory reset first ask UnitReady, while the read-back and the
 * zero run are requested without a check here, so a zero needs CheckZeroPossible beforehand.
 */
#include "session/LinkRequests.h"

#include "session/LinkTexts.h"
#include "model/unit/Angles.h"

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

RequestResult RequestRead(LinkSchedule& schedule, const UnitCopy& unit) {
    if (!UnitReady(unit)) return RequestResult::NotReady;
    schedule.request = LinkRequest::ReadPages;
    schedule.run = RunKind::Read;
    return RequestResult::Requested;
}

RequestResult RequestWrite(LinkSchedule& schedule, UnitCopy& unit, const CalParams& stamped) {
    if (!UnitReady(unit)) return RequestResult::NotReady;
    // Replaced only after the readiness check, so a refused write leaves the unit copy's record as
    // it was.
    unit.params = stamped;
    schedule.request = LinkRequest::WritePages;
    schedule.run = RunKind::Write;
    return RequestResult::Requested;
}

RequestResult RequestFactoryReset(LinkSchedule& schedule, UnitCopy& unit) {
    if (!UnitReady(unit)) return RequestResult::NotReady;
    SetFactoryDefaults(unit.params);
    schedule.request = LinkRequest::WritePages;
    // The request is the same page write as RequestWrite leaves; the run kind alone tells the two
    // apart.
    schedule.run = RunKind::FactoryReset;
    return RequestResult::Requested;
}

void RequestReadBack(LinkSchedule& schedule) {
    schedule.request = LinkRequest::ReadPages;
    schedule.run = RunKind::ReadBack;
}

RequestResult CheckZeroPossible(const UnitCopy& unit) {
    if (CommandPosition(unit) >= 0) return RequestResult::Requested;
    // A quiet line yields position -1 and status 0, hence NotCommunicating; an online unit
    // reporting -1 gives NoPosition. A unit in service without a position also ends as
    // NotCommunicating.
    return CommandStatus(unit) == STATUS_ONLINE ? RequestResult::NoPosition : RequestResult::NotCommunicating;
}

// A negative position would wrap in the cast below, -1 becoming 65535.
void RequestZero(LinkSchedule& schedule, const ShownTexts& shown, ZeroRun& zero, uint16_t target) {
    // A valid live position is never negative (CheckZeroPossible).
    zero.shift = AngleDiff(static_cast<uint16_t>(shown.live.pos_L), target);
    schedule.request = LinkRequest::ReadZero;
    schedule.run = RunKind::Zero;
}
