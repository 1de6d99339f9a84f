#pragma once
// Where the simulated pointer stands over time, for playing a check without a
// hand on a gauge: stops of (ms since start, position in 0.1 deg as the tool
// shows it). Between two stops the pointer turns evenly the shorter way round;
// two stops at the same time make a step. Before the first stop it stands at
// the first, after the last at the last.

#include <cstdint>
#include <string>
#include <vector>

struct PointerStop {
    int64_t ms = 0;
    uint16_t position = 0;  // 0.1 deg, 0..3599
};

class PointerSchedule {
public:
    PointerSchedule() = default;
    explicit PointerSchedule(std::vector<PointerStop> stops) : m_stops(std::move(stops)) {}

    // "MS:TENTHS,MS:TENTHS,..." with times that never go back; false with
    // `error` (what is wrong and where) for anything else.
    static bool Parse(const std::string& text, PointerSchedule* schedule, std::string* error);

    bool Empty() const { return m_stops.empty(); }
    const std::vector<PointerStop>& Stops() const { return m_stops; }
    // The position at `ms`; the schedule must not be empty.
    uint16_t PositionAt(int64_t ms) const;

private:
    std::vector<PointerStop> m_stops;
};
