#pragma once
// The simulated current meter: CONF:CURR:DC, READ? and MEAS:CURR:DC? answered
// with the loop current it is given (in A, as a meter answers), or with the
// simulated unit's own when coupled (BenchCoupling).

#include <optional>
#include <string>

#include "instsim/BenchResponder.h"

class BenchMeter : public BenchResponder {
public:
    explicit BenchMeter(std::string identity = "Bench Instruments,SIM-DMM6,DM00933,1.0.3")
        : BenchResponder(std::move(identity)) {}

    void Advance(int64_t) override {}
    void SetCurrentMa(double ma) { m_currentMa = ma; }
    double CurrentMa() const { return m_currentMa; }
    bool Configured() const { return m_configured; }

protected:
    std::optional<std::string> Handle(const std::string& header, const std::string& argument, int64_t nowMs) override;

private:
    double m_currentMa = 4.0;
    bool m_configured = false;
};
