/*
 * Builds the text of the calibration history's answers and prints nothing itself. JobLine gives
 * one job, UnitDueList the due units in the chosen format, DriftText a block per check, each in
 * the order the caller's list has. Every format treats foreign text in its own way: EscapedText
 * for plain lines, CsvField for CSV, JsonQuote for JSON. A value that is not known shows as "-" in
 * plain lines, so it still holds its place.
 */
#include "cli/HistoryLines.h"

#include "files/Json.h"
#include "model/text/EscapedText.h"
#include "model/text/NumberText.h"

namespace {

std::string OrDash(const std::string& text) { return text.empty() ? "-" : EscapedText(text); }

// Three outcomes: no check made is "-", which must not be read as a failed one.
std::string CheckWords(const std::optional<JobCheck>& check) {
    if (!check) return "-";
    return check->passes ? "pass" : "fail";
}

// `daysLeft` is negative once the date has passed, so it is negated for display: -12 prints as
// "(12 d)". DueSoon and InDate read the same here; CSV and JSON tell them apart by the state's
// name.
std::string DueWords(const UnitDue& u) {
    switch (u.state) {
        case DueState::DueNow:
            return "due now";
        case DueState::Overdue:
            return "overdue since " + u.dueDate + " (" + std::to_string(-u.daysLeft) + " d)";
        case DueState::DueSoon:
        case DueState::InDate:
            return "due " + u.dueDate + " (in " + std::to_string(u.daysLeft) + " d)";
    }
    // Reached only by a value that none of the cases above lists.
    return "";
}

// A CSV field, quoted when it holds a separator, a quote or a line end.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // A quote inside the field is doubled: 2" pipe becomes "2"" pipe".
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Zero gets no sign. The sign follows the value, not its four printed decimals, so 0.00001 still
// gets a plus.
std::string Signed(double value) {
    const std::string text = FormatFixed(value, 4);
    return value > 0.0 ? "+" + text : text;
}

std::string ErrorWords(const char* what, const ErrorDrift& d) {
    std::string text = std::string(what) + " ";
    text += d.drift ? Signed(*d.drift) : "-";
    text += " (found " + (d.asFound ? FormatFixed(*d.asFound, 4) : std::string("-"));
    text += ", left " + (d.leftBefore ? FormatFixed(*d.leftBefore, 4) : std::string("-"));
    text += "; tolerance +-" + ShortestText(d.tolerance) + ")";
    // Judges the as-found error, not the drift, and before rounding. The limits themselves are
    // inside: with a tolerance of 0.5, both 0.5 and -0.5 pass, while 0.51 and -0.51 are marked.
    // Without an as-found error there is no mark.
    if (d.asFound && (*d.asFound > d.tolerance || *d.asFound < -d.tolerance)) text += " OUTSIDE";
    return text;
}

}  // namespace

// Matches the exact lower-case words; on false `*format` is left as it was, so a caller's default
// survives.
bool ParseListFormat(const std::string& text, ListFormat* format) {
    if (text == "text")
        *format = ListFormat::Text;
    else if (text == "csv")
        *format = ListFormat::Csv;
    else if (text == "json")
        *format = ListFormat::Json;
    else
        return false;
    return true;
}

std::string JobLine(const CalibrationJob& job) {
    std::string line = OrDash(job.id) + "  " + JobStateName(job.state) + "  " + OrDash(job.opened) + "  SN " +
                       OrDash(job.serial) + "  " + OrDash(job.type) + "  user=" + OrDash(job.user) + "  as found " +
                       CheckWords(job.asFound) + "  writes " + std::to_string(job.writes) + " (" +
                       std::to_string(job.writesVerified) + " verified)  as left " + CheckWords(job.asLeft);
    // The certificate is that of the last record in the list; a job without records ends its line
    // after the as-left verdict.
    if (!job.records.empty())
        line += "  " + OrDash(job.records.back().certificate) + " rev " + std::to_string(job.Revision());
    return line;
}

