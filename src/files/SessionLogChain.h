#pragma once
// The session log's chain checked from its oldest line to its newest: each
// event names the digest of the event before it ("prev_sha256", see
// files/SessionLog.h) and the number after it, so the first line that does not
// follow shows where the log was changed, cut or added to. Anyone holding the
// lines can check the same (a server given a station's events): the digest is
// SHA-256 of the line's own bytes without its line end.

#include <cstdint>
#include <string>
#include <vector>

// One line of the log: its file (session.jsonl, session.N.jsonl), its line
// number in that file (from 1) and its event's sequence number (0: none).
struct SessionLogPlace {
    std::string file;
    int line = 0;
    std::int64_t seq = 0;
};

enum class SessionLogBreak {
    None,
    Changed,      // a line's bytes are not those the line after it names
    Removed,      // events missing before the line (lines or a whole generation)
    Added,        // a line that does not belong between its neighbours
    OutOfOrder,   // numbered before the line it follows (a generation out of order)
    MissingStart  // the oldest line does not start the chain: what came before it is gone
};

struct SessionLogVerdict {
    bool chained = false;       // some line carries a digest
    SessionLogPlace start;      // the first line that does
    int unchained = 0;          // event lines before it (written before the chain existed)
    std::int64_t verified = 0;  // events checked, from the start to the break or the end
    SessionLogPlace head;       // the last event checked
    std::string headDigest;     // its SHA-256 (what a record of it prints)
    SessionLogBreak fault = SessionLogBreak::None;
    SessionLogPlace at;                      // the first line that does not follow
    std::string why;                         // what is wrong there, in words
    std::vector<SessionLogPlace> notEvents;  // lines that are no whole event (cut short by a crash, empty)
};

enum class SessionLogCheck { Ok, Missing, Failed };

// Checks the chain of the log in `folder`. Missing when there is no log;
// Failed with `error` when one of its files cannot be read (the chain cannot be
// followed past it).
SessionLogCheck VerifySessionLog(const std::string& folder, SessionLogVerdict& verdict, std::string* error);

// The SHA-256 of the last event of the unit `serial` in the log in `folder`,
// and its sequence number; "" and 0 when the log holds none. False with
// `error` when the log cannot be read.
bool LastUnitEventDigest(const std::string& folder, const std::string& serial, std::string* digest, std::int64_t* seq,
                         std::string* error);
