#include "link/SessionEvents.h"

const char* ReplyFaultName(ReplyVerdict verdict) {
    switch (verdict) {
        case ReplyVerdict::TimedOut: return "time-out";
        case ReplyVerdict::Bad: return "bad reply";
        case ReplyVerdict::Garbled: return "garbled reply";
        case ReplyVerdict::CutShort: return "reply cut short";
        default: return "";
    }
}

void SessionEventSource::SetPort(const std::string& port) {
    m_port = port;
    m_unit = UnitIdentity{};
    m_online = false;
    m_identified = false;
}

SessionEvent SessionEventSource::Event(SessionEventKind kind) const {
    SessionEvent event;
    event.kind = kind;
    event.port = m_port;
    event.unit = m_unit;
    return event;
}

std::vector<SessionEvent> SessionEventSource::FromStep(const MainStepOutcome& outcome, const MainLinkState& state,
                                                       const CDevLink& link) {
    std::vector<SessionEvent> events;
    if (outcome.cameOnline) m_online = true;
    if (outcome.identified) {
        // Other firmware is another unit: its type and serial number are not known yet.
        const bool otherUnit = !m_unit.firmware.empty() && m_unit.firmware != state.fwVersion;
        if (otherUnit) m_unit = UnitIdentity{};
        m_unit.firmware = state.fwVersion;
        // The same unit asked again with nothing gone wrong between (the link
        // handed back by a service window) is nothing new.
        if (!m_identified || otherUnit)
            events.push_back(Event(SessionEventKind::Identified).Number("device_type", link.m_live.device_type));
        m_identified = true;
    }
    if (outcome.runFinished == RunKind::Read || outcome.runFinished == RunKind::ReadBack) TakeRecord(link.m_params);
    if (outcome.runFinished == RunKind::Read) events.push_back(Event(SessionEventKind::Read));
    if (outcome.runFinished == RunKind::Zero) {
        events.push_back(Event(SessionEventKind::ZeroShift)
                             .Tenths("old_offset_deg", state.zeroOffsetFound)
                             .Tenths("new_offset_deg", link.m_wZeroOffset));
    }
    const RunKind cut = outcome.runAbandoned != RunKind::None ? outcome.runAbandoned : outcome.runRestarting;
    if (outcome.lineLost) {
        SessionEvent fault = Event(SessionEventKind::LinkFault).Text("fault", "port lost");
        if (outcome.portError != nullptr) fault.Text("message", outcome.portError);
        if (cut != RunKind::None) fault.Text("run", RunKindName(cut)).Flag("run_restarts", false);
        events.push_back(fault);
        // The cable may now lead to another unit.
        m_unit = UnitIdentity{};
        m_online = false;
        m_identified = false;
    } else if (outcome.runGivenUp != RunKind::None) {
        // Logged whether or not the unit was online before: the run is over.
        events.push_back(Event(SessionEventKind::LinkFault)
                             .Text("fault", "transfer given up")
                             .Text("run", RunKindName(outcome.runGivenUp))
                             .Number("restarts", outcome.faults.restarts)
                             .Number("garbled", outcome.faults.garbled)
                             .Number("bad_status", outcome.faults.badStatus)
                             .Number("time_outs", outcome.faults.timedOut)
                             .Number("cut_short", outcome.faults.cutShort));
        m_identified = false;
        m_online = false;
    } else if (outcome.wentOffline) {
        m_identified = false;  // whoever answers next is identified anew
        // Only the fall from online: a unit that is not there times out on every poll.
        if (m_online) {
            SessionEvent fault = Event(SessionEventKind::LinkFault).Text("fault", ReplyFaultName(outcome.reply));
            if (cut != RunKind::None)
                fault.Text("run", RunKindName(cut)).Flag("run_restarts", outcome.runRestarting != RunKind::None);
            events.push_back(fault);
            m_online = false;
        }
    }
    return events;
}

SessionEvent SessionEventSource::WriteEvent(const CheckedWrite& write, const std::string& file) {
    // What the unit holds now is what was sent, as far as the tool knows.
    TakeRecord(write.written);
    SessionEvent event =
        Event(write.kind == RunKind::FactoryReset ? SessionEventKind::FactoryReset : SessionEventKind::Written);
    if (!file.empty()) event.Text("file", file);
    if (write.changes) event.List("changed", *write.changes);
    event.Text("verified", WriteCheckLogName(write.check));
    std::vector<std::string> lines;
    for (const FieldDifference& d : write.differences) lines.push_back(FormatReadBackDifference(d));
    if (!lines.empty()) event.List("read_back_differences", lines);
    return event;
}

std::vector<SessionEvent> SessionEventSource::FromDebugStep(const DebugStepResult& result) {
    std::vector<SessionEvent> events;
    if (result.trimWritten) {
        std::vector<std::string> trims;
        for (uint16_t trim : *result.trimWritten) trims.push_back(TrimText(trim));
        events.push_back(Event(SessionEventKind::LoopTrimWritten).List("loop_trims", trims));
    }
    if (result.zeroOffsetWritten) {
        SessionEvent event = Event(SessionEventKind::ZeroShift);
        if (result.zeroOffsetWritten->oldOffset) event.Tenths("old_offset_deg", *result.zeroOffsetWritten->oldOffset);
        event.Tenths("new_offset_deg", result.zeroOffsetWritten->newOffset).Text("from", "debug window");
        events.push_back(event);
    }
    if (result.portError != nullptr) {
        events.push_back(Event(SessionEventKind::LinkFault)
                             .Text("fault", "port lost")
                             .Text("message", result.portError)
                             .Text("from", "debug window"));
        // As for a line lost under the main polling: the cable may now lead to another unit.
        m_unit = UnitIdentity{};
        m_online = false;
        m_identified = false;
    }
    return events;
}
