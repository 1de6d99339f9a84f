/*
 * Turns a calibration procedure into JSON text and back, and finds the file a procedure is kept in
 * by its name or path. When loading, ReadInputFile gives the bytes, ParseJson a tree, and
 * ProcedureReader checks that tree member by member into a local Procedure, which reaches the
 * caller only when all of it holds. A refusal travels back as a result code and one sentence, to
 * which LoadProcedure adds the path. Saving goes straight from the struct to text without those
 * checks, so a new member has to be added to the writer and the reader alike.
 */
#include "files/ProcedureFile.h"

#include "files/CheckFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "files/FileAccessError.h"
#include "files/Json.h"
#include "files/LineEnd.h"
#include "files/UserFolders.h"
#include "model/text/NumberText.h"

namespace fs = std::filesystem;

namespace {

// Readings and gauge-unit targets are the unit's tenths (int16) in units.
constexpr double READING_LIMIT = 3276.8;
// Tolerances, the settle band and the window are percentages of a span.
constexpr double PERCENT_LIMIT = 100.0;
// An hour is far past any settle rule or point.
constexpr double MS_LIMIT = 3600.0 * 1000.0;
// A trim band wider than a milliamp trims nothing.
constexpr double TRIM_BAND_LIMIT_MA = 1.0;
// Ten years between calibrations is past any quality system's interval.
constexpr double INTERVAL_LIMIT_DAYS = 3660.0;
// The unit's type is ten bytes; a tag pattern is a short line.
constexpr std::size_t PATTERN_LIMIT = 100;
// A procedure names a few kinds of standard, not dozens.
constexpr std::size_t REFERENCES_LIMIT = 20;
// In bytes, for each entry of "references"; text with multi-byte characters reaches it sooner.
constexpr std::size_t KIND_LIMIT = 100;

constexpr char PROCEDURES_SUBFOLDER[] = "procedures";

// ReadPlan accepts exactly these words, so they must stay the ones CheckPlanJson writes under
// "scale", or a saved procedure would not load again.
const char* ScaleName(PointScale scale) { return scale == PointScale::PercentOfSpan ? "% of span" : "gauge units"; }

struct WhenName {
    AdjustWhen when;
    const char* name;
};
// Read in both directions, by When from word to value and by WhenText from value to word, so that
// a saved word is one the reader takes. A new value also needs its word in the message at the end
// of When, which spells the choices out.
constexpr WhenName WHEN_NAMES[] = {
    {AdjustWhen::Never, "never"},
    {AdjustWhen::WhenAsFoundFails, "when-as-found-fails"},
    {AdjustWhen::Always, "always"},
};

const char* WhenText(AdjustWhen when) {
    for (const WhenName& w : WHEN_NAMES)
        if (w.when == when) return w.name;
    // Reached only by a value that has no row in the table; it is written as the choice that
    // adjusts nothing.
    return "never";
}

// Takes a parsed procedure apart, stopping at the first thing wrong with it.
class ProcedureReader {
public:
    bool Read(const JsonValue& root, Procedure& out);
    const std::string& Why() const { return m_why; }
    bool Newer() const { return m_newer; }

private:
    // Keeps the first reason only, with the section in front, and returns false so that a check
    // can end with "return Fail(...)". A caller further up may fail again without overwriting the
    // more exact message.
    bool Fail(std::string why) {
        if (m_why.empty()) m_why = m_where + std::move(why);
        return false;
    }
    const JsonValue* Need(const JsonValue& object, const char* key, JsonType type, const char* what);
    bool Text(const JsonValue& object, const char* key, std::size_t limit, std::string& out);
    bool Bool(const JsonValue& object, const char* key, bool& out);
    bool Number(const JsonValue& value, const std::string& name, double limit, double& out);
    bool Decimal(const JsonValue& object, const char* key, double limit, double& out);
    bool Whole(const JsonValue& object, const char* key, double min, double max, int& out);
    bool When(const JsonValue& object, const char* key, AdjustWhen& out);
    bool ReadPlan(const JsonValue& plan, CheckPlan& out);
    bool ReadAdjust(const JsonValue& adjust, Procedure& out);
    bool ReadReferences(const JsonValue& references, std::vector<std::string>& out);

