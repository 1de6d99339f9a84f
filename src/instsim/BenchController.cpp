/*
 * Simulates a pressure controller that understands the commands of all controller tables at once.
 * BenchResponder::Answer advances the simulation to the current time and then calls Handle, which
 * changes the state or returns a reply. Pressure, set point and limits are kept in bar; the
 * selected unit matters only where numbers come in or go out. Advance also keeps the moment the
 * pressure came within its limit, with -1 for "not within", and InLimits compares that moment with
 * the dwell.
 */
#include "instsim/BenchController.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "instruments/ScpiTables.h"

namespace {

enum class Command { None, SetUnit, QueryUnit, SetPoint, OutputOn, OutputOff, Vent, Measure, InLimits, QuerySetPoint };

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The header of a table's command text: ":SOUR:PRES {}" -> ":SOUR:PRES"; "OUTP ON" stays whole.
std::string HeaderOf(const std::string& command) {
    const size_t fill = command.find(" {}");
    return Upper(fill == std::string::npos ? command : command.substr(0, fill));
}

// Commands with a variable argument are matched by header alone, so Handle has to check the
// argument. Output and vent are compared with header and argument together: "OUTP" with "on"
// becomes "OUTP ON", which tells it from "OUTP OFF". The first match wins, in table order.
Command Recognise(const std::string& header, const std::string& argument) {
    const std::string whole = Upper(argument.empty() ? header : header + " " + argument);
    for (const ControllerTable& t : ControllerTables()) {
        if (header == HeaderOf(t.setUnit)) return Command::SetUnit;
        if (header == HeaderOf(t.queryUnit)) return Command::QueryUnit;
        if (header == HeaderOf(t.setPoint)) return Command::SetPoint;
        if (header == HeaderOf(t.setPoint) + "?") return Command::QuerySetPoint;
        if (whole == Upper(t.outputOn)) return Command::OutputOn;
        if (whole == Upper(t.outputOff)) return Command::OutputOff;
        if (whole == Upper(t.vent)) return Command::Vent;
        if (header == HeaderOf(t.measure)) return Command::Measure;
        if (header == HeaderOf(t.inLimits)) return Command::InLimits;
    }
    return Command::None;
}

std::string ScpiUnitName(PressureUnit unit) {
    switch (unit) {
        case PressureUnit::Bar:
            return "BAR";
        case PressureUnit::Millibar:
            return "MBAR";
        case PressureUnit::Kilopascal:
            return "KPA";
        case PressureUnit::Pascal:
            return "PA";
        case PressureUnit::Psi:
            return "PSI";
    }
    return "BAR";
}

}  // namespace

std::string BenchNumberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%+.6E", value);
    return text;
}

BenchController::BenchController(const BenchControllerSettings& settings, std::string identity)
    : BenchResponder(std::move(identity)), m_settings(settings), m_random(settings.seed ? settings.seed : 1) {}

double BenchController::Noise() {
    // A small LCG: the same seed gives the same readings.
    m_random = m_random * 1664525u + 1013904223u;
    // The low 8 bits are dropped because they are the least random ones in such a generator. The
    // other 24 give a value from 0 to just below 1, spread to -noiseBar..+noiseBar: 0.75 with
    // 0.002 bar gives +0.001 bar. Each call moves the sequence on, so the readings depend on how
    // many were taken before.
    const double unit = static_cast<double>(m_random >> 8) / static_cast<double>(1u << 24);
    return (unit * 2.0 - 1.0) * m_settings.noiseBar;
}

// Time is that of the last Advance. With a dwell of 1000 ms, a pressure within its limit since
// 5000 counts from 6000 on.
bool BenchController::InLimits() const {
    return m_control && m_inLimitsSinceMs >= 0 &&
           static_cast<double>(m_nowMs - m_inLimitsSinceMs) >= m_settings.dwellMs;
}

