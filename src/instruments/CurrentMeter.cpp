#include "instruments/CurrentMeter.h"

CurrentMeter::CurrentMeter(std::unique_ptr<SerialPort> port, const MeterTable& table, std::string where)
    : m_table(table), m_where(where), m_instrument(std::move(port), table.line, "the current meter on " + where) {}

bool CurrentMeter::Start(Request request, std::vector<ScpiStep> steps, int64_t nowMs) {
    if (m_instrument.Busy()) return false;
    m_request = request;
    m_instrument.Begin(std::move(steps), nowMs);
    TakeResults();
    return true;
}

bool CurrentMeter::BeginIdentify(int64_t nowMs) {
    return Start(
        Request::Identify,
        {ScpiStep::Identify(m_table.line.identify, m_table.identityMatch), ScpiStep::Command(m_table.line.clearStatus)},
        nowMs);
}

bool CurrentMeter::BeginConfigure(int64_t nowMs) {
    // A model that measures without a kept configuration has nothing to send.
    if (m_table.configure.empty()) return Start(Request::Other, {}, nowMs);
    return Start(Request::Other, {ScpiStep::Command(m_table.configure)}, nowMs);
}

bool CurrentMeter::BeginRead(int64_t nowMs) {
    return Start(Request::Read, {ScpiStep::Query(m_table.read, ReplyKind::Number)}, nowMs);
}

InstrumentStatus CurrentMeter::Tick(int64_t nowMs) {
    if (m_instrument.Busy()) {
        m_instrument.Tick(nowMs);
        TakeResults();
    }
    return m_instrument.Status();
}

void CurrentMeter::TakeResults() {
    if (m_instrument.Status() != InstrumentStatus::Done) return;
    const std::vector<StepReply>& replies = m_instrument.Replies();
    if (m_request == Request::Identify && !replies.empty()) m_identity = replies[0].identity;
    if (m_request == Request::Read && !replies.empty()) m_currentMa = replies[0].number * 1000.0;
    m_request = Request::None;
}
