/*
 * Builds the curve window's marker from values already polled, taking a position as valid only if
 * its window shows one and the raw value is not negative.
 */
#include "session/LiveMarker.h"

#include "session/LinkTexts.h"

namespace {

bool ShowsPosition(const std::string& text) { return !text.empty() && text != TEXT_ERROR; }

}  // namespace

LivePosition MainLivePosition(const ShownTexts& state) {
    LivePosition live;
    live.valid = ShowsPosition(state.pointerPos) && state.live.pos_L >= 0 && state.live.pos_F >= 0;
    // Filled even when valid is false, and -1 then becomes 65535, so test valid first.
    live.pos = static_cast<uint16_t>(state.live.pos_F);
    live.outC = state.live.out_C;
    return live;
}

LivePosition TableLivePosition(const UnitCopy& unit, const TablePoller& poller) {
    LivePosition live;
    live.valid = ShowsPosition(poller.PointerPos()) && unit.live.pos_L >= 0;
    live.pos = static_cast<uint16_t>(unit.live.pos_L);
    live.outC = unit.live.out_C;
    return live;
}
