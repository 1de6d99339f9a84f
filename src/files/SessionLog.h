#pragma once
// The session log: what the tool did to units, kept across sessions as JSON
// Lines, one object per event:
//   {"time":"2026-12-15T13:45:02Z","event":"read","port":"COM1",
//    "unit":{"type":"VN-2","firmware":"Vornel 1.0.7","serial":"A1234"},
//    "user":"anna","station":"BENCH-3",...details}
// Each event is appended with one write() of its whole line, so the kernel has
// it at once; a file is never rewritten. When the file would pass its size it is
// renamed to session.1.jsonl (older ones moving up, the oldest beyond the kept
// count replaced) and a new file started: renames only. A line cut short by a
// crash is left where it is: the next event starts on a fresh line, and the
// reader skips it. A line that could not be written whole (a full disk) is
// taken back. A failed write is reported once and never stops the work.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "files/Json.h"
#include "model/SessionEvent.h"

struct SessionLogLimits {
    std::uint64_t rotateBytes = 1024 * 1024;  // a file is rotated before it passes this
    int keepFiles = 5;                        // session.1.jsonl .. session.5.jsonl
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
};

// The line for `event` at `when`, newline included.
std::string SessionLogLine(const SessionEvent& event, std::time_t when);

// "session.jsonl" for 0, "session.N.jsonl" for N.
std::string SessionLogFileName(int generation);

// One line of the log, taken apart.
struct SessionLogEntry {
    std::string time;
    std::string event;
    std::string port;
    UnitIdentity unit;
    Workstation by;  // empty in lines of a log written before events named them
    // The event's details as "key=value" (lists as "a; b"), in line order.
    std::vector<std::string> details;
    // The whole line as read, for a reader that shows an event its own way.
    JsonValue line;
};

enum class SessionLogRead { Ok, Missing, Failed };

// Every whole line of the log in `folder`, oldest first, across its rotated
// files. A line that is not a complete JSON object (cut short by a crash) is
// skipped and counted in `skipped`. A file that cannot be read (not a regular
// file, too large, unreadable) is skipped too, and what went wrong with it is
// added to `unreadable`: one bad generation never hides the others. Missing
// when there is no log at all; Failed with `error` (the first file's problem)
// when there are files and none of them can be read.
SessionLogRead ReadSessionLog(const std::string& folder, std::vector<SessionLogEntry>& entries, int* skipped,
                              std::string* error, std::vector<std::string>* unreadable = nullptr);
