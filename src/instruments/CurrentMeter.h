#pragma once
// A current meter as a check drives it: identify, configure DC current, read it.
// Begin*/Tick as PressureController.

#include <cstdint>
#include <memory>
#include <string>

#include "instruments/ScpiInstrument.h"
#include "instruments/ScpiTables.h"

class CurrentMeter {
public:
    CurrentMeter(std::unique_ptr<SerialPort> port, const MeterTable& table, std::string where);

    bool BeginIdentify(int64_t nowMs);
    bool BeginConfigure(int64_t nowMs);
    bool BeginRead(int64_t nowMs);

    InstrumentStatus Tick(int64_t nowMs);
    InstrumentStatus Status() const { return m_instrument.Status(); }
    bool Busy() const { return m_instrument.Busy(); }
    const std::string& Message() const { return m_instrument.Message(); }
    const std::string& Where() const { return m_where; }
    const InstrumentIdentity& Identity() const { return m_identity; }
    // The last reading, in mA (the meter answers in A).
    double CurrentMa() const { return m_currentMa; }

private:
    enum class Request { None, Identify, Read, Other };
    bool Start(Request request, std::vector<ScpiStep> steps, int64_t nowMs);
    void TakeResults();

    MeterTable m_table;
    std::string m_where;
    ScpiInstrument m_instrument;
    Request m_request = Request::None;
    InstrumentIdentity m_identity;
    double m_currentMa = 0.0;
};