std::string UnitDueList(const std::vector<UnitDue>& units, ListFormat format) {
    std::string text;
    // The eleven names must stay in the order in which the CSV row below joins its fields. The
    // header is written even when no unit follows.
    if (format == ListFormat::Csv)
        text =
            "serial,type,tag,state,due_date,days_left,interval_days,suggested_interval_days,last_job,last_date,"
            "last_verdict\r\n";
    if (format == ListFormat::Json) text = "[";
    bool first = true;
    for (const UnitDue& u : units) {
        // A unit due now has no day count, so the text stays empty: an empty CSV field and a JSON
        // null instead of a misleading number. The suggested interval below works the same way for
        // zero or less.
        const std::string daysLeft = u.state == DueState::DueNow ? std::string() : std::to_string(u.daysLeft);
        const std::string suggested = u.suggestedIntervalDays > 0 ? std::to_string(u.suggestedIntervalDays) : "";
        switch (format) {
            case ListFormat::Text:
                text += "SN " + OrDash(u.serial) + "  " + OrDash(u.type) + "  tag=" + OrDash(u.tag) + "  " +
                        DueWords(u) + "  interval " + std::to_string(u.intervalDays) + " d  last " +
                        OrDash(u.lastDate) + " " + OrDash(u.lastVerdict) + " (job " + OrDash(u.lastJob) + ")";
                if (!suggested.empty()) text += "  as found failed: interval of " + suggested + " d suggested";
                text += "\n";
                break;
            case ListFormat::Csv:
                // Only serial, type, tag and last job are quoted when needed; the state, dates and
                // verdict are joined as they are and so must hold no comma, quote or line end.
                text += CsvField(u.serial) + "," + CsvField(u.type) + "," + CsvField(u.tag) + "," +
                        DueStateName(u.state) + "," + u.dueDate + "," + daysLeft + "," +
                        std::to_string(u.intervalDays) + "," + suggested + "," + CsvField(u.lastJob) + "," +
                        u.lastDate + "," + u.lastVerdict + "\r\n";
                break;
            case ListFormat::Json:
                // The separator goes before each object, so none trails after the last one. Empty
                // dates, last job and verdict become null, while serial, type and tag are always
                // quoted strings.
                text += std::string(first ? "\n" : ",\n") + "  {\"serial\":" + JsonQuote(u.serial) +
                        ",\"type\":" + JsonQuote(u.type) + ",\"tag\":" + JsonQuote(u.tag) +
                        ",\"state\":" + JsonQuote(DueStateName(u.state)) +
                        ",\"due_date\":" + (u.dueDate.empty() ? "null" : JsonQuote(u.dueDate)) +
                        ",\"days_left\":" + (daysLeft.empty() ? "null" : daysLeft) +
                        ",\"interval_days\":" + std::to_string(u.intervalDays) +
                        ",\"suggested_interval_days\":" + (suggested.empty() ? "null" : suggested) +
                        ",\"last_job\":" + (u.lastJob.empty() ? "null" : JsonQuote(u.lastJob)) +
                        ",\"last_date\":" + (u.lastDate.empty() ? "null" : JsonQuote(u.lastDate)) +
                        ",\"last_verdict\":" + (u.lastVerdict.empty() ? "null" : JsonQuote(u.lastVerdict)) + "}";
                break;
        }
        first = false;
    }
    // No units gives "[]" on one line; otherwise the closing bracket stands on a line of its own.
    if (format == ListFormat::Json) text += units.empty() ? "]\n" : "\n]\n";
    return text;
}

std::string DriftText(const std::string& serial, const std::vector<DriftStep>& steps) {
    std::string text = "drift of SN " + OrDash(serial) +
                       ": as-found error less the as-left error of the job before, in % of span\n";
    for (const DriftStep& step : steps) {
        text += "job " + OrDash(step.job) + " (" + OrDash(step.date) + ")";
        // An empty previous job marks the unit's first check; its points are still listed below.
        text += step.previousJob.empty()
                    ? ": the unit's first check, nothing to drift from\n"
                    : " since job " + OrDash(step.previousJob) + " (" + OrDash(step.previousDate) + ")\n";
        for (const PointDrift& p : step.points)
            text += "  point " + ShortestText(p.target) + "  " + ErrorWords("reading", p.reading) + "  " +
                    ErrorWords("current", p.current) + "\n";
    }
    return text;
}
