#include "instsim/BenchCoupling.h"

#include <algorithm>
#include <cmath>

uint16_t GaugeMap::PositionAt(double bar) const {
    if (fullScaleBar <= 0.0) return 0;
    const double share = std::clamp(bar / fullScaleBar, 0.0, 1.0);
    return static_cast<uint16_t>(std::lround(share * spanTenths));
}

void BenchCoupling::Apply() {
    m_unit.SetToolPosition(m_gauge.PositionAt(m_controller.PressureBar()));
    // What the loop carries: the unit's current through its DAC, with the DAC's error.
    m_meter.SetCurrentMa(m_unit.MeterCurrentMa());
}
