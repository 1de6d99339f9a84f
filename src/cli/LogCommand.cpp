/*
 * Shows the session log as one line per event, or reports whether its chain of events holds.
 * RunLogCommand reads the entries, keeps those of the wanted unit and passes each to
 * FormatLogEntry, which has CheckText and PointText sum up a check's nested JSON. RunLogVerify
 * leaves the checking to VerifySessionLog and puts its verdict into words. For both, a missing
 * folder or log is not an error: it is said on standard error and the status is 0.
 */
#include "cli/LogCommand.h"

#include "cli/CliExit.h"
#include "cli/SystemWords.h"
#include "files/SessionLogChain.h"
#include "model/text/EscapedText.h"

namespace {

// Does not escape, because FormatLogEntry escapes the finished line; doing it here as well would
// put the text through EscapedText twice.
std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

bool IsStoppedCheck(const SessionLogEntry& entry) { return entry.event == "check-stopped"; }

bool IsCheckEvent(const SessionLogEntry& entry) {
    return entry.event == "check-as-found" || entry.event == "check-as-left" || IsStoppedCheck(entry);
}

// A member's text as logged (a number's literal), "?" when missing.
std::string Literal(const JsonValue& object, const char* key) {
    const JsonValue* value = object.Member(key);
    return value == nullptr || value->type == JsonType::Null ? "?" : value->text;
}

bool IsTrue(const JsonValue& object, const char* key) {
    const JsonValue* value = object.Member(key);
    // Only the JSON boolean counts. A missing member, a null or the string "true" gives false, so
    // a point without a "pass" member is never shown as passed.
    return value != nullptr && value->type == JsonType::Bool && value->text == "true";
}

// An error with its sign: "+0.8 %", "-0.625 %".
std::string Signed(const std::string& literal) {
    // Works on the logged text, without converting it to a number: "0" becomes "+0 %", and a
    // missing value stays "? %" without a sign.
    return (literal.empty() || literal[0] == '-' || literal == "?" ? "" : "+") + literal + " %";
}

// "50 % (reference 50.2) FAIL reading +0.8 %" or "25 % pass": the target in
// the plan's scale, the reference named where it is not the target in gauge
// units. (Logs from before `target_gauge` give the target in gauge units.)
std::string PointText(const JsonValue& point, bool percent) {
    const bool gaugeKept = point.Member("target_gauge") != nullptr;
    // The reference is compared with this as text, so "50" and "50.0" count as different and the
    // reference is then named. With target 50, target_gauge 8 and reference 8.1 on a percent scale
    // the result starts "50 % (reference 8.1)".
    const std::string gauge = Literal(point, gaugeKept ? "target_gauge" : "target");
    std::string text = Literal(point, "target") + (percent && gaugeKept ? " %" : "");
    if (Literal(point, "reference") != gauge) text += " (reference " + Literal(point, "reference") + ")";
    // Must come before the pass test: a point with a note has no verdict and would otherwise be
    // printed as FAIL.
    if (point.Member("note") != nullptr) return text + " no verdict: " + point.MemberText("note");
    if (IsTrue(point, "pass")) return text + " pass";
    text += " FAIL";
    // Either part or both may be named. A part whose flag is missing is named too, since IsTrue
    // gives false for it.
    if (!IsTrue(point, "reading_pass")) text += " reading " + Signed(Literal(point, "reading_error"));
    if (!IsTrue(point, "current_pass")) text += " current " + Signed(Literal(point, "current_error"));
    return text;
}

// A check's verdict (a stopped one: its stage, why and how many points were
// taken), its points' pass or fail and its conditions, in place of the nested details.
std::string CheckText(const JsonValue& line, bool stopped) {
    // A stopped check has no verdict to show, so its stage, reason and progress stand there
    // instead, such as "taken=3/5".
    std::string text = stopped ? "  stage=" + OrDash(line.MemberText("stage")) +
                                     "  reason=" + OrDash(line.MemberText("reason")) +
                                     "  taken=" + Literal(line, "points_taken") + "/" + Literal(line, "points_planned")
                               : "  verdict=" + OrDash(line.MemberText("verdict"));
    const JsonValue* conditions = line.Member("conditions");
    // Worked out before the points, which need it for their percent sign; the conditions
    // themselves are printed after them. The type is tested before MemberText is asked.
    const bool percent = conditions != nullptr && conditions->type == JsonType::Object &&
                         conditions->MemberText("scale") == "% of span";
    const JsonValue* points = line.Member("points");
    if (points != nullptr && points->type == JsonType::Array) {
        int passed = 0;
        std::string list;
        for (const JsonValue& point : points->items) {
            if (point.type != JsonType::Object) continue;
            if (IsTrue(point, "pass")) ++passed;
            list += (list.empty() ? "" : "; ") + PointText(point, percent);
        }
        // The total is the size of the array, so points without a verdict count in it: four passes
        // and one noted point give "passed=4/5".
        text += "  passed=" + std::to_string(passed) + "/" + std::to_string(points->items.size()) + "  points=" + list;
    }
    if (conditions != nullptr && conditions->type == JsonType::Object) {
        const JsonValue& c = *conditions;
        // Missing figures show as "?", but a missing `meter` reads "no" and a missing `falling`
        // adds nothing, because both go through IsTrue.
        text += "  tolerance=reading " + Literal(c, "reading_tolerance") + " %, current " +
                Literal(c, "current_tolerance") + " %  settle=" + Literal(c, "settle_band") + " % for " +
                Literal(c, "settle_s") + " s  meter=" + (IsTrue(c, "meter") ? "yes" : "no") +
                "  scale=" + c.MemberText("scale") + (IsTrue(c, "falling") ? ", rising and falling" : "");
    }
    return text;
}

}  // namespace