    std::string m_why;
    std::string m_where;  // "plan: " while the plan is read
    // Set only for a version above PROCEDURE_FILE_VERSION; ProcedureFromText tells NewerFormat
    // from NotAProcedure by it.
    bool m_newer = false;
};

// Gives the member, or null with the reason already recorded, so callers just return false on
// null. `what` completes the sentence "... is not", as in "a list".
const JsonValue* ProcedureReader::Need(const JsonValue& object, const char* key, JsonType type, const char* what) {
    const JsonValue* value = object.Member(key);
    if (value == nullptr) {
        Fail("\"" + std::string(key) + "\" is missing");
        return nullptr;
    }
    if (value->type != type) {
        Fail("\"" + std::string(key) + "\" is not " + what);
        return nullptr;
    }
    return value;
}

bool ProcedureReader::Text(const JsonValue& object, const char* key, std::size_t limit, std::string& out) {
    const JsonValue* value = Need(object, key, JsonType::String, "a text");
    if (value == nullptr) return false;
    if (value->text.size() > limit)
        return Fail("\"" + std::string(key) + "\" is longer than " + std::to_string(limit) + " bytes");
    out = value->text;
    return true;
}

bool ProcedureReader::Bool(const JsonValue& object, const char* key, bool& out) {
    const JsonValue* value = Need(object, key, JsonType::Bool, "true or false");
    if (value == nullptr) return false;
    // The parser keeps the literal's own spelling in `text`, and Need has settled that it is a
    // boolean, so anything but "true" here is false.
    out = value->text == "true";
    return true;
}

// Works on the number's source text, and `limit` bounds it on both sides: with a limit of 100,
// both -100 and 100 pass and 100.5 is refused. Callers that need a lower bound other than -limit
// check it themselves. `out` is written only on success.
bool ProcedureReader::Number(const JsonValue& value, const std::string& name, double limit, double& out) {
    if (value.type != JsonType::Number) return Fail(name + " is not a number");
    double number = 0.0;
    const char* first = value.text.data();
    const char* last = first + value.text.size();
    const auto got = std::from_chars(first, last, number);
    // The whole text must be used up and the value must fit: 1e999 comes back as out of range. The
    // finite test matters because a NaN would slip through the comparison with the limit below.
    if (got.ec != std::errc() || got.ptr != last || !std::isfinite(number))
        return Fail(name + " (" + value.text + ") is not a number a double holds");
    if (std::fabs(number) > limit)
        return Fail(name + " (" + value.text + ") is outside -" + ShortestText(limit) + " to " + ShortestText(limit));
    out = number;
    return true;
}

// Looks the member up without Need because Number makes the type check itself, under the quoted
// key; list items go to Number directly with a name such as "test point 3".
bool ProcedureReader::Decimal(const JsonValue& object, const char* key, double limit, double& out) {
    const std::string name = "\"" + std::string(key) + "\"";
    const JsonValue* value = object.Member(key);
    if (value == nullptr) return Fail(name + " is missing");
    return Number(*value, name, limit, out);
}

bool ProcedureReader::Whole(const JsonValue& object, const char* key, double min, double max, int& out) {
    double value = 0.0;
    // `max` serves as the limit on both sides here, so a value above it gets the range message of
    // Number, while zero, small negatives and fractions are left to the next check.
    if (!Decimal(object, key, max, value)) return false;
    if (value < min || value != std::floor(value))
        return Fail("\"" + std::string(key) + "\" is not a whole number from " + ShortestText(min) + " to " +
                    ShortestText(max));
    // The cast cannot overflow, since `max` is at most 3,600,000 in the calls here. The value
    // counts, not its spelling, so 1e3 is taken as 1000.
    out = static_cast<int>(value);
    return true;
}

bool ProcedureReader::When(const JsonValue& object, const char* key, AdjustWhen& out) {
    std::string text;
    if (!Text(object, key, PATTERN_LIMIT, text)) return false;
    for (const WhenName& w : WHEN_NAMES)
        if (text == w.name) {
            out = w.when;
            return true;
        }
    return Fail("\"" + std::string(key) + "\" is \"" + text +
                "\", not \"never\", \"when-as-found-fails\" or \"always\"");
}

// Fills `out` in the order the checks depend on, then hands the whole plan to ValidatePlanAlone
// for the rules that tie its values together. Each message from here starts with "plan: "; the
// prefix is cleared only on success, as a failure ends the reading anyway.
bool ProcedureReader::ReadPlan(const JsonValue& plan, CheckPlan& out) {
    m_where = "plan: ";
    std::string scale;
    if (!Text(plan, "scale", PATTERN_LIMIT, scale)) return false;
    if (scale == ScaleName(PointScale::PercentOfSpan)) {
        out.scale = PointScale::PercentOfSpan;
    } else if (scale == ScaleName(PointScale::GaugeUnits)) {
        out.scale = PointScale::GaugeUnits;
    } else {
        return Fail("\"scale\" is \"" + scale + "\", not \"% of span\" or \"gauge units\"");
    }
    const JsonValue* points = Need(plan, "points", JsonType::Array, "a list");
    if (points == nullptr) return false;
    // Checked before the loop, so that an overlong list is refused by its count and not by some
    // point in it.
    if (points->items.size() > static_cast<std::size_t>(CHECK_MAX_POINTS))
        return Fail("it has " + std::to_string(points->items.size()) + " test points; a check takes at most " +
                    std::to_string(CHECK_MAX_POINTS));
    // The scale has to be known by now, as it sets the range: a point of 150 is accepted in gauge
    // units and refused as a percentage of span.
    const double pointLimit = out.scale == PointScale::PercentOfSpan ? PERCENT_LIMIT : READING_LIMIT;
    // Points a CheckPlan may already hold would otherwise stay in front of those from the file.
    out.points.clear();
    for (std::size_t i = 0; i < points->items.size(); ++i) {
        double value = 0.0;
        if (!Number(points->items[i], "test point " + std::to_string(i + 1), pointLimit, value)) return false;
        out.points.push_back(value);
    }
    if (!Bool(plan, "falling", out.falling) || !Bool(plan, "meter", out.meter)) return false;
    if (!Decimal(plan, "reading_tolerance", PERCENT_LIMIT, out.readingTolerance) ||
        !Decimal(plan, "current_tolerance", PERCENT_LIMIT, out.currentTolerance) ||
        !Decimal(plan, "settle_band", PERCENT_LIMIT, out.settleBand) ||
        !Decimal(plan, "window", PERCENT_LIMIT, out.window))
        return false;
    // A time of 0 is refused here, since both start at 1 ms.
    if (!Whole(plan, "settle_ms", 1.0, MS_LIMIT, out.settleMs) ||
        !Whole(plan, "point_timeout_ms", 1.0, MS_LIMIT, out.pointTimeoutMs))
        return false;
    // The rest as the check itself judges a plan before it has a table.
    const PlanCheck check = ValidatePlanAlone(out);
    if (check.error != PlanError::None) return Fail(check.message);
    m_where.clear();
    return true;
}

bool ProcedureReader::ReadAdjust(const JsonValue& adjust, Procedure& out) {
    m_where = "adjust: ";
    if (!When(adjust, "table", out.table) || !When(adjust, "loop_trim", out.loopTrim) ||
        !When(adjust, "zero", out.zero))
        return false;
    // Any two choices other than "never" clash, even "always" with "when-as-found-fails", because
    // both could then apply in the same calibration.
    if (out.table != AdjustWhen::Never && out.zero != AdjustWhen::Never)
        return Fail(
            "\"table\" and \"zero\" are both adjusted; the table's positions already hold the zero, so adjust "
            "one of them");
    m_where.clear();
    return true;
}

// An empty list is accepted, an empty entry is not. Entries are numbered from 1 in the messages.
bool ProcedureReader::ReadReferences(const JsonValue& references, std::vector<std::string>& out) {
    if (references.items.size() > REFERENCES_LIMIT)
        return Fail("\"references\" names more than " + std::to_string(REFERENCES_LIMIT) + " kinds of standard");
    for (std::size_t i = 0; i < references.items.size(); ++i) {
        const JsonValue& item = references.items[i];
        const std::string name = "reference " + std::to_string(i + 1);
        if (item.type != JsonType::String) return Fail(name + " is not a text");
        if (item.text.empty() || item.text.size() > KIND_LIMIT)
            return Fail(name + " is empty or longer than " + std::to_string(KIND_LIMIT) + " bytes");
        out.push_back(item.text);
    }
    return true;
}

// Identifies the file first, then its version, and only then its content, so a foreign JSON file
// is called that and not blamed for a missing key.
bool ProcedureReader::Read(const JsonValue& root, Procedure& out) {
    if (root.type != JsonType::Object) return Fail("it is not a procedure file (not a JSON object)");
    if (root.MemberText("format") != PROCEDURE_FILE_FORMAT)
        return Fail("it is not a procedure file (no \"format\": \"" + std::string(PROCEDURE_FILE_FORMAT) + "\")");
    double version = 0.0;
    if (!Decimal(root, "version", 1e9, version)) return false;
    if (version != std::floor(version) || version < 1.0) return Fail("\"version\" is not a format this tool knows");
    // Must come before the other members are read: a later format may lack or change them, and
    // would then be reported as a broken procedure instead of a newer one. With format 1 known, 2
    // is newer, while 0 and 1.5 are refused above.
    if (version > PROCEDURE_FILE_VERSION) {
        m_newer = true;
        return Fail("it was written by a later version of the tool (format " + ShortestText(version) +
                    "; this one reads format " + std::to_string(PROCEDURE_FILE_VERSION) + ")");
    }
    // Filled apart from `out`, which is assigned in the last step, so a file that fails halfway
    // leaves the caller's procedure as it was.
    Procedure procedure;
    if (!Text(root, "name", PATTERN_LIMIT, procedure.name)) return false;
    if (!IsProcedureName(procedure.name))
        return Fail(
            "\"name\" is not a procedure name (1 to 64 letters, digits, '-', '_' or '.', not starting with "
            "'.')");
    if (!Text(root, "unit_type", TYPE_LEN, procedure.unitType) ||
        !Text(root, "tag_pattern", PATTERN_LIMIT, procedure.tagPattern))
        return false;
    const JsonValue* plan = Need(root, "plan", JsonType::Object, "an object");
    if (plan == nullptr || !ReadPlan(*plan, procedure.plan)) return false;
    const JsonValue* adjust = Need(root, "adjust", JsonType::Object, "an object");
    if (adjust == nullptr || !ReadAdjust(*adjust, procedure)) return false;
    if (!Decimal(root, "trim_band_ma", TRIM_BAND_LIMIT_MA, procedure.trimBandMa)) return false;
    // Decimal lets negatives down to -1 through, so zero and below are turned away here.
    if (!(procedure.trimBandMa > 0.0)) return Fail("\"trim_band_ma\" is not above 0");
    if (!Whole(root, "interval_days", 1.0, INTERVAL_LIMIT_DAYS, procedure.intervalDays)) return false;
    const JsonValue* references = Need(root, "references", JsonType::Array, "a list");
    if (references == nullptr || !ReadReferences(*references, procedure.references)) return false;
    out = std::move(procedure);
    return true;
}

}  // namespace

