#pragma once
// The session log: what the tool did to units, kept across sessions as JSON
// Lines, one object per event:
//   {"time":"2026-12-15T13:45:02Z","event":"read","port":"COM1",
//    "unit":{"type":"VN-2","firmware":"Vornel 1.0.7","serial":"A1234"},
//    "user":"anna","station":"BENCH-3",...details}
// Each event is appended with one write() of its whole line, so the kernel has
// it at once; a file is never rewritten. When the file would pass its size it is
// renamed to session.1.jsonl (older ones moving up: session.N.jsonl is the Nth
// newest) and a new file started: renames only, no generation is ever removed
// or replaced. A line cut short by a
// crash is left where it is: the next event starts on a fresh line, and the
// reader skips it (one cut just before its newline is a whole event once that
// newline is written: the next event is numbered and chained after it). A line that could not be written whole (a full
// disk) is taken back. A failed write is reported once and never stops the work.
//
// Every line begins with its sequence number, "seq": 1, 2, 3 ... in the order
// written, never reused, across processes and rotations: the programs that
// append to one folder's log (the window and vornel-cli at once) take turns
// through <folder>/session.lock, and each takes the number after the last line
// written. With the station that wrote it, the number keys the event. Lines of
// a log written before events were numbered count as numbered one after the
// other from 1 (a line without a number takes the one after the line before).
//
// Each line then names the line before it, "prev_sha256": the SHA-256 (64
// lower-case hex digits) of the bytes of the last event line before it in the
// log, across rotations, as written and without its line end ("\n", or "\r\n"
// on Windows); the first event of a log names 64 zeros. So the events form one
// chain per station (files/SessionLogChain.h verifies it): a changed byte, a
// removed or added line or a missing generation breaks it. The line's number
// and digest are taken under the lock, so two writers never fork the chain.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/Json.h"
#include "model/record/SessionEvent.h"

struct SessionLogLimits {
    std::uint64_t rotateBytes = 1024 * 1024;  // a file is rotated before it passes this
    int lockWaitMs = 2000;                    // how long an append waits for another writer
};

// The user's state folder for the tool (UserStateFolder): on Linux
// `$XDG_STATE_HOME/vornel` (an absolute XDG_STATE_HOME only), else
// `$HOME/.local/state/vornel`; "" when the system names none.
std::string DefaultSessionLogFolder();

// Called once, at the first failed write, with what went wrong.
using SessionLogReport = std::function<void(const std::string& message)>;

class SessionLog {
public:
    explicit SessionLog(std::string folder, SessionLogLimits limits = {});

    void SetFailureReport(SessionLogReport report) { m_report = std::move(report); }
    // Appends the event's line, stamped `when` (UTC). False when the line could
    // not be written whole; only the first failure is reported.
    bool Append(const SessionEvent& event, std::time_t when);
    bool Append(const SessionEvent& event) { return Append(event, std::time(nullptr)); }
    // The line the last successful Append wrote (newline included) and its
    // sequence number; "" and 0 before one.
    const std::string& LastLine() const { return m_lastLine; }
    std::int64_t LastSeq() const { return m_lastSeq; }
    // The SHA-256 of that line (as the next line names it); "" before one.
    std::string LastDigest() const;

    const std::string& Folder() const { return m_folder; }
    // The file written to now: <folder>/session.jsonl
    std::string CurrentPath() const;
    // True once a write has failed.
    bool Failed() const { return m_failed; }

private:
    bool Fail(const std::string& message);
    void Rotate();

    std::string m_folder;
    SessionLogLimits m_limits;
    SessionLogReport m_report;
    bool m_failed = false;
    bool m_reported = false;
    std::string m_lastLine;
    std::int64_t m_lastSeq = 0;
};

// The "prev_sha256" of the first event of a log: 64 zeros.
extern const char SESSION_LOG_CHAIN_START[];

// The line for `event` number `seq` at `when`, following the line whose digest
// is `prev` (SessionLogDigest), newline included.
std::string SessionLogLine(const SessionEvent& event, std::time_t when, std::int64_t seq,
                           const std::string& prev = SESSION_LOG_CHAIN_START);

// The SHA-256 of one line of the log as the line after it names it: of its
// bytes without the line end (one is taken off when given).
std::string SessionLogDigest(std::string_view line);

// The lock file of the log in `folder`.
std::string SessionLogLockPath(const std::string& folder);

// "session.jsonl" for 0, "session.N.jsonl" for N.
std::string SessionLogFileName(int generation);

// One line of the log, taken apart.
struct SessionLogEntry {
    std::int64_t seq = 0;  // the line's own, or the one after the line before
    std::string time;
    std::string event;
    std::string port;
    UnitIdentity unit;
    Workstation by;  // empty in lines of a log written before events named them
    // The event's details as "key=value" (lists as "a; b"), in line order.
    std::vector<std::string> details;
    // The whole line as read, for a reader that shows an event its own way.
    JsonValue line;
    std::string text;  // its bytes, without the line end
};

// One line of the log (line end or not) taken apart; false when it is not an
// event (not one complete JSON object with a "time" and an "event"). Its
// sequence number is its own, or 0 when it has none.
bool ParseSessionLogLine(std::string_view line, SessionLogEntry& entry);

// The sequence number of the last event of the log in `folder` (0 when there
// is none yet): from the end of its newest file, or, when that line has no
// number of its own, by counting the whole log. False with `error` when the
// log cannot be read.
bool LastSessionLogSeq(const std::string& folder, std::int64_t* seq, std::string* error);

// The same, with the text of that last event's line (without its line end;
// "" when there is none).
bool LastSessionLogEvent(const std::string& folder, std::int64_t* seq, std::string* text, std::string* error);

// The generations of the log in `folder` that exist, oldest first (the
// highest number first, 0 for session.jsonl last), gaps passed over.
std::vector<int> SessionLogGenerations(const std::string& folder);

enum class SessionLogRead { Ok, Missing, Failed };

// Every whole line of the log in `folder`, oldest first, across its rotated
// files (all of them: a generation missing from the chain is passed over). A line that is not a complete JSON object
// (cut short by a crash) is skipped and counted in `skipped`. A file that cannot be read (not a regular file, too
// large, unreadable) is skipped too, and what went wrong with it is added to `unreadable`: one bad generation never
// hides the others. Missing when there is no log at all; Failed with `error` (the first file's problem) when there are
// files and none of them can be read.
SessionLogRead ReadSessionLog(const std::string& folder, std::vector<SessionLogEntry>& entries, int* skipped,
                              std::string* error, std::vector<std::string>* unreadable = nullptr);

// The events of the log in `folder` numbered after `after`, oldest first, as
// ReadSessionLog gives them; only the newest files that hold them are read
// (the whole log when some of its lines have no number of their own).
SessionLogRead ReadSessionLogAfter(const std::string& folder, std::int64_t after, std::vector<SessionLogEntry>& entries,
                                   int* skipped, std::string* error);

// The sequence number `line` (one line of the log, parsed) gives itself: its
// "seq" member when that is a whole number from 1, else 0.
std::int64_t SessionLogOwnSeq(const JsonValue& line);
