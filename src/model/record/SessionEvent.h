#pragma once
// What the tool did to a unit, as the session log keeps it: the event's kind,
// the port, the unit's identity, who did it where and a few named details.

#include <string>
#include <vector>

#include "model/unit/CalParams.h"

enum class SessionEventKind {
    Identified,       // the unit answered and gave its type and firmware
    Read,             // a Read took the unit's record (its as-found record)
    Written,          // a Write ended (read back or not)
    FactoryReset,     // the factory parameters were written
    ZeroShift,        // a new zero offset was written
    LoopTrimWritten,  // the output loop trims were written
    FileSaved,
    FileLoaded,
    LinkFault,     // the port was lost, or the unit stopped answering well
    CheckAsFound,  // a measured check taken before the session's first write
    CheckAsLeft,   // a measured check taken after a write
    CheckStopped,  // a measured check that ended before it was finished

    ReferenceAdded,    // a reference standard entered in the register, or given its new certificate
    ReferenceRetired,  // a reference standard taken out of use
    RecordIssued,      // a calibration record was issued: it closes the unit's job
    UnitSet,           // a unit's calibration interval or tag was set
    TypeSet,           // the calibration interval of every unit of a type was set
};

// "identified", "read", "written", "factory-reset", "zero-shift",
// "loop-trim-written", "file-saved", "file-loaded", "link-fault",
// "check-as-found", "check-as-left", "check-stopped", "reference-added",
// "reference-retired", "record-issued", "unit-set", "type-set".
const char* SessionEventName(SessionEventKind kind);

// Who the unit is, as far as the tool knows it: firmware from the
// identification, type and serial number from the last record read or written.
struct UnitIdentity {
    std::string type;
    std::string firmware;
    std::string serial;
};

// Who did it and on which computer: the operating system's user name and the
// computer's name.
struct Workstation {
    std::string user;
    std::string station;
};

// Type and serial number of `params` (texts up to their end), firmware kept.
void TakeRecordIdentity(const CalParams& params, UnitIdentity& unit);

// Group: named details of their own (an object in the log); Groups: a list of
// groups (their keys unused).
enum class DetailKind { Text, Number, Flag, List, Group, Groups };

// One named detail of an event. A number is kept as its literal ("12.5");
// "null" stands for a number that has no value.
struct SessionDetail {
    std::string key;
    DetailKind kind = DetailKind::Text;
    std::string value;                   // Text, Number ("true"/"false" for Flag)
    std::vector<std::string> items;      // List
    std::vector<SessionDetail> members;  // Group: its details; Groups: one Group each
};

SessionDetail TextDetail(const std::string& key, const std::string& value);
// `value` in the fewest digits that read back as the same double; null when not finite.
SessionDetail DecimalDetail(const std::string& key, double value);
SessionDetail FlagDetail(const std::string& key, bool value);

struct SessionEvent {
    SessionEventKind kind = SessionEventKind::Read;
    std::string port;
    UnitIdentity unit;
    Workstation by;
    std::vector<SessionDetail> details;

    SessionEvent& Text(const std::string& key, const std::string& value);
    SessionEvent& Number(const std::string& key, long long value);
    // `tenths` as a decimal with one place: 1234 -> 123.4
    SessionEvent& Tenths(const std::string& key, long long tenths);
    SessionEvent& Flag(const std::string& key, bool value);
    SessionEvent& List(const std::string& key, const std::vector<std::string>& items);
    SessionEvent& Decimal(const std::string& key, double value);
    SessionEvent& Group(const std::string& key, std::vector<SessionDetail> members);
    SessionEvent& Groups(const std::string& key, const std::vector<std::vector<SessionDetail>>& groups);
};
