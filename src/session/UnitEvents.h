#pragma once
// The session log's events that main sequencer steps end, stamped with the
// port and what is known of the unit: identification, a finished Read, a zero
// shift, the line lost, a transfer given up, and the unit falling silent or
// answering badly after it was online. Writes and factory resets are logged by
// the caller, who knows what their read-back found (WriteEvent builds that
// event). The debug window's steps end loop trims and zero offsets written.
//
// Every event about the unit names it as far as it is known: the firmware
// from the identification, type and serial number from a record read from or
// written to it. While no record has named the unit, the event says so
// ("identity": "serial unknown") rather than leave an empty serial number to
// be taken for the unit's. The window and vornel-cli hold the identification
// back until a read names the unit.

#include <optional>
#include <string>
#include <vector>

#include "session/DebugSequencer.h"
#include "session/UnitSequencer.h"
#include "session/UnitCopy.h"
#include "session/ReadBack.h"
#include "model/record/SessionEvent.h"

class UnitEventSource {
public:
    // Who works and where, named by every event from now on.
    void SetWorkstation(const Workstation& by) { m_by = by; }
    const Workstation& By() const { return m_by; }
    // A new port: nothing is known of the unit on it yet.
    void SetPort(const std::string& port);
    const std::string& Port() const { return m_port; }
    const UnitIdentity& Unit() const { return m_unit; }
    // Type and serial number from a record read from or written to the unit.
    void TakeRecord(const CalParams& params);
    // A record has named the unit since the port was set or the unit last may have changed.
    bool UnitKnown() const { return m_unitKnown; }
    // An event of `kind` on this port and unit, without details (but the note
    // that the serial number is unknown, for an event about the unit).
    SessionEvent Event(SessionEventKind kind) const;

    // Hold each "identified" event until a Read or read-back names the unit;
    // it goes out at once, saying the serial number is unknown, when another
    // event comes first or the caller ends (TakeHeld). Off by default.
    void SetHoldIdentified(bool hold) { m_holdIdentified = hold; }
    // Whether a finished Read is logged as "read", the technician's Read (the
    // default). Off while a command reads the record only to name the unit or
    // to show the gauge reading (vornel-cli status): the record still names the unit.
    void SetReadsLogged(bool logged) { m_readsLogged = logged; }
    // Whether a finished Read names the unit (the default); a read-back always does.
    void SetReadsNameUnit(bool names) { m_readsNameUnit = names; }
    // The identification still held back (none, or one event).
    std::vector<SessionEvent> TakeHeld();

    // The events `outcome` ended; `state` and `unit` as the step left them.
    std::vector<SessionEvent> FromStep(const StepOutcome& outcome, const ShownTexts& shown, const ZeroRun& zero,
                                       const UnitCopy& unit);

    // "written" or "factory-reset": the read-back result ("verified": "equal",
    // "differs", "not read back"), the fields that differ when read back, and
    // the fields changed when known; `file` names the file written, if any.
    // A write names the unit as written; a factory reset, which erases the
    // serial number, as it was known before (as written when it was not known).
    // What was sent is from now on what is known of the unit.
    SessionEvent WriteEvent(const CheckedWrite& write, const std::string& file = std::string());

    // The events a debug window step ended: "loop-trim-written" with the trim
    // values as sent, "zero-shift" with the new offset (and the old one when known),
    // "link-fault" when the port was lost under the debug window.
    std::vector<SessionEvent> FromDebugStep(const DebugStepResult& result);

    // Online since the last identification or good status, as far as the steps told.
    bool Online() const { return m_online; }

private:
    void ForgetUnit();
    SessionEvent IdentifiedEvent() const;
    // The held identification first, then `events`.
    void ReleaseHeld(std::vector<SessionEvent>& events);

    std::string m_port;
    Workstation m_by;
    UnitIdentity m_unit;
    bool m_unitKnown = false;  // type and serial number come from a record
    bool m_online = false;
    bool m_identified = false;  // identified since the port was set, the line lost or the unit fell silent
    bool m_holdIdentified = false;
    bool m_readsLogged = true;
    bool m_readsNameUnit = true;
    bool m_held = false;  // an identification is held back
    // The unit as known when a factory reset started: its event names it so,
    // though the read-back has found the serial number erased by then.
    struct KnownUnit {
        UnitIdentity unit;
        bool known = false;
    };
    std::optional<KnownUnit> m_beforeReset;
    long long m_deviceType = 0;  // of the last identification
};

// "time-out", "bad reply", "garbled reply", "reply cut short"; "" for None and Good.
const char* ReplyFaultName(ReplyVerdict verdict);
