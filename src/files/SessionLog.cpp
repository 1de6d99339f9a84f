#include "files/SessionLog.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "files/Json.h"
#include "files/LineEnd.h"
#include "files/LogFile.h"
#include "files/Sha256.h"
#include "files/UserFolders.h"

namespace {

// A log file larger than this is not ours to read whole.
constexpr std::uint64_t MAX_LOG_FILE_BYTES = 64 * 1024 * 1024;
// How much of a file's end is read for its last line's number.
constexpr std::uint64_t TAIL_BYTES = 256 * 1024;
// A rotation cut short (a crash between two renames) leaves one generation
// missing, and later rotations move the gap up with the files; so many in a
// row end the chain.
constexpr int GAP_ENDS_CHAIN = 8;

// "2026-12-15T13:45:02Z", the same on every system (days to civil date).
std::string UtcText(std::time_t when) {
    // The calculation counts years from 1 March, so that a leap day falls at the end of a year. 15
    // December 2026 is day 20802 since 1970; shifted it is 740270, which gives era 5, day of era
    // 9785, year of era 26, day of year 289 and mp 9, hence day 15, month 12, year 2026.
    const long long seconds = static_cast<long long>(when);
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a borrow: -1 second becomes day -1
    // and 86399 seconds, or 23:59:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    // Moves day 0 from 1970-01-01 to 0000-03-01.
    days += 719468;
    // An era is 400 years, or 146097 days; the adjustment makes the division round down for
    // negative days too.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month counted from March as 0; five months from March take 153 days, which gives the 30 and
    // 31 day pattern without a table.
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, so the calendar year is
    // one higher.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[128];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day, rest / 3600,
                  rest / 60 % 60, rest % 60);
    return text;
}

// Flattens a value for display, calling itself for nested ones: a list of a and b gives "a; b",
// and an object gives "{x=1, y=2}". Strings are not quoted, so the result is not meant to be
// parsed again.
std::string DetailText(const JsonValue& value) {
    switch (value.type) {
        case JsonType::String:
        case JsonType::Number:
        case JsonType::Bool:
            return value.text;
        case JsonType::Null:
            return "null";
        case JsonType::Array: {
            std::string text;
            for (const JsonValue& item : value.items) {
                if (!text.empty()) text += "; ";
                text += DetailText(item);
            }
            return text;
        }
        case JsonType::Object: {
            std::string text;
            for (const auto& [key, member] : value.members) {
                if (!text.empty()) text += ", ";
                text += key + "=" + DetailText(member);
            }
            return "{" + text + "}";
        }
    }
    return "";
}

// The value of one detail as JSON; groups nest.
std::string DetailJson(const SessionDetail& d) {
    switch (d.kind) {
        case DetailKind::Text:
            return JsonQuote(d.value);
        case DetailKind::Number:
        case DetailKind::Flag:
            // Inserted as it stands, so the value must already be valid JSON; otherwise the whole
            // line fails to parse when read back.
            return d.value;
        case DetailKind::List: {
            std::string text = "[";
            for (std::size_t i = 0; i < d.items.size(); ++i) text += (i ? "," : "") + JsonQuote(d.items[i]);
            return text + "]";
        }
        case DetailKind::Group: {
            std::string text = "{";
            for (std::size_t i = 0; i < d.members.size(); ++i)
                text += (i ? "," : "") + JsonQuote(d.members[i].key) + ":" + DetailJson(d.members[i]);
            return text + "}";
        }
        // A list of details, each written by its own kind; the members' keys are not written here,
        // unlike in a Group.
        case DetailKind::Groups: {
            std::string text = "[";
            for (std::size_t i = 0; i < d.members.size(); ++i) text += (i ? "," : "") + DetailJson(d.members[i]);
            return text + "]";
        }
    }
    return "null";
}

// The highest generation of the log in `folder` (0: only session.jsonl or none).
int HighestGeneration(const std::string& folder) {
    int highest = 0;
    int missing = 0;
    for (int g = 1; missing < GAP_ENDS_CHAIN; ++g) {
        std::uint64_t size = 0;
        if (LogFileAt(folder + "/" + SessionLogFileName(g), &size) == LogFileState::Missing) {
            ++missing;
        } else {
            highest = g;
            missing = 0;
        }
    }
    return highest;
}

