#include "session/UnitEvents.h"

const char* ReplyFaultName(ReplyVerdict verdict) {
    switch (verdict) {
        case ReplyVerdict::TimedOut:
            return "time-out";
        case ReplyVerdict::Bad:
            return "bad reply";
        case ReplyVerdict::Garbled:
            return "garbled reply";
        case ReplyVerdict::CutShort:
            return "reply cut short";
        default:
            return "";
    }
}

namespace {

constexpr char SERIAL_UNKNOWN[] = "serial unknown";

}  // namespace

void UnitEventSource::SetPort(const std::string& port) {
    m_port = port;
    ForgetUnit();
    m_online = false;
    m_identified = false;
    m_held = false;
    m_beforeReset.reset();
}

void UnitEventSource::ForgetUnit() {
    m_unit = UnitIdentity{};
    m_unitKnown = false;
}

void UnitEventSource::TakeRecord(const CalParams& params) {
    TakeRecordIdentity(params, m_unit);
    m_unitKnown = true;
}

SessionEvent UnitEventSource::Event(SessionEventKind kind) const {
    SessionEvent event;
    event.kind = kind;
    event.port = m_port;
    event.unit = m_unit;
    event.by = m_by;
    const bool aboutFile = kind == SessionEventKind::FileSaved || kind == SessionEventKind::FileLoaded;
    if (!m_unitKnown && !aboutFile) event.Text("identity", SERIAL_UNKNOWN);
    return event;
}

SessionEvent UnitEventSource::IdentifiedEvent() const {
    return Event(SessionEventKind::Identified).Number("device_type", m_deviceType);
}

void UnitEventSource::ReleaseHeld(std::vector<SessionEvent>& events) {
    if (!m_held) return;
    m_held = false;
    events.insert(events.begin(), IdentifiedEvent());
}

std::vector<SessionEvent> UnitEventSource::TakeHeld() {
    std::vector<SessionEvent> events;
    ReleaseHeld(events);
    return events;
}

std::vector<SessionEvent> UnitEventSource::FromStep(const StepOutcome& outcome, const ShownTexts& shown,
                                                    const ZeroRun& zero, const UnitCopy& unitCopy) {
    std::vector<SessionEvent> identified;
    if (outcome.cameOnline) m_online = true;
    if (outcome.runStarted == RunKind::FactoryReset) m_beforeReset = KnownUnit{m_unit, m_unitKnown};
    if (outcome.identified) {
        // Other firmware is another unit: its type and serial number are not
        // known yet, and an identification still held goes out as it stands.
        const bool otherUnit = !m_unit.firmware.empty() && m_unit.firmware != shown.fwVersion;
        if (otherUnit) {
            identified = TakeHeld();
            ForgetUnit();
        }
        m_unit.firmware = shown.fwVersion;
        // The same unit asked again with nothing gone wrong between (the link
        // handed back by a service window) is nothing new; asked again after a
        // fault while its identification is held, that one stands for both.
        if (!m_identified || otherUnit) {
            m_deviceType = unitCopy.live.device_type;
            if (m_holdIdentified && !m_unitKnown) {
                m_held = true;
            } else {
                identified.push_back(IdentifiedEvent());
            }
        }
        m_identified = true;
    }
    std::vector<SessionEvent> events;
    if ((outcome.runFinished == RunKind::Read && m_readsNameUnit) || outcome.runFinished == RunKind::ReadBack) {
        TakeRecord(unitCopy.params);
        ReleaseHeld(events);  // now with the unit's type and serial number
    }
    if (outcome.runFinished == RunKind::Read && m_readsLogged) events.push_back(Event(SessionEventKind::Read));
    if (outcome.runFinished == RunKind::Zero) {
        events.push_back(Event(SessionEventKind::ZeroShift)
                             .Tenths("old_offset_deg", zero.found)
                             .Tenths("new_offset_deg", unitCopy.zeroOffset));
    }
    const RunKind cut = outcome.runAbandoned != RunKind::None ? outcome.runAbandoned : outcome.runRestarting;
    if (outcome.lineLost) {
        SessionEvent fault = Event(SessionEventKind::LinkFault).Text("fault", "port lost");
        if (outcome.portError != nullptr) fault.Text("message", outcome.portError);
        if (cut != RunKind::None) fault.Text("run", RunKindName(cut)).Flag("run_restarts", false);
        events.push_back(fault);
        ReleaseHeld(events);
        // The cable may now lead to another unit.
        ForgetUnit();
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
            if (outcome.requestDropped != RunKind::None) fault.Text("dropped", RunKindName(outcome.requestDropped));
            events.push_back(fault);
            m_online = false;
        }
    }
    // Anything else logged first: the identification goes out before it, as it stands.
    if (!events.empty()) ReleaseHeld(events);
    identified.insert(identified.end(), events.begin(), events.end());
    return identified;
}

SessionEvent UnitEventSource::WriteEvent(const CheckedWrite& write, const std::string& file) {
    const bool factory = write.kind == RunKind::FactoryReset;
    // What the unit holds now is what was sent, as far as the tool knows; a
    // factory reset erased the serial number the unit was known by.
    if (!factory) {
        TakeRecord(write.written);
    } else if (m_beforeReset) {
        m_unit = m_beforeReset->unit;
        m_unitKnown = m_beforeReset->known;
    } else if (!m_unitKnown) {
        TakeRecord(write.written);
    }
    SessionEvent event = Event(factory ? SessionEventKind::FactoryReset : SessionEventKind::Written);
    TakeRecord(write.written);
    m_beforeReset.reset();
    if (!file.empty()) event.Text("file", file);
    if (write.changes) event.List("changed", *write.changes);
    event.Text("verified", WriteCheckLogName(write.check));
    std::vector<std::string> lines;
    for (const FieldDifference& d : write.differences) lines.push_back(FormatReadBackDifference(d));
    if (!lines.empty()) event.List("read_back_differences", lines);
    return event;
}

std::vector<SessionEvent> UnitEventSource::FromDebugStep(const DebugStepResult& result) {
    std::vector<SessionEvent> events;
    if (result.trimWritten || result.zeroOffsetWritten || result.portError != nullptr) events = TakeHeld();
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
        ForgetUnit();
        m_online = false;
        m_identified = false;
    }
    return events;
}