std::string FormatLogEntry(const SessionLogEntry& entry) {
    std::string line = entry.time + "  " + entry.event + "  " + OrDash(entry.port) + "  " +
                       OrDash(entry.unit.firmware) + "  SN " + OrDash(entry.unit.serial);
    // Lines logged before events named them have neither.
    if (!entry.by.user.empty() || !entry.by.station.empty())
        line += "  user=" + OrDash(entry.by.user) + "  station=" + OrDash(entry.by.station);
    const bool check = IsCheckEvent(entry);
    if (check) line += CheckText(entry.line, IsStoppedCheck(entry));
    // Each detail is a "key=value" text. The keys below include the "=" and are matched only at
    // the start, so "points=" does not cover "points_taken=", which needs its own entry.
    for (const std::string& detail : entry.details) {
        bool shownAbove = false;
        for (const char* key :
             {"verdict=", "points=", "conditions=", "stage=", "reason=", "points_taken=", "points_planned="})
            shownAbove = shownAbove || detail.rfind(key, 0) == 0;
        // What a record was made from runs to pages: that it is kept is enough here.
        if (entry.event == "record-issued" && detail.rfind("record=", 0) == 0) {
            line += "  record=kept (vornel-cli record --job)";
            continue;
        }
        // The keys are hidden only for check events, where CheckText has shown them; a "reason="
        // detail of any other event is still printed.
        if (!(check && shownAbove)) line += "  " + detail;
    }
    // The unit's texts, paths and port names as logged: one event, one line.
    return EscapedText(line);
}