bool TakeEntry(const std::string& line, SessionLogEntry& entry) {
    JsonValue value;
    if (!ParseJson(line, value) || value.type != JsonType::Object) return false;
    const JsonValue* event = value.Member("event");
    const JsonValue* time = value.Member("time");
    if (event == nullptr || event->type != JsonType::String || time == nullptr || time->type != JsonType::String)
        return false;
    entry.time = time->text;
    entry.event = event->text;
    entry.port = value.MemberText("port");
    entry.seq = SessionLogOwnSeq(value);
    if (const JsonValue* unit = value.Member("unit"); unit != nullptr && unit->type == JsonType::Object) {
        entry.unit.type = unit->MemberText("type");
        entry.unit.firmware = unit->MemberText("firmware");
        entry.unit.serial = unit->MemberText("serial");
    }
    entry.by.user = value.MemberText("user");
    entry.by.station = value.MemberText("station");
    for (const auto& [key, member] : value.members) {
        if (key == "time" || key == "event" || key == "port" || key == "unit" || key == "user" || key == "station")
            continue;
        entry.details.push_back(key + "=" + DetailText(member));
    }
    // The sequence number keys the event and the digest chains it; neither is one of its details.
    std::erase_if(entry.details,
                  [](const std::string& d) { return d.rfind("seq=", 0) == 0 || d.rfind("prev_sha256=", 0) == 0; });
    entry.line = std::move(value);
    // Without the CR of a Windows line end, so that a line reads the same on every system.
    entry.text = line.substr(0, line.find_last_not_of('\r') + 1);
    return true;
}

// Every whole line of `bytes` (one file of the log) that is an event, added to `entries`.
void TakeLines(const std::string& bytes, std::vector<SessionLogEntry>& entries, int* skipped) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        // Bytes after the last newline are a line still being written, or cut short.
        const bool whole = end != std::string::npos;
        const std::string line = bytes.substr(start, whole ? end - start : std::string::npos);
        start = whole ? end + 1 : bytes.size();
        if (line.empty()) continue;
        SessionLogEntry entry;
        if (whole && TakeEntry(line, entry)) {
            entries.push_back(std::move(entry));
        } else if (skipped != nullptr) {
            ++*skipped;
        }
    }
}

// The number of the last whole line in `bytes` that is an event (its text in
// `text`); 0 when it has none of its own or there is no such line (`found`
// tells the two apart). `whole`: the bytes are the whole file, so that their
// first line is one.
std::int64_t LastLineSeq(const std::string& bytes, bool whole, bool* found, std::string* text) {
    *found = false;
    std::size_t end = bytes.rfind('\n');
    while (end != std::string::npos && end > 0) {
        const std::size_t start = bytes.rfind('\n', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        SessionLogEntry entry;
        // The first line of a tail may be cut: it counts only in a whole file.
        if (start == std::string::npos && !whole) break;
        if (end > from && TakeEntry(bytes.substr(from, end - from), entry)) {
            *found = true;
            *text = std::move(entry.text);
            return entry.seq;
        }
        if (start == std::string::npos) break;
        end = start;
    }
    return 0;
}

// Whether the file at `path` ends in a line cut short by a crash just before
// its newline that is yet a whole event (in `entry`): the newline that the next
// append puts before its own line makes it one of the log's events.
bool EndsInEventWithoutNewline(const std::string& path, SessionLogEntry& entry) {
    std::string bytes;
    bool whole = false;
    std::string error;
    if (ReadLogTail(path, 1, bytes, &whole, &error) != LogReadResult::Ok || bytes.empty() || bytes.back() == '\n')
        return false;
    if (ReadLogTail(path, TAIL_BYTES, bytes, &whole, &error) != LogReadResult::Ok) return false;
    const std::size_t newline = bytes.rfind('\n');
    if (newline == std::string::npos && !whole) return false;
    return TakeEntry(bytes.substr(newline == std::string::npos ? 0 : newline + 1), entry);
}

}  // namespace

std::string DefaultSessionLogFolder() { return UserStateFolder(); }

std::string SessionLogFileName(int generation) {
    return generation == 0 ? "session.jsonl" : "session." + std::to_string(generation) + ".jsonl";
}