void BenchController::Advance(int64_t nowMs) {
    // The first call only sets the starting time, so the clock's arbitrary origin does not become
    // one huge step.
    if (m_lastMs < 0) m_lastMs = nowMs;
    const double dt = static_cast<double>(nowMs - m_lastMs);
    m_lastMs = nowMs;
    m_nowMs = nowMs;
    if (dt <= 0.0) return;
    // A stuck pressure still lets time pass: m_lastMs has moved on, so there is no jump on
    // release, and the dwell below goes on counting.
    if (!m_stuck) {
        // dp/dt = (target - p) / tau - leak, solved exactly over the step, so
        // that the result does not depend on how often the bench is asked.
        const double tau = m_settings.timeConstantMs;
        const double decay = std::exp(-dt / tau);
        if (m_control || m_vented) {
            const double target = m_control ? m_setPoint : 0.0;
            // The leak moves the resting point by rate times time constant. At 0.05 bar/s and 800
            // ms the pressure settles 0.04 bar below the set point, outside the default limit of
            // 0.02.
            const double leak = (m_control && m_leak > 0.0) ? m_leak * tau / 1000.0 : 0.0;
            const double settled = target - leak;
            m_pressure = settled + (m_pressure - settled) * decay;
        } else if (m_leak > 0.0) {
            // With control off and not vented the pressure is held, and only a leak lowers it, in
            // a straight line: 0.05 bar/s over 200 ms takes 0.01 bar.
            m_pressure -= m_leak * dt / 1000.0;
        }
        m_pressure = std::max(0.0, m_pressure);
    }
    // The simulated pressure is compared, without the noise of the readings, so jitter cannot
    // restart the dwell.
    if (m_control && std::fabs(m_pressure - m_setPoint) <= m_settings.limitBar) {
        if (m_inLimitsSinceMs < 0) m_inLimitsSinceMs = nowMs;
    } else {
        m_inLimitsSinceMs = -1;
    }
}

std::optional<std::string> BenchController::Handle(const std::string& header, const std::string& argument,
                                                   int64_t nowMs) {
    switch (Recognise(header, argument)) {
        case Command::SetUnit: {
            const std::optional<PressureUnit> unit = PressureUnitFromName(argument);
            if (!unit) {
                PushError(-224, "Illegal parameter value");
                return std::nullopt;
            }
            m_unit = *unit;
            return std::nullopt;
        }
        case Command::QueryUnit:
            return ScpiUnitName(m_unit);
        case Command::SetPoint: {
            const std::optional<double> value = BenchNumber(argument);
            if (!value) {
                PushError(-120, "Numeric data error");
                return std::nullopt;
            }
            // The number is in the unit selected at this moment: 2000 in millibar is stored as 2
            // bar. A refused value leaves the old set point in force.
            const double bar = ConvertPressure(*value, m_unit, PressureUnit::Bar);
            if (bar < 0.0 || bar > m_settings.rangeBar) {
                PushError(-222, "Data out of range");
                return std::nullopt;
            }
            m_setPoint = bar;
            // A new set point starts the dwell afresh, even when the pressure is already within
            // its limit.
            m_inLimitsSinceMs = -1;
            Advance(nowMs);
            return std::nullopt;
        }
        case Command::QuerySetPoint:
            return BenchNumberText(ConvertPressure(m_setPoint, PressureUnit::Bar, m_unit));
        case Command::OutputOn:
            m_control = true;
            m_vented = false;
            return std::nullopt;
        // m_vented is left alone, so switching off after controlling holds the pressure instead of
        // releasing it.
        case Command::OutputOff:
            m_control = false;
            m_inLimitsSinceMs = -1;
            return std::nullopt;
        case Command::Vent:
            m_control = false;
            m_vented = true;
            m_inLimitsSinceMs = -1;
            return std::nullopt;
        case Command::Measure:
            // Noise is added to the reading only and never stored; near 0 bar a reading can
            // therefore be slightly negative.
            return BenchNumberText(ConvertPressure(m_pressure + Noise(), PressureUnit::Bar, m_unit));
        case Command::InLimits:
            return InLimits() ? "1" : "0";
        case Command::None:
            break;
    }
    PushError(-113, "Undefined header");
    return std::nullopt;
}
