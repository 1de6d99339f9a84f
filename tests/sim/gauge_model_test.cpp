// The simulated gauge with errors in front of the unit, and the loop current a
// meter sees: positions worked out by hand from the stops.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "model/unit/Angles.h"
#include "model/unit/TrimMath.h"
#include "model/adjust/TrimSearch.h"
#include "sim/GaugeModel.h"
#include "sim/SimConsole.h"
#include "sim/SimOptions.h"
#include "sim/SimUnit.h"

namespace {

GaugeModel Gauge(const std::string& text) {
    GaugeModel gauge;
    std::string why;
    EXPECT_TRUE(GaugeModel::Parse(text, &gauge, &why)) << why;
    return gauge;
}

// Where the tool sees the pointer.
uint16_t ToolPosition(const SimUnit& unit) { return AngleDiff(1800, unit.UnitPosition()); }

}  // namespace

// 0 at 225.4, 50 at 0.9, 100 at 134.2 deg. 25: from 2254 the shorter way to 9
// is +1355, half of it 677.5: 2931.5, 2932. 75: 9 + 1333 / 2 = 675.5, 676.
// Beyond the ends along the end segments: 120 is 9 + 1.4 x 1333 = 1875.2,
// 1875; -10 is 2254 - 0.2 x 1355 = 1983.
TEST(GaugeModel, PositionsBetweenAndBeyondTheStops) {
    const GaugeModel gauge = Gauge("0:225.4,50:0.9,100:134.2");
    struct Case {
        double reference;
        uint16_t position;
    };
    for (const Case& c :
         {Case{0, 2254}, Case{25, 2932}, Case{50, 9}, Case{75, 676}, Case{100, 1342}, Case{120, 1875}, Case{-10, 1983}})
        EXPECT_EQ(gauge.PositionFor(c.reference), c.position) << c.reference;
}

TEST(GaugeModel, RefusesWhatIsNotAGauge) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"0:225", "a gauge needs at least two stops"},
        {"0:225,50", "stop 2 (\"50\") is not REF:DEG"},
        {"0:225,x:3", "stop 2 (\"x:3\"): the reference must be a number from -3276.7 to 3276.7"},
        {"0:225,50:360", "stop 2 (\"50:360\"): the position must be 0 to 359.9 deg"},
        {"50:225,0:300", "stop 2 (\"0:300\"): the references must rise"},
    };
    for (const Case& c : cases) {
        GaugeModel gauge;
        std::string why;
        EXPECT_FALSE(GaugeModel::Parse(c.text, &gauge, &why)) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

// The gauge's positions are the pointer's own: a zero offset of 10.0 deg
// written afterwards shows 0 at 225.4 + 10.0 = 235.4 deg.
TEST(GaugeModel, AppliedReferencesMoveThePointerAndTheZeroOffsetOnlyReadsIt) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    EXPECT_FALSE(unit.ApplyReference(50)) << "no gauge yet";
    unit.SetGauge(Gauge("0:225.4,50:0.9,100:134.2"));
    unit.SetSweep(true, 100);
    ASSERT_TRUE(unit.ApplyReference(50));
    unit.Advance(1000);
    EXPECT_EQ(ToolPosition(unit), 9) << "the sweep ended";
    unit.SetZeroOffset(100);
    ASSERT_TRUE(unit.ApplyReference(0));
    EXPECT_EQ(ToolPosition(unit), 2354);
}

// The factory trims (800 codes at 4 mA) and a DAC 1 % steep and 0.03 mA high:
// the 4 mA override reads 1.01 x 800 / 200 + 0.03 = 4.07 mA. At 0.0 deg the
// factory table drives 12 mA, DAC code 2400: 1.01 x 12 + 0.03 = 12.15 mA.
TEST(SimMeter, ReadsTheDacWithItsError) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(0);
    unit.SetDacError(1.01, 0.03);
    EXPECT_DOUBLE_EQ(unit.MeterCurrentMa(), 12.15);
    const std::string frame = "S20011D" + std::string("A320") + "P??";
    unit.Receive(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    ASSERT_EQ(unit.OverrideWord(), DacOverrideWord(0));
    EXPECT_DOUBLE_EQ(unit.MeterCurrentMa(), 4.07);
    EXPECT_EQ(RunConsoleCommand(unit, "meter?", false).text, "ok meter 4.0700 mA\n");
}