// Writes one member to a line, in a fixed order, with "plan" and "adjust" as nested objects. The
// same procedure therefore gives the same bytes on one system.
std::string ProcedureFileText(const Procedure& p) {
    const std::string end = SystemLineEnd();
    std::string references = "[";
    for (std::size_t i = 0; i < p.references.size(); ++i) references += (i ? ", " : "") + JsonQuote(p.references[i]);
    references += "]";
    std::string text = "{" + end;
    const auto line = [&](const char* key, const std::string& json, bool last = false) {
        text += "  " + JsonMemberText(key, json) + (last ? "" : ",") + end;
    };
    line("format", JsonQuote(PROCEDURE_FILE_FORMAT));
    line("version", std::to_string(PROCEDURE_FILE_VERSION));
    line("name", JsonQuote(p.name));
    line("unit_type", JsonQuote(p.unitType));
    line("tag_pattern", JsonQuote(p.tagPattern));
    line("plan", CheckPlanJson(p.plan));
    line("adjust", "{" + JsonMemberText("table", JsonQuote(WhenText(p.table))) + ", " +
                       JsonMemberText("loop_trim", JsonQuote(WhenText(p.loopTrim))) + ", " +
                       JsonMemberText("zero", JsonQuote(WhenText(p.zero))) + "}");
    line("trim_band_ma", JsonNumber(p.trimBandMa));
    line("interval_days", std::to_string(p.intervalDays));
    // The flag leaves out the comma, which JSON does not allow after the last member; a member
    // added later goes above this line or takes the flag over.
    line("references", references, true);
    return text + "}" + end;
}

