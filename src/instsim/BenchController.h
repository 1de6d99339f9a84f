#pragma once
// The simulated pressure controller: answers the commands of every controller
// table. With control on, its pressure approaches the set point with a time
// constant, carries noise, and reports in-limits once it has stayed within its
// limit for its dwell; vented it falls to 0. A leak pulls it down at a rate (it
// then settles short of the set point), a stuck one stops moving.

#include <cstdint>
#include <optional>
#include <string>

#include "instruments/PressureUnit.h"
#include "instsim/BenchResponder.h"

struct BenchControllerSettings {
    double timeConstantMs = 800.0;
    double dwellMs = 1000.0;
    double limitBar = 0.02;   // within this of the set point counts as in limits
    double noiseBar = 0.002;  // readings jitter by up to this
    double rangeBar = 100.0;  // a set point above is "Data out of range"
    uint32_t seed = 1;
};

class BenchController : public BenchResponder {
public:
    explicit BenchController(const BenchControllerSettings& settings = {},
                             std::string identity = "Bench Instruments,SIM-PC100,PC00417,2.4.1");

    void Advance(int64_t nowMs) override;

    // bar/s the pressure falls by while above 0; 0: tight.
    void SetLeak(double barPerSecond) { m_leak = barPerSecond; }
    void SetStuck(bool stuck) { m_stuck = stuck; }

    double PressureBar() const { return m_pressure; }
    double SetPointBar() const { return m_setPoint; }
    bool ControlOn() const { return m_control; }
    bool Vented() const { return m_vented; }
    bool InLimits() const;
    PressureUnit Unit() const { return m_unit; }

protected:
    std::optional<std::string> Handle(const std::string& header, const std::string& argument, int64_t nowMs) override;

private:
    double Noise();

    BenchControllerSettings m_settings;
    PressureUnit m_unit = PressureUnit::Bar;
    double m_pressure = 0.0;
    double m_setPoint = 0.0;
    bool m_control = false;
    bool m_vented = true;
    bool m_stuck = false;
    double m_leak = 0.0;
    int64_t m_lastMs = -1;
    int64_t m_inLimitsSinceMs = -1;
    int64_t m_nowMs = 0;
    uint32_t m_random;
};

// A number as the instruments print it: "+4.000120E+01".
std::string BenchNumberText(double value);
