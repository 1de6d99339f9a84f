/*
 * Names the event kinds for the log, copies a record's identity into an event's unit, and builds
 * an event's details. Each builder method appends one detail and returns the same event, so calls
 * can be chained. Details stay in call order, and a repeated key is appended again, not replaced.
 */
#include "model/SessionEvent.h"

#include <cstring>

const char* SessionEventName(SessionEventKind kind) {
    // There is no default case, so a compiler's switch warning can point out a kind left without a
    // name.
    switch (kind) {
        case SessionEventKind::Identified:
            return "identified";
        case SessionEventKind::Read:
            return "read";
        case SessionEventKind::Written:
            return "written";
        case SessionEventKind::FactoryReset:
            return "factory-reset";
        case SessionEventKind::ZeroShift:
            return "zero-shift";
        case SessionEventKind::LoopTrimWritten:
            return "loop-trim-written";
        case SessionEventKind::FileSaved:
            return "file-saved";
        case SessionEventKind::FileLoaded:
            return "file-loaded";
        case SessionEventKind::LinkFault:
            return "link-fault";
    }
    return "";
}

namespace {

// A record's text field up to its terminator, never past the array.
template <std::size_t N>
std::string FieldText(const char (&text)[N]) {
    // A text that fills the array has no terminator; strnlen then gives N and all N characters are
    // taken.
    return std::string(text, strnlen(text, N));
}

}  // namespace

void TakeRecordIdentity(const CalParams& params, UnitIdentity& unit) {
    unit.type = FieldText(params.type);
    unit.serial = FieldText(params.serial_no);
}

SessionEvent& SessionEvent::Text(const std::string& key, const std::string& value) {
    details.push_back({key, DetailKind::Text, value, {}});
    return *this;
}

SessionEvent& SessionEvent::Number(const std::string& key, long long value) {
    details.push_back({key, DetailKind::Number, std::to_string(value), {}});
    return *this;
}

SessionEvent& SessionEvent::Tenths(const std::string& key, long long tenths) {
    const long long whole = tenths / 10;
    // The remainder is negated, not `tenths` itself, which would overflow for the smallest long
    // long.
    const long long tenth = tenths % 10 < 0 ? -(tenths % 10) : tenths % 10;
    // Division truncates towards zero, so -5 gives whole 0, which has lost its sign: the "-" is
    // added by hand for "-0.5". For -1234, whole is -123 and already carries it.
    std::string text = (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenth);
    details.push_back({key, DetailKind::Number, text, {}});
    return *this;
}

SessionEvent& SessionEvent::Flag(const std::string& key, bool value) {
    details.push_back({key, DetailKind::Flag, value ? "true" : "false", {}});
    return *this;
}

SessionEvent& SessionEvent::List(const std::string& key, const std::vector<std::string>& items) {
    details.push_back({key, DetailKind::List, {}, items});
    return *this;
}
