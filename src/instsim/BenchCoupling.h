#pragma once
// The simulated bench with the simulated unit: the unit's pointer follows the
// controller's pressure through a gauge (0 .. full scale over 0 .. the span's
// angle), and the meter reads the loop current the unit drives, as its DAC
// drives it (SimUnit::MeterCurrentMa, with the unit's DAC error).

#include <cstdint>

#include "instsim/BenchController.h"
#include "instsim/BenchMeter.h"
#include "sim/SimUnit.h"

struct GaugeMap {
    double fullScaleBar = 40.0;
    int spanTenths = 2700;  // 270.0 degrees at full scale
    // The pointer's position in tenths of a degree at `bar` (clamped to the dial).
    uint16_t PositionAt(double bar) const;
};

class BenchCoupling {
public:
    BenchCoupling(BenchController& controller, BenchMeter& meter, SimUnit& unit, const GaugeMap& gauge)
        : m_controller(controller), m_meter(meter), m_unit(unit), m_gauge(gauge) {}
    // After the controller and the unit have moved on: the pointer to the
    // pressure, the meter to the unit's current.
    void Apply();

private:
    BenchController& m_controller;
    BenchMeter& m_meter;
    SimUnit& m_unit;
    GaugeMap m_gauge;
};
