#include "files/SessionLogChain.h"

#include <utility>

#include "files/LogFile.h"
#include "files/SessionLog.h"

namespace {

// As the log's reader: a file larger than this is not ours to read whole.
constexpr std::uint64_t MAX_LOG_FILE_BYTES = 64 * 1024 * 1024;

// One event line as the chain sees it.
struct ChainLine {
    SessionLogPlace place;
    bool chained = false;  // it names the digest of the line before it
    std::string prev;
    std::string digest;  // its own
    // The last line since the event before that is not a whole event (line 0: none).
    SessionLogPlace notEventBefore;
};

// The event lines of one file of the log, added to `lines`; the others to `notEvents`.
void TakeFile(const std::string& name, const std::string& bytes, std::vector<ChainLine>& lines,
              std::vector<SessionLogPlace>& notEvents, SessionLogPlace& notEventBefore) {
    std::size_t start = 0;
    int number = 0;
    while (start < bytes.size()) {
        ++number;
        const std::size_t end = bytes.find('\n', start);
        // Bytes after the last newline are a line still being written, or cut short.
        const bool whole = end != std::string::npos;
        const std::string_view line(bytes.data() + start, (whole ? end : bytes.size()) - start);
        start = whole ? end + 1 : bytes.size();
        // The writer writes no empty line either: one is noted, like any line that is no event.
        SessionLogEntry entry;
        if (!whole || !ParseSessionLogLine(line, entry)) {
            notEvents.push_back({name, number, 0});
            notEventBefore = notEvents.back();
            continue;
        }
        ChainLine chain;
        chain.place = {name, number, entry.seq};
        const JsonValue* prev = entry.line.Member("prev_sha256");
        chain.chained = prev != nullptr;
        if (prev != nullptr) chain.prev = prev->type == JsonType::String ? prev->text : "(not a text)";
        chain.digest = SessionLogDigest(entry.text);
        chain.notEventBefore = std::exchange(notEventBefore, SessionLogPlace{});
        lines.push_back(std::move(chain));
    }
}

std::string Where(const SessionLogPlace& place) { return place.file + " line " + std::to_string(place.line); }

std::string Events(std::int64_t from, std::int64_t to) {
    return from == to ? "event " + std::to_string(from)
                      : "events " + std::to_string(from) + " to " + std::to_string(to);
}

// What breaks the chain at `lines[i]`, which does not follow `lines[i - 1]`
// (none for the first line of the log): `expected` is the digest it should
// name, `expectedSeq` the number it should carry.
void Judge(const std::vector<ChainLine>& lines, std::size_t i, const std::string& expected, std::int64_t expectedSeq,
           SessionLogVerdict& verdict) {
    const ChainLine& line = lines[i];
    const ChainLine* before = i > 0 ? &lines[i - 1] : nullptr;
    const bool follows = line.chained && line.prev == expected;
    const auto set = [&](SessionLogBreak fault, const SessionLogPlace& at, std::string why) {
        verdict.fault = fault;
        verdict.at = at;
        verdict.why = std::move(why);
    };
    if (!line.chained)
        return set(SessionLogBreak::Added, line.place,
                   "added: an event without the digest of the event before it (written by hand, or by a program "
                   "that does not keep the chain)");
    if (!follows && line.notEventBefore.line > 0)
        return set(SessionLogBreak::Changed, line.notEventBefore,
                   "changed: not an event, and " + Where(line.place) + " does not follow the event before it");
    if (before == nullptr) {
        if (!follows)
            return set(SessionLogBreak::MissingStart, line.place,
                       "the oldest event does not start the chain: the lines or generations of the log before it "
                       "are missing");
        return set(SessionLogBreak::Changed, line.place,
                   "changed: numbered " + std::to_string(line.place.seq) + ", where a log starts at 1");
    }
    if (i + 1 < lines.size() && lines[i + 1].chained && lines[i + 1].prev == expected &&
        lines[i + 1].place.seq == expectedSeq)
        return set(SessionLogBreak::Added, line.place, "added: the line after it follows the event before it");
    if (follows)
        return set(SessionLogBreak::Changed, line.place,
                   "changed: numbered " + std::to_string(line.place.seq) + " where " + std::to_string(expectedSeq) +
                       " follows");
    const bool newFile = before->place.file != line.place.file;
    // The line that should come here stands later: what lies between came too early.
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
        if (!lines[j].chained || lines[j].prev != expected) continue;
        return set(SessionLogBreak::OutOfOrder, line.place,
                   "out of order: event " + std::to_string(expectedSeq) + ", which follows event " +
                       std::to_string(before->place.seq) + ", stands later, at " + Where(lines[j].place) +
                       (newFile ? ": a generation out of order" : ": lines moved"));
    }
    if (line.place.seq == expectedSeq)
        return set(SessionLogBreak::Changed, before->place,
                   "changed after it was written: " + Where(line.place) +
                       " names another digest for it (or that digest was changed)");
    if (line.place.seq > expectedSeq)
        return set(SessionLogBreak::Removed, line.place,
                   Events(expectedSeq, line.place.seq - 1) + " missing before it" +
                       (newFile ? ", after the end of " + before->place.file +
                                      ": a generation of the log (or its lines) removed"
                                : ": lines removed"));
    set(SessionLogBreak::OutOfOrder, line.place,
        "out of order: numbered " + std::to_string(line.place.seq) + " after event " +
            std::to_string(before->place.seq) +
            (newFile ? " at the end of " + before->place.file + ": a generation out of order"
                     : ": a line added or moved"));
}

}  // namespace

