#include "instruments/PressureController.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The unit as SCPI spells it in :UNIT:PRES.
std::string ScpiUnit(PressureUnit unit) {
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

PressureController::PressureController(std::unique_ptr<SerialPort> port, const ControllerTable& table,
                                       std::string where)
    : m_table(table),
      m_where(where),
      m_instrument(std::move(port), table.line, "the pressure controller on " + where) {}

bool PressureController::Start(Request request, std::vector<ScpiStep> steps, int64_t nowMs) {
    if (m_instrument.Busy()) return false;
    m_request = request;
    m_instrument.Begin(std::move(steps), nowMs);
    TakeResults();
    return true;
}

bool PressureController::BeginIdentify(int64_t nowMs) {
    return Start(
        Request::Identify,
        {ScpiStep::Identify(m_table.line.identify, m_table.identityMatch), ScpiStep::Command(m_table.line.clearStatus)},
        nowMs);
}

bool PressureController::BeginSetPoint(double value, PressureUnit unit, int64_t nowMs) {
    if (m_instrument.Busy()) return false;
    const std::string shown = Fixed(value, m_table.decimals) + " " + PressureUnitName(unit);
    if (!std::isfinite(value) || value < 0.0) {
        m_instrument.End(InstrumentStatus::Refused, "the set point " + shown + " is not a pressure to set");
        return true;
    }
    if (m_maximum && ConvertPressure(value, unit, PressureUnit::Bar) > *m_maximum + 1e-9) {
        m_instrument.End(InstrumentStatus::Refused,
                         "the set point " + shown + " is above the maximum of " +
                             Fixed(ConvertPressure(*m_maximum, PressureUnit::Bar, unit), m_table.decimals) + " " +
                             PressureUnitName(unit) + "; nothing was set");
        return true;
    }
    return Start(Request::Other,
                 {ScpiStep::Command(FillCommand(m_table.setUnit, ScpiUnit(unit))),
                  ScpiStep::Command(FillCommand(m_table.setPoint, Fixed(value, m_table.decimals)))},
                 nowMs);
}

bool PressureController::BeginStartControl(int64_t nowMs) {
    return Start(Request::Other, {ScpiStep::Command(m_table.outputOn)}, nowMs);
}

bool PressureController::BeginStopControl(int64_t nowMs) {
    return Start(Request::Other, {ScpiStep::Command(m_table.outputOff)}, nowMs);
}

bool PressureController::BeginVent(int64_t nowMs) {
    return Start(Request::Other, {ScpiStep::Command(m_table.outputOff), ScpiStep::Command(m_table.vent)}, nowMs);
}

bool PressureController::BeginRead(int64_t nowMs) {
    std::vector<ScpiStep> steps = {ScpiStep::Query(m_table.queryUnit, ReplyKind::Text),
                                   ScpiStep::Query(m_table.measure, ReplyKind::Number)};
    if (!m_table.inLimits.empty()) steps.push_back(ScpiStep::Query(m_table.inLimits, ReplyKind::Flag));
    return Start(Request::Read, std::move(steps), nowMs);
}

InstrumentStatus PressureController::Tick(int64_t nowMs) {
    if (m_instrument.Busy()) {
        m_instrument.Tick(nowMs);
        TakeResults();
    }
    return m_instrument.Status();
}

void PressureController::TakeResults() {
    if (m_instrument.Status() != InstrumentStatus::Done) return;
    const std::vector<StepReply>& replies = m_instrument.Replies();
    if (m_request == Request::Identify && !replies.empty()) m_identity = replies[0].identity;
    if (m_request == Request::Read && replies.size() >= 2) {
        const std::optional<PressureUnit> unit = PressureUnitFromName(replies[0].text);
        if (!unit) {
            m_instrument.End(InstrumentStatus::Garbled, m_instrument.Name() + " reads in '" +
                                                            ReplyForMessage(replies[0].text) +
                                                            "', not a pressure unit this tool knows");
            return;
        }
        m_reading.unit = *unit;
        m_reading.pressure = replies[1].number;
        m_reading.inLimits = replies.size() >= 3 && replies[2].flag;
    }
    m_request = Request::None;
}
