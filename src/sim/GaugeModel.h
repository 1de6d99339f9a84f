#pragma once
// The gauge in front of the simulated unit, with its own errors: where its
// pointer stands for a reference applied to it. Stops of (reference, position
// as the tool shows it); between two stops the pointer stands in proportion the
// shorter way round, beyond the first or last it goes on along the nearest
// segment. An ideal gauge would put every reference where the unit's table
// expects it; the stops say how this one misses.

#include <cstdint>
#include <string>
#include <vector>

struct GaugeStop {
    double reference = 0.0;  // gauge units
    double position = 0.0;   // 0.1 deg, 0 to below 3600
};

class GaugeModel {
public:
    GaugeModel() = default;

    // "REF:DEG,REF:DEG,...": at least two stops with references rising, each
    // position 0 to 359.9 deg; false with `error` (what is wrong and where).
    static bool Parse(const std::string& text, GaugeModel* gauge, std::string* error);

    bool Empty() const { return m_stops.empty(); }
    const std::vector<GaugeStop>& Stops() const { return m_stops; }
    // The pointer's position (0.1 deg, 0..3599) for `reference`; the gauge must not be empty.
    uint16_t PositionFor(double reference) const;

private:
    std::vector<GaugeStop> m_stops;
};
