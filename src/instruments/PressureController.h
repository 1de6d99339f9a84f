#pragma once
// A pressure controller as a check drives it: identify, set the set point in a
// unit, start and stop control, vent, and read the measured pressure with its
// in-limits flag (the controller's own stability limits and dwell). Each Begin*
// starts one request and returns false when another still runs; Tick advances
// it without waiting; the results are read once it is Done.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "instruments/PressureUnit.h"
#include "instruments/ScpiInstrument.h"
#include "instruments/ScpiTables.h"

struct ControllerReading {
    double pressure = 0.0;
    PressureUnit unit = PressureUnit::Bar;
    bool inLimits = false;  // within its limits for its dwell; false when the model has no such query
};

class PressureController {
public:
    PressureController(std::unique_ptr<SerialPort> port, const ControllerTable& table, std::string where);

    // A set point above this is refused before anything is sent.
    void SetMaximum(double value, PressureUnit unit) { m_maximum = ConvertPressure(value, unit, PressureUnit::Bar); }

    bool BeginIdentify(int64_t nowMs);
    // Sets the controller's unit, then its set point.
    bool BeginSetPoint(double value, PressureUnit unit, int64_t nowMs);
    bool BeginStartControl(int64_t nowMs);
    bool BeginStopControl(int64_t nowMs);
    // Control off, then vent: the safe state after a run, a fault or a cancel.
    bool BeginVent(int64_t nowMs);
    // The unit, the measured pressure and the in-limits flag.
    bool BeginRead(int64_t nowMs);

    InstrumentStatus Tick(int64_t nowMs);
    InstrumentStatus Status() const { return m_instrument.Status(); }
    bool Busy() const { return m_instrument.Busy(); }
    const std::string& Message() const { return m_instrument.Message(); }
    const std::string& Where() const { return m_where; }
    // After BeginIdentify is Done.
    const InstrumentIdentity& Identity() const { return m_identity; }
    // After BeginRead is Done.
    const ControllerReading& Reading() const { return m_reading; }
    const ControllerTable& Table() const { return m_table; }

private:
    enum class Request { None, Identify, Read, Other };
    bool Start(Request request, std::vector<ScpiStep> steps, int64_t nowMs);
    void TakeResults();

    ControllerTable m_table;
    std::string m_where;
    ScpiInstrument m_instrument;
    Request m_request = Request::None;
    std::optional<double> m_maximum;  // bar
    InstrumentIdentity m_identity;
    ControllerReading m_reading;
};
