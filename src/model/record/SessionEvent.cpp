/*
 * Turns a unit's record and an event's values into the named details a session event carries. The
 * chained methods of SessionEvent append one detail per call and return the event itself, so
 * details stand in the order of the calls and a key used twice appears twice. The free functions
 * make a single detail instead, for callers that assemble the members of a Group or of Groups.
 * Numbers become their literal text here, so the choice of digits is made once, when the detail is
 * made.
 */
#include "model/record/SessionEvent.h"

#include <cstring>
#include <utility>

#include "model/text/NumberText.h"

// There is no default case, so a compiler that checks switches over enums can point at a kind
// without a name. A value outside the listed kinds falls through to the empty string.
const char* SessionEventName(SessionEventKind kind) {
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
        case SessionEventKind::CheckAsFound:
            return "check-as-found";
        case SessionEventKind::CheckAsLeft:
            return "check-as-left";
        case SessionEventKind::CheckStopped:
            return "check-stopped";
        case SessionEventKind::ReferenceAdded:
            return "reference-added";
        case SessionEventKind::ReferenceRetired:
            return "reference-retired";
        case SessionEventKind::RecordIssued:
            return "record-issued";
        case SessionEventKind::UnitSet:
            return "unit-set";
        case SessionEventKind::TypeSet:
            return "type-set";
    }
    return "";
}

namespace {

// A record's text field up to its terminator, never past the array.
template <std::size_t N>
std::string FieldText(const char (&text)[N]) {
    // A field filled to its last byte has no terminator, so the length is bounded by N: a char[4]
    // holding ABCD gives four characters.
    return std::string(text, strnlen(text, N));
}

}  // namespace

// Both texts are replaced even when the record's fields are empty, so an earlier type or serial
// does not survive.
void TakeRecordIdentity(const CalParams& params, UnitIdentity& unit) {
    unit.type = FieldText(params.type);
    unit.serial = FieldText(params.serial_no);
}

SessionDetail TextDetail(const std::string& key, const std::string& value) {
    return {key, DetailKind::Text, value, {}, {}};
}

SessionDetail DecimalDetail(const std::string& key, double value) {
    // ShortestText gives an empty text for infinity and NaN; it becomes null so that a Number
    // detail still holds a literal.
    const std::string text = ShortestText(value);
    return {key, DetailKind::Number, text.empty() ? "null" : text, {}, {}};
}

SessionDetail FlagDetail(const std::string& key, bool value) {
    return {key, DetailKind::Flag, value ? "true" : "false", {}, {}};
}

SessionEvent& SessionEvent::Text(const std::string& key, const std::string& value) {
    details.push_back(TextDetail(key, value));
    return *this;
}

SessionEvent& SessionEvent::Number(const std::string& key, long long value) {
    // The integer is written directly, not through a double, which would lose digits above 2^53.
    details.push_back({key, DetailKind::Number, std::to_string(value), {}, {}});
    return *this;
}

SessionEvent& SessionEvent::Tenths(const std::string& key, long long tenths) {
    const long long whole = tenths / 10;
    // Division truncates toward zero and the remainder takes the sign of the dividend, so only the
    // remainder is negated: -1234 gives -123 and 4. Negating `tenths` itself would overflow for
    // the lowest long long.
    const long long tenth = tenths % 10 < 0 ? -(tenths % 10) : tenths % 10;
    // A whole part of zero cannot carry the sign, so it is added by hand: -5 becomes -0.5, not
    // 0.5.
    std::string text = (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenth);
    details.push_back({key, DetailKind::Number, text, {}, {}});
    return *this;
}

SessionEvent& SessionEvent::Flag(const std::string& key, bool value) {
    details.push_back(FlagDetail(key, value));
    return *this;
}

SessionEvent& SessionEvent::List(const std::string& key, const std::vector<std::string>& items) {
    details.push_back({key, DetailKind::List, {}, items, {}});
    return *this;
}

SessionEvent& SessionEvent::Decimal(const std::string& key, double value) {
    details.push_back(DecimalDetail(key, value));
    return *this;
}

SessionEvent& SessionEvent::Group(const std::string& key, std::vector<SessionDetail> members) {
    details.push_back({key, DetailKind::Group, {}, {}, std::move(members)});
    return *this;
}

SessionEvent& SessionEvent::Groups(const std::string& key, const std::vector<std::vector<SessionDetail>>& groups) {
    // An empty `groups` still appends a detail, with no members.
    SessionDetail list{key, DetailKind::Groups, {}, {}, {}};
    for (const std::vector<SessionDetail>& members : groups)
        list.members.push_back({"", DetailKind::Group, {}, {}, members});
    details.push_back(std::move(list));
    return *this;
}
