#pragma once
// The session log's events that main sequencer steps end, stamped with the
// port and what is known of the unit: identification, a finished Read, a zero
// shift, the line lost, a transfer given up, and the unit falling silent or
// answering badly after it was online. Writes and factory resets are logged by
// the caller, who knows what their read-back found (WriteEvent builds that
// event). The debug window's steps end loop trims and zero offsets written.

#include <string>
#include <vector>

#include "link/DebugSequencer.h"
#include "link/MainSequencer.h"
#include "link/ReadBack.h"
#include "model/SessionEvent.h"

class SessionEventSource {
public:
    // A new port: nothing is known of the unit on it yet.
    void SetPort(const std::string& port);
    const std::string& Port() const { return m_port; }
    const UnitIdentity& Unit() const { return m_unit; }
    // Type and serial number from a record read from or written to the unit.
    void TakeRecord(const CalParams& params) { TakeRecordIdentity(params, m_unit); }
    // An event of `kind` on this port and unit, without details.
    SessionEvent Event(SessionEventKind kind) const;

    // The events `outcome` ended; `state` and `link` as the step left them.
    std::vector<SessionEvent> FromStep(const MainStepOutcome& outcome, const MainLinkState& state,
                                       const CDevLink& link);

    // "written" or "factory-reset": the read-back result ("verified": "equal",
    // "differs", "not read back"), the fields that differ when read back, and
    // the fields changed when known; `file` names the file written, if any.
    // What was sent is from now on what is known of the unit.
    SessionEvent WriteEvent(const CheckedWrite& write, const std::string& file = std::string());

    // The events a debug window step ended: "loop-trim-written" with the trim
    // values as sent, "zero-shift" with the new offset (and the old one when known),
    // "link-fault" when the port was lost under the debug window.
    std::vector<SessionEvent> FromDebugStep(const DebugStepResult& result);

    // Online since the last identification or good status, as far as the steps told.
    bool Online() const { return m_online; }

private:
    std::string m_port;
    UnitIdentity m_unit;
    bool m_online = false;
    bool m_identified = false;  // identified since the port was set, the line lost or the unit fell silent
};

// "time-out", "bad reply", "garbled reply", "reply cut short"; "" for None and Good.
const char* ReplyFaultName(ReplyVerdict verdict);
