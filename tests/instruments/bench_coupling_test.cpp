// The bench coupled to the simulated unit: the pointer follows the
// controller's pressure through the gauge, the meter reads the unit's loop current.

#include <gtest/gtest.h>

#include "instsim/BenchCoupling.h"

TEST(BenchCoupling, ThePointerFollowsThePressureAndTheMeterTheUnitsCurrent) {
    BenchController controller(BenchControllerSettings{100.0, 100.0, 0.02, 0.0, 100.0, 1});
    BenchMeter meter;
    SimUnit unit;
    unit.LoadFactoryDefaults();
    const GaugeMap gauge{40.0, 2700};
    BenchCoupling coupling(controller, meter, unit, gauge);
    controller.Receive(":SOUR:PRES 20\n:OUTP:STAT ON\n", 0);
    // The tool's frame: 180.0 deg from the unit's own.
    const auto toolPosition = [&unit] { return (unit.UnitPosition() + 3600 - 1800) % 3600; };
    double lastCurrent = -1.0;
    for (int64_t ms = 0; ms <= 3000; ms += 500) {
        controller.Advance(ms);
        coupling.Apply();
        EXPECT_EQ(toolPosition(), gauge.PositionAt(controller.PressureBar())) << ms << " ms";
        // With the loop's DAC as built, the unit's current in the DAC's 1/200 mA steps.
        EXPECT_NEAR(meter.CurrentMa(), unit.OutputCurrent() / 128.0, 0.0025) << ms << " ms";
        EXPECT_GE(meter.CurrentMa(), lastCurrent) << ms << " ms";  // rising with the pressure
        lastCurrent = meter.CurrentMa();
    }
    EXPECT_EQ(toolPosition(), 1350);  // half the span at half the full scale
    EXPECT_GT(meter.CurrentMa(), 4.0);
    // The meter sees the loop's DAC error: 135.0 deg is the factory table's
    // 20 mA end, DAC code 4000 through the nominal trims, 1.01 x 20 + 0.03 mA.
    unit.SetDacError(1.01, 0.03);
    coupling.Apply();
    EXPECT_DOUBLE_EQ(meter.CurrentMa(), 20.23);
}

TEST(BenchCoupling, TheGaugeStopsAtItsEnds) {
    const GaugeMap gauge{40.0, 2700};
    EXPECT_EQ(gauge.PositionAt(-1.0), 0);
    EXPECT_EQ(gauge.PositionAt(10.0), 675);
    EXPECT_EQ(gauge.PositionAt(41.0), 2700);
}
