#pragma once
// What the tool did to a unit, as the session log keeps it: the event's kind,
// the port, the unit's identity and a few named details.

#include <string>
#include <vector>

#include "model/CalParams.h"

enum class SessionEventKind {
    Identified,       // the unit answered and gave its type and firmware
    Read,             // a Read took the unit's record (its as-found record)
    Written,          // a Write ended (read back or not)
    FactoryReset,     // the factory parameters were written
    ZeroShift,        // a new zero offset was written
    LoopTrimWritten,  // the output loop trims were written
    FileSaved,
    FileLoaded,
    LinkFault,  // the port was lost, or the unit stopped answering well
};

// "identified", "read", "written", "factory-reset", "zero-shift",
// "loop-trim-written", "file-saved", "file-loaded", "link-fault".
const char* SessionEventName(SessionEventKind kind);

// Who the unit is, as far as the tool knows it: firmware from the
// identification, type and serial number from the last record read or written.
struct UnitIdentity {
    std::string type;
    std::string firmware;
    std::string serial;
};

// Type and serial number of `params` (texts up to their end), firmware kept.
void TakeRecordIdentity(const CalParams& params, UnitIdentity& unit);

enum class DetailKind { Text, Number, Flag, List };

// One named detail of an event. A number is kept as its literal ("12.5").
struct SessionDetail {
    std::string key;
    DetailKind kind = DetailKind::Text;
    std::string value;               // Text, Number ("true"/"false" for Flag)
    std::vector<std::string> items;  // List
};

struct SessionEvent {
    SessionEventKind kind = SessionEventKind::Read;
    std::string port;
    UnitIdentity unit;
    std::vector<SessionDetail> details;

    SessionEvent& Text(const std::string& key, const std::string& value);
    SessionEvent& Number(const std::string& key, long long value);
    // `tenths` as a decimal with one place: 1234 -> 123.4
    SessionEvent& Tenths(const std::string& key, long long tenths);
    SessionEvent& Flag(const std::string& key, bool value);
    SessionEvent& List(const std::string& key, const std::vector<std::string>& items);
};