ProcedureFileResult ProcedureFromText(std::string_view text, Procedure& out, std::string* why) {
    JsonValue root;
    std::size_t stoppedAt = 0;
    std::string fault;
    if (!ParseJson(text, root, &stoppedAt, &fault)) {
        // `why` may be null. The parser's own reason is used when it gives one, "not JSON"
        // otherwise, followed by the place where it stopped.
        if (why != nullptr)
            *why = "it is not a procedure file (" + (fault.empty() ? std::string("not JSON") : fault) + " at " +
                   JsonPlaceText(text, stoppedAt) + ")";
        return ProcedureFileResult::NotAProcedure;
    }
    ProcedureReader reader;
    if (!reader.Read(root, out)) {
        if (why != nullptr) *why = reader.Why();
        return reader.Newer() ? ProcedureFileResult::NewerFormat : ProcedureFileResult::NotAProcedure;
    }
    return ProcedureFileResult::Ok;
}

ProcedureFileResult LoadProcedure(const std::string& path, Procedure& out, std::string* error) {
    std::string bytes;
    // Each way of failing to read becomes CannotOpen, and ReadInputFile is handed `error` to word
    // it; SetError below covers only faults in the content.
    if (ReadInputFile(path, bytes, error, "procedure file") != ReadOutcome::Ok) return ProcedureFileResult::CannotOpen;
    std::string why;
    const ProcedureFileResult result = ProcedureFromText(bytes, out, &why);
    if (result != ProcedureFileResult::Ok) SetError(error, "read the procedure file", path, why);
    return result;
}

