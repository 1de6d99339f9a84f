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
    // The unit drives 1/128 mA steps.
    m_meter.SetCurrentMa(static_cast<double>(m_unit.OutputCurrent()) / 128.0);
}