SessionLogCheck VerifySessionLog(const std::string& folder, SessionLogVerdict& verdict, std::string* error) {
    verdict = {};
    std::vector<ChainLine> lines;
    SessionLogPlace notEventBefore;
    bool any = false;
    for (const int g : SessionLogGenerations(folder)) {
        const std::string name = SessionLogFileName(g);
        std::string bytes;
        std::string readError;
        const LogReadResult got = ReadLogFile(folder + "/" + name, MAX_LOG_FILE_BYTES, bytes, &readError);
        if (got == LogReadResult::Missing) continue;
        if (got == LogReadResult::Failed) {
            if (error != nullptr) *error = readError + " (the chain cannot be followed past " + name + ")";
            return SessionLogCheck::Failed;
        }
        any = true;
        TakeFile(name, bytes, lines, verdict.notEvents, notEventBefore);
    }
    if (!any) return SessionLogCheck::Missing;

    // Lines written before the chain existed count as numbered as the log's reader numbers them.
    std::int64_t lastSeq = 0;
    std::size_t i = 0;
    for (; i < lines.size() && !lines[i].chained; ++i) {
        if (lines[i].place.seq == 0) lines[i].place.seq = lastSeq + 1;
        lastSeq = lines[i].place.seq;
    }
    verdict.unchained = static_cast<int>(i);
    if (i > 0) {
        verdict.head = lines[i - 1].place;
        verdict.headDigest = lines[i - 1].digest;
    }
    if (i == lines.size()) return SessionLogCheck::Ok;
    verdict.chained = true;
    verdict.start = lines[i].place;
    for (; i < lines.size(); ++i) {
        const std::string expected = i > 0 ? lines[i - 1].digest : SESSION_LOG_CHAIN_START;
        const std::int64_t expectedSeq = i > 0 ? lines[i - 1].place.seq + 1 : 1;
        if (!lines[i].chained || lines[i].prev != expected || lines[i].place.seq != expectedSeq) {
            Judge(lines, i, expected, expectedSeq, verdict);
            // A line found changed by the one after it was never verified itself.
            const bool before = i > 0 && verdict.at.file == lines[i - 1].place.file &&
                                verdict.at.line == lines[i - 1].place.line;
            if (before && verdict.verified > 0) {
                --verdict.verified;
                verdict.head = i > 1 ? lines[i - 2].place : SessionLogPlace{};
                verdict.headDigest = i > 1 ? lines[i - 2].digest : std::string();
            }
            break;
        }
        ++verdict.verified;
        verdict.head = lines[i].place;
        verdict.headDigest = lines[i].digest;
    }
    return SessionLogCheck::Ok;
}

bool LastUnitEventDigest(const std::string& folder, const std::string& serial, std::string* digest, std::int64_t* seq,
                         std::string* error) {
    digest->clear();
    *seq = 0;
    std::vector<SessionLogEntry> entries;
    if (ReadSessionLog(folder, entries, nullptr, error) == SessionLogRead::Failed) return false;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->unit.serial != serial) continue;
        *digest = SessionLogDigest(entry->text);
        *seq = entry->seq;
        break;
    }
    return true;
}
