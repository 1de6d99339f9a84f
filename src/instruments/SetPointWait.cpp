/*
 * Takes a controller through one test point as a state machine: set point, start of control, then
 * reads until one reports in-limits. Start sends the first request, and each Tick lets the
 * controller advance and acts on the outcome. A finished request starts the next and ticks again
 * at once, so no timer period is lost between phases. One time limit, counted from Start, covers
 * all phases. Once the status is no longer Busy, Tick changes nothing until the next Start.
 */
#include "instruments/SetPointWait.h"

#include <cstdio>

namespace {

std::string Shown(double value, int decimals, PressureUnit unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return std::string(text) + " " + PressureUnitName(unit);
}

}  // namespace

void SetPointWait::Start(int64_t nowMs) {
    m_startMs = nowMs;
    m_phase = Phase::SetPoint;
    m_status = WaitStatus::Busy;
    m_hasReading = false;
    m_message.clear();
    m_controller.BeginSetPoint(m_target, m_unit, nowMs);
    Tick(nowMs);
}

void SetPointWait::Finish(WaitStatus status, const std::string& message) {
    m_status = status;
    m_message = message;
}

WaitStatus SetPointWait::Tick(int64_t nowMs) {
    if (m_status != WaitStatus::Busy) return m_status;
    const InstrumentStatus status = m_controller.Tick(nowMs);
    if (status == InstrumentStatus::Busy) {
        // A reply still owed counts against the point's time as well.
        if (nowMs - m_startMs <= m_limitMs) return m_status;
    } else if (status != InstrumentStatus::Done) {
        Finish(WaitStatus::Failed, m_controller.Message());
        return m_status;
    }
    if (status == InstrumentStatus::Done) {
        switch (m_phase) {
            case Phase::SetPoint:
                // The phase moves on before the nested Tick; otherwise a quick Done of the new
                // request would be taken for the set point's and start control again.
                m_phase = Phase::Control;
                m_controller.BeginStartControl(nowMs);
                return Tick(nowMs);
            case Phase::Control:
                m_phase = Phase::Poll;
                m_lastPollMs = nowMs;
                m_readTaken = false;
                m_controller.BeginRead(nowMs);
                return Tick(nowMs);
            case Phase::Poll:
                // The controller can still answer Done on ticks between two polls; the flag keeps
                // the same reading from being taken twice.
                if (!m_readTaken) {
                    const ControllerReading& r = m_controller.Reading();
                    m_last = ControllerReading{ConvertPressure(r.pressure, r.unit, m_unit), m_unit, r.inLimits};
                    m_hasReading = true;
                    m_readTaken = true;
                    // Asked before the time limit below, so an in-limits reading that arrives on a
                    // late tick still ends Reached.
                    if (m_last.inLimits) {
                        m_reachedMs = nowMs;
                        Finish(WaitStatus::Reached, std::string());
                        return m_status;
                    }
                }
                break;
        }
    }
    if (nowMs - m_startMs > m_limitMs) {
        const std::string reads = m_hasReading ? "; it reads " + Shown(m_last.pressure, m_decimals, m_unit)
                                               : std::string("; it gave no reading");
        Finish(WaitStatus::NotReached, "the controller did not reach " + Shown(m_target, m_decimals, m_unit) + " in " +
                                           std::to_string(m_limitMs / 1000) + " s" + reads);
        return m_status;
    }
    // The next poll is due a poll after the last one began.
    if (m_phase == Phase::Poll && m_readTaken && nowMs - m_lastPollMs >= POLL_MS) {
        // A poll begun at 1000 and answered at 1090 is followed by one at 1150, not 1240. Moving
        // the time to now also ends the recursion, since the nested Tick finds 0 ms passed.
        m_lastPollMs = nowMs;
        m_readTaken = false;
        m_controller.BeginRead(nowMs);
        return Tick(nowMs);
    }
    return m_status;
}
