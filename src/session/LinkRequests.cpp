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
    return "";
}

bool UnitReady(const CDevLink& link) {
    return link.m_live.status == STATUS_ONLINE || link.m_live.status == STATUS_SERVICE;
}

RequestResult RequestRead(CDevLink& link) {
    if (!UnitReady(link)) return RequestResult::NotReady;
    link.m_nPending = STATE_READ_FIRST;
    link.m_pendingRun = RunKind::Read;
    return RequestResult::Requested;
}

RequestResult RequestWrite(CDevLink& link, const CalParams& stamped) {
    if (!UnitReady(link)) return RequestResult::NotReady;
    link.m_params = stamped;
    link.m_nPending = STATE_WRITE_FIRST;
    link.m_pendingRun = RunKind::Write;
    return RequestResult::Requested;
}

RequestResult RequestFactoryReset(CDevLink& link) {
    if (!UnitReady(link)) return RequestResult::NotReady;
    SetFactoryDefaults(link.m_params);
    link.m_nPending = STATE_WRITE_FIRST;
    link.m_pendingRun = RunKind::FactoryReset;
    return RequestResult::Requested;
}

void RequestReadBack(CDevLink& link) {
    link.m_nPending = STATE_READ_FIRST;
    link.m_pendingRun = RunKind::ReadBack;
}

RequestResult CheckZeroPossible(const CDevLink& link) {
    if (link.m_live.pos_L >= 0) return RequestResult::Requested;
    return link.m_live.status == STATUS_ONLINE ? RequestResult::NoPosition : RequestResult::NotCommunicating;
}

void RequestZero(CDevLink& link, MainLinkState& state, uint16_t target) {
    state.zeroShift = static_cast<int16_t>(AngleDiff(static_cast<uint16_t>(state.live.pos_L), target));
    link.m_nPending = STATE_READ_ZERO;
    link.m_pendingRun = RunKind::Zero;
}