std::int64_t SessionLogOwnSeq(const JsonValue& line) {
    const JsonValue* seq = line.Member("seq");
    if (seq == nullptr || seq->type != JsonType::Number || seq->text.empty() || seq->text.size() > 18) return 0;
    std::int64_t value = 0;
    for (const char c : seq->text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

const char SESSION_LOG_CHAIN_START[] = "0000000000000000000000000000000000000000000000000000000000000000";

std::string SessionLogDigest(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return Sha256Text(Sha256(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
}

std::vector<int> SessionLogGenerations(const std::string& folder) {
    std::vector<int> generations;
    for (int g = HighestGeneration(folder); g >= 0; --g) {
        std::uint64_t size = 0;
        if (LogFileAt(folder + "/" + SessionLogFileName(g), &size) != LogFileState::Missing) generations.push_back(g);
    }
    return generations;
}

std::string SessionLogLine(const SessionEvent& event, std::time_t when, std::int64_t seq, const std::string& prev) {
    std::string line = "{\"seq\":" + std::to_string(seq) + ",\"prev_sha256\":" + JsonQuote(prev) +
                       ",\"time\":" + JsonQuote(UtcText(when)) +
                       ",\"event\":" + JsonQuote(SessionEventName(event.kind)) + ",\"port\":" + JsonQuote(event.port) +
                       ",\"unit\":{\"type\":" + JsonQuote(event.unit.type) +
                       ",\"firmware\":" + JsonQuote(event.unit.firmware) +
                       ",\"serial\":" + JsonQuote(event.unit.serial) + "},\"user\":" + JsonQuote(event.by.user) +
                       ",\"station\":" + JsonQuote(event.by.station);
    for (const SessionDetail& d : event.details) line += "," + JsonQuote(d.key) + ":" + DetailJson(d);
    line += "}";
    line += SystemLineEnd();
    return line;
}

SessionLog::SessionLog(std::string folder, SessionLogLimits limits) : m_folder(std::move(folder)), m_limits(limits) {}

std::string SessionLogLockPath(const std::string& folder) { return folder + "/session.lock"; }

std::string SessionLog::CurrentPath() const { return m_folder + "/" + SessionLogFileName(0); }

// Always returns false, so that callers can return its result directly. Nothing clears either
// flag, so a later successful write does not reset Failed().
bool SessionLog::Fail(const std::string& message) {
    m_failed = true;
    if (!m_reported) {
        // Set before the call, so a report function that logs again cannot be called a second
        // time. It is set even when there is no report function, so that one must be installed
        // before the first Append.
        m_reported = true;
        if (m_report) m_report(message);
    }
    return false;
}

void SessionLog::Rotate() {
    // Oldest first, each to the number above it, which is free by then: a move
    // never replaces a file, so a name found taken stops the rotation and the
    // current file just grows. A generation missing from the chain (a rotation
    // cut short) is passed over.
    for (int g = HighestGeneration(m_folder); g >= 0; --g) {
        const std::string from = m_folder + "/" + SessionLogFileName(g);
        std::uint64_t size = 0;
        if (LogFileAt(from, &size) == LogFileState::Missing) continue;
        if (!MoveLogFile(from, m_folder + "/" + SessionLogFileName(g + 1))) return;
    }
}

std::string SessionLog::LastDigest() const { return m_lastLine.empty() ? std::string() : SessionLogDigest(m_lastLine); }

bool ParseSessionLogLine(std::string_view line, SessionLogEntry& entry) {
    std::string_view body = line;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    return TakeEntry(std::string(body), entry);
}

bool LastSessionLogSeq(const std::string& folder, std::int64_t* seq, std::string* error) {
    std::string text;
    return LastSessionLogEvent(folder, seq, &text, error);
}

bool LastSessionLogEvent(const std::string& folder, std::int64_t* seq, std::string* text, std::string* error) {
    text->clear();
    // The last line written is at the end of session.jsonl, or of the newest
    // rotated file when session.jsonl is new.
    for (int g = 0; g <= GAP_ENDS_CHAIN; ++g) {
        std::string bytes;
        bool whole = false;
        const LogReadResult got = ReadLogTail(folder + "/" + SessionLogFileName(g), TAIL_BYTES, bytes, &whole, error);
        if (got == LogReadResult::Missing) continue;
        if (got == LogReadResult::Failed) break;
        bool found = false;
        const std::int64_t last = LastLineSeq(bytes, whole, &found, text);
        if (found && last > 0) {
            *seq = last;
            return true;
        }
        // A line without its own number, or one longer than the tail: count them all.
        if (found || !whole) break;
    }
    std::vector<SessionLogEntry> entries;
    if (ReadSessionLog(folder, entries, nullptr, error) == SessionLogRead::Failed) return false;
    *seq = 0;
    for (const SessionLogEntry& entry : entries) *seq = std::max(*seq, entry.seq);
    *text = entries.empty() ? std::string() : entries.back().text;
    return true;
}

bool SessionLog::Append(const SessionEvent& event, std::time_t when) {
    if (m_folder.empty()) return Fail("the session log has no folder (the system names no state folder)");
    std::string error;
    if (!MakeLogFolder(m_folder, &error)) return Fail("cannot make the session log folder " + error);
    LogLock turn;
    if (!turn.Take(SessionLogLockPath(m_folder), m_limits.lockWaitMs, &error))
        return Fail("cannot take the session log's lock " + error);
    // Under the lock: the next number, and the digest of the line this one follows.
    std::int64_t last = 0;
    std::string lastText;
    if (!LastSessionLogEvent(m_folder, &last, &lastText, &error))
        return Fail("cannot number the session log's event: " + error);
    const std::string path = CurrentPath();
    // A line cut just before its newline becomes whole with this append (and
    // stays in its file, not rotated away unended): this line follows it.
    SessionLogEntry cut;
    const bool cutWhole = EndsInEventWithoutNewline(path, cut);
    if (cutWhole) {
        last = cut.seq > 0 ? cut.seq : last + 1;
        lastText = cut.text;
    }
    const std::string prev = lastText.empty() ? SESSION_LOG_CHAIN_START : SessionLogDigest(lastText);
    const std::int64_t seq = last + 1;
    const std::string line = SessionLogLine(event, when, seq, prev);
    std::uint64_t size = 0;
    const LogFileState state = LogFileAt(path, &size);
    if (state == LogFileState::Other) return Fail("cannot write the session log " + path + ": not a regular file");
    if (!cutWhole && state == LogFileState::Regular && size > 0 && size + line.size() > m_limits.rotateBytes) Rotate();
    if (!AppendLogLine(path, line, &error)) return Fail("cannot write the session log " + error);
    m_lastLine = line;
    m_lastSeq = seq;
    return true;
}

SessionLogRead ReadSessionLog(const std::string& folder, std::vector<SessionLogEntry>& entries, int* skipped,
                              std::string* error, std::vector<std::string>* unreadable) {
    entries.clear();
    if (skipped != nullptr) *skipped = 0;
    if (unreadable != nullptr) unreadable->clear();
    bool any = false;
    std::string firstError;
    for (int g = HighestGeneration(folder); g >= 0; --g) {
        std::string bytes;
        std::string readError;
        const LogReadResult got = ReadLogFile(folder + "/" + SessionLogFileName(g), MAX_LOG_FILE_BYTES, bytes,
                                              &readError);
        if (got == LogReadResult::Missing) continue;
        if (got == LogReadResult::Failed) {
            if (firstError.empty()) firstError = readError;
            if (unreadable != nullptr) unreadable->push_back(readError);
            continue;
        }
        any = true;
        TakeLines(bytes, entries, skipped);
    }
    // Lines written before events were numbered count on from the line before.
    std::int64_t last = 0;
    for (SessionLogEntry& entry : entries) {
        if (entry.seq == 0) entry.seq = last + 1;
        last = entry.seq;
    }
    if (any) return SessionLogRead::Ok;
    if (firstError.empty()) return SessionLogRead::Missing;
    if (error != nullptr) *error = firstError;
    return SessionLogRead::Failed;
}

SessionLogRead ReadSessionLogAfter(const std::string& folder, std::int64_t after, std::vector<SessionLogEntry>& entries,
                                   int* skipped, std::string* error) {
    entries.clear();
    if (skipped != nullptr) *skipped = 0;
    // Newest file first, back to the one that begins at or before `after`.
    std::vector<std::vector<SessionLogEntry>> newestFirst;
    bool fallBack = after <= 0;
    bool any = false;
    const int highest = HighestGeneration(folder);
    for (int g = 0; g <= highest && !fallBack; ++g) {
        std::string bytes;
        std::string readError;
        const LogReadResult got = ReadLogFile(folder + "/" + SessionLogFileName(g), MAX_LOG_FILE_BYTES, bytes,
                                              &readError);
        if (got == LogReadResult::Missing) continue;
        // An unreadable file, or lines numbered only by their place: the whole log decides.
        if (got == LogReadResult::Failed) {
            fallBack = true;
            break;
        }
        any = true;
        std::vector<SessionLogEntry> file;
        TakeLines(bytes, file, skipped);
        for (const SessionLogEntry& entry : file) fallBack = fallBack || entry.seq == 0;
        const bool reachesBack = !file.empty() && file.front().seq <= after;
        newestFirst.push_back(std::move(file));
        if (reachesBack) break;
    }
    if (fallBack) {
        std::vector<SessionLogEntry> all;
        const SessionLogRead read = ReadSessionLog(folder, all, skipped, error);
        for (SessionLogEntry& entry : all)
            if (entry.seq > after) entries.push_back(std::move(entry));
        return read;
    }
    for (auto file = newestFirst.rbegin(); file != newestFirst.rend(); ++file)
        for (SessionLogEntry& entry : *file)
            if (entry.seq > after) entries.push_back(std::move(entry));
    return any ? SessionLogRead::Ok : SessionLogRead::Missing;
}