TEST(SimConsole, AppliesAReferenceToTheGauge) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    EXPECT_EQ(RunConsoleCommand(unit, "apply 50", false).text,
              "error: apply needs a gauge: start with --gauge-error\n");
    unit.SetGauge(Gauge("0:225.4,50:0.9,100:134.2"));
    EXPECT_EQ(RunConsoleCommand(unit, "apply 75", false).text, "ok apply 75 at 67.6 deg\n");
    EXPECT_EQ(ToolPosition(unit), 676);
    EXPECT_EQ(RunConsoleCommand(unit, "apply x", false).text,
              "error: apply needs a reference from -3276.7 to 3276.7\n");
}

TEST(SimOptions, AGaugeWithErrorsAndALoopCurrentOff) {
    SimOptions o;
    std::string error;
    ASSERT_EQ(ParseSimOptions({"--factory", "--gauge-error", "0:225.4,50:0.9,100:134.2", "--apply", "100", "--dac-gain",
                               "1.01", "--dac-offset", "-0.5"},
                              &o, &error),
              SimOptionsOutcome::Run)
        << error;
    SimUnit unit;
    unit.LoadFactoryDefaults();
    ConfigureSimUnit(o, unit);
    EXPECT_EQ(ToolPosition(unit), 1342);
    EXPECT_DOUBLE_EQ(unit.DacGain(), 1.01);
    EXPECT_DOUBLE_EQ(unit.DacOffsetMa(), -0.5);

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--apply", "50"}, "--apply needs --gauge-error: a gauge to apply the reference to"},
        {{"--gauge-error", "0:10"}, "--gauge-error: a gauge needs at least two stops"},
        {{"--gauge-error", "0:10,1:20", "--apply", "0", "--sweep", "1"},
         "--apply and --sweep or --pointer all move the pointer; give one"},
        {{"--dac-gain", "3"}, "--dac-gain needs 0.5 to 2"},
        {{"--dac-offset", "nan"}, "--dac-offset needs -5 to 5 mA"},
    };
    for (const Case& c : cases) {
        SimOptions refused;
        EXPECT_EQ(ParseSimOptions(c.args, &refused, &error), SimOptionsOutcome::Error) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

namespace {

void Send(SimUnit& unit, const std::string& frame) {
    unit.Receive(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    uint8_t reply[64];
    while (unit.Transmit(reply, sizeof reply) > 0) {
    }
}

std::string Hex16(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

}  // namespace

// The trim search driving the simulated loop's DAC through the override and
// reading its meter (1.01 x code / 200 + 0.03 mA) finds the codes worked out
// by hand in the model's test, 786 to 3954; once they are the unit's trims
// and the override is released, the table's 12 mA at 0.0 deg reads 12.00 mA:
// code 2370 gives 1.01 x 11.85 + 0.03 = 11.9985.
TEST(SimMeter, TheTrimSearchTrimsTheSimulatedLoop) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(0);
    unit.SetDacError(1.01, 0.03);
    TrimSearch search;
    TrimStep step = search.Start();
    while (step.kind == TrimStepKind::Drive) {
        Send(unit, "S20011D" + Hex16(OVERRIDE_DAC | step.code) + "P??");
        step = search.Measured(unit.MeterCurrentMa());
    }
    ASSERT_EQ(step.kind, TrimStepKind::Done) << step.why;
    EXPECT_EQ(search.Trims(), (std::array<uint16_t, TRIM_POINTS>{786, 1578, 2370, 3162, 3954}));
    std::string trims;
    for (uint16_t t : search.Trims()) trims += Hex16(t);
    Send(unit, "S204900" + trims + "P??");
    Send(unit, "S20011D" + Hex16(OVERRIDE_OFF) + "P??");
    EXPECT_EQ(unit.OverrideWord(), OVERRIDE_OFF);
    EXPECT_NEAR(unit.MeterCurrentMa(), 11.9985, 1e-9);
}