int RunLogVerify(const std::string& folder, CliConsole console) {
    if (folder.empty()) {
        // Status 0, unlike the history commands, which return EXIT_FILE when there is no state
        // folder.
        console.err << "vornel-cli: log: no session log folder (" << NoStateFolderWords() << ")\n";
        return EXIT_OK;
    }
    SessionLogVerdict verdict;
    std::string error;
    // Ok means only that the log could be examined. Whether the chain holds is in `verdict.fault`,
    // looked at further down.
    switch (VerifySessionLog(folder, verdict, &error)) {
        case SessionLogCheck::Missing:
            console.err << "vornel-cli: log: no session log in " << folder << "\n";
            return EXIT_OK;
        case SessionLogCheck::Failed:
            console.err << "vornel-cli: cannot verify the session log: " << error << "\n";
            return EXIT_FILE;
        case SessionLogCheck::Ok:
            break;
    }
    const auto where = [&](const SessionLogPlace& place) {
        return EscapedText(folder + "/" + place.file) + ":" + std::to_string(place.line);
    };
    // These lines are noted whatever the verdict; they do not set the exit status by themselves.
    for (const SessionLogPlace& place : verdict.notEvents)
        console.err << "vornel-cli: note: " << where(place)
                    << ": not a whole event (cut short by a crash, empty, or changed), passed over\n";
    // Has to return before the code below, which reads the chain's start and head.
    if (!verdict.chained) {
        console.out << "the session log has no chain: its " << verdict.unchained
                    << " event(s) were written before events named the one before them; nothing to verify\n"
                    << std::flush;
        return EXIT_OK;
    }
    // Goes to standard output with the result, because it limits what that result covers.
    if (verdict.unchained > 0)
        console.out << "the chain starts at " << where(verdict.start) << " (event " << verdict.start.seq << "); the "
                    << verdict.unchained << " event(s) before it were written before the chain and are not verified\n";
    // A break is this command's answer, so it goes to standard output, and its own status lets a
    // script tell a broken chain from a log that could not be read (EXIT_FILE).
    if (verdict.fault != SessionLogBreak::None) {
        console.out << where(verdict.at) << ": " << verdict.why << "\n"
                    << verdict.verified << " event(s) follow each other before it";
        // With nothing verified before the break there is no last good event to name, and the
        // sentence ends after "0 event(s) follow each other before it".
        if (verdict.verified > 0)
            console.out << ", the last event " << verdict.head.seq << " at " << where(verdict.head) << ", SHA-256 "
                        << verdict.headDigest;
        console.out << "\n" << std::flush;
        return EXIT_LOG_BROKEN;
    }
    // The last event's number and digest let a reader compare this run with another one.
    console.out << "the session log verifies: " << verdict.verified << " event(s), " << verdict.start.seq << " to "
                << verdict.head.seq << ", each following the one before it\n"
                << "last event " << verdict.head.seq << " at " << where(verdict.head) << ", SHA-256 "
                << verdict.headDigest << "\n"
                << std::flush;
    return EXIT_OK;
}

int RunLogCommand(const std::string& folder, bool serialGiven, const std::string& serial, CliConsole console) {
    if (folder.empty()) {
        console.err << "vornel-cli: log: no session log folder (" << NoStateFolderWords() << ")\n";
        return EXIT_OK;
    }
    std::vector<SessionLogEntry> entries;
    int skipped = 0;
    std::string error;
    std::vector<std::string> unreadable;
    // Ok can still come with skipped lines and unreadable files; both are noted after the events
    // and leave the status at 0.
    switch (ReadSessionLog(folder, entries, &skipped, &error, &unreadable)) {
        case SessionLogRead::Missing:
            console.err << "vornel-cli: log: no session log in " << folder << "\n";
            return EXIT_OK;
        case SessionLogRead::Failed:
            console.err << "vornel-cli: cannot read the session log: " << error << "\n";
            return EXIT_FILE;
        case SessionLogRead::Ok:
            break;
    }
    int shown = 0;
    for (const SessionLogEntry& entry : entries) {
        // An exact match, applied only when a serial was given; an empty one given selects the
        // events that name no serial.
        if (serialGiven && entry.unit.serial != serial) continue;
        console.out << FormatLogEntry(entry) << "\n";
        ++shown;
    }
    // Flushed so that the notes on standard error follow the events when both streams share a
    // terminal.
    console.out << std::flush;
    // The generations that could be read are shown; each one that could not is named.
    for (const std::string& problem : unreadable)
        console.err << "vornel-cli: note: a file of the session log cannot be read and was skipped: " << problem
                    << "\n";
    if (skipped > 0)
        console.err << "vornel-cli: note: " << skipped
                    << " line(s) of the session log are not whole events (cut short) and were skipped\n";
    // Counts the events printed, not those read, so the note also appears when the log holds
    // events of other units only.
    if (shown == 0)
        console.err << "vornel-cli: log: no events" << (serialGiven ? " of the unit " + serial : std::string())
                    << " in " << folder << "\n";
    return EXIT_OK;
}
