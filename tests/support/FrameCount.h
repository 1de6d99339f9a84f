#pragma once
// How often the simulated unit received a frame, counted from its frame log.

#include <algorithm>
#include <string>

#include "sim/SimUnit.h"

// Frames that begin with `prefix` (a command and its address, say).
inline int CountFramesStartingWith(const SimUnit& sim, const std::string& prefix) {
    const auto& log = sim.FrameLog();
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& f) { return f.rfind(prefix, 0) == 0; }));
}

// Frames exactly `frame`.
inline int CountFramesEqualTo(const SimUnit& sim, const std::string& frame) {
    const auto& log = sim.FrameLog();
    return static_cast<int>(std::count(log.begin(), log.end(), frame));
}