// The procedure is written as given; its ranges and name are judged when it is loaded again.
ProcedureFileResult SaveProcedure(const std::string& path, const Procedure& procedure, std::string* error) {
    return WriteOutputFile(path, ProcedureFileText(procedure), OutputUse::FileOnly, error)
               ? ProcedureFileResult::Ok
               : ProcedureFileResult::CannotWrite;
}

std::string UserProceduresFolder() {
    const std::string folder = UserSettingsFolder();
    // Without this, joining to an empty path would give the relative folder "procedures" under the
    // current directory.
    if (folder.empty()) return "";
    return (fs::path(folder) / PROCEDURES_SUBFOLDER).string();
}

// The extension is appended, not replaced, because a name may hold dots: "line.2" becomes
// "line.2.json". The name is not checked here.
std::string ProcedurePath(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / (name + PROCEDURE_FILE_EXTENSION)).string();
}

ProcedureFileResult FindProcedure(const std::string& folder, const std::string& name, Procedure& out,
                                  std::string* error) {
    // Comes before the path is built: a valid name holds no folder separator, so the file looked
    // for lies directly in `folder`.
    if (!IsProcedureName(name)) {
        if (error != nullptr) *error = "\"" + name + "\" is not a procedure name";
        return ProcedureFileResult::UnknownName;
    }
    const std::string path = folder.empty() ? std::string() : ProcedurePath(folder, name);
    if (path.empty() || !IsExistingFile(path)) {
        // The built-in default stands in only when no file exists. A default file that is there
        // but cannot be read or is refused gives its error, so a damaged one is not silently
        // replaced.
        if (name == DEFAULT_PROCEDURE_NAME) {
            out = DefaultProcedure();
            return ProcedureFileResult::Ok;
        }
        if (error != nullptr)
            *error = "There is no procedure \"" + name + "\"" +
                     (folder.empty() ? std::string(" (the system names no settings folder)")
                                     : " in \"" + folder + "\"");
        return ProcedureFileResult::UnknownName;
    }
    // Loaded into a local because the name check still follows; `out` must not change if that
    // fails.
    Procedure loaded;
    const ProcedureFileResult result = LoadProcedure(path, loaded, error);
    if (result != ProcedureFileResult::Ok) return result;
    // The comparison is exact, so where the file system ignores case, asking for "Line" is refused
    // if the file it opens says "line".
    if (loaded.name != name) {
        SetError(error, "use the procedure file", path,
                 "it holds the procedure \"" + loaded.name + "\", not \"" + name + "\"");
        return ProcedureFileResult::NotAProcedure;
    }
    out = std::move(loaded);
    return ProcedureFileResult::Ok;
}

std::vector<std::string> ProcedureNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (folder.empty()) return names;
    // The error_code forms do not throw for a folder that is missing or unreadable: the list is
    // then empty, or holds the names met before the error.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        // Only file names are looked at, not contents, so a listed name can still be refused by
        // FindProcedure. The stem drops just the last extension, giving "line.2" for
        // "line.2.json".
        if (path.extension() != PROCEDURE_FILE_EXTENSION) continue;
        const std::string name = path.stem().string();
        if (IsProcedureName(name)) names.push_back(name);
    }
    // A directory is walked in no particular order. The sort is by byte, which puts capitals
    // before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

ProcedureFileResult ChooseProcedure(const std::string& folder, const std::string& nameOrFile, Procedure& out,
                                    std::string* error) {
    // So "line" and "line.2" are names, while "line.json" is a file relative to the current
    // directory. A backslash counts as a separator on every system. A file given by path may hold
    // a procedure of another name, as only FindProcedure compares the two.
    const bool path = nameOrFile.find_first_of("/\\") != std::string::npos ||
                      fs::path(nameOrFile).extension() == PROCEDURE_FILE_EXTENSION;
    return path ? LoadProcedure(nameOrFile, out, error) : FindProcedure(folder, nameOrFile, out, error);
}
