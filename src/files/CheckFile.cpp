/*
 * Writes a finished calibration check as JSON text and reads it back, refusing a file whose
 * contents contradict each other. Saving renders the whole text in memory and hands it to the file
 * writer. Loading parses the JSON, takes the version, unit, references, plan and points apart in
 * that order, and then judges the points again against the unit's own memory image. The version
 * written depends on what the check holds, and the reader asks for members by version. Reading
 * stops at the first fault and leaves the caller's record untouched.
 */
#include "files/CheckFile.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "files/FileAccessError.h"
#include "files/Json.h"
#include "files/LineEnd.h"
#include "files/ParameterDigest.h"
#include "model/check/CheckPoint.h"
#include "model/text/NumberText.h"

namespace {

// Readings, targets and references are the unit's tenths (int16) in units.
constexpr double READING_LIMIT = 3276.8;
// The unit reports 1/128 mA in 16 bits; a meter reads no more than that either.
constexpr double CURRENT_LIMIT_MA = 512.0;
// The pointer's position in tenths of a degree, as the unit's 16 bits hold it.
constexpr double POSITION_LIMIT = 65535.0;
// Errors are held this far at most before they are kept in steps (model/CheckPoint).
constexpr double ERROR_LIMIT = 1e12;
// Tolerances and the settle band are percentages of a span.
constexpr double PERCENT_LIMIT = 100.0;
// An hour is far past any settle rule.
constexpr long long SETTLE_MS_LIMIT = 3600 * 1000;
// A time stamp is a short line; anything longer is not one of ours.
constexpr std::size_t TAKEN_AT_LIMIT = 100;
// The unit's own texts are a few bytes; firmware names are as short.
constexpr std::size_t UNIT_TEXT_LIMIT = 100;
// The first format named no unit and kept no parameter set.
constexpr int UNNAMED_FORMAT = 1;
// The format before checks named their reference standards: what a check that
// names none is still written in, byte for byte.
constexpr int UNREFERENCED_FORMAT = 2;
// A check is taken with a few standards, not dozens.
constexpr std::size_t REFERENCES_LIMIT = 20;

// The reader compares against these same names, so a changed spelling would turn away files
// already saved. The refusal message in CheckReader::Read spells both out again.
const char* StageName(CheckStage stage) { return stage == CheckStage::AsFound ? "as-found" : "as-left"; }

const char* ScaleName(PointScale scale) { return scale == PointScale::PercentOfSpan ? "% of span" : "gauge units"; }

struct ErrorName {
    PointError error;
    const char* name;
};

// Writing looks a row up by its code, reading by its name. A PointError without a row would be
// written as "none" next to its message, a pair ReadPoint refuses, so a new code needs its row
// here.
constexpr ErrorName ERROR_NAMES[] = {
    {PointError::None, "none"},
    {PointError::ReferenceNotANumber, "reference-not-a-number"},
    {PointError::ReferenceOutsideRange, "reference-outside-range"},
    {PointError::ReadingNotANumber, "reading-not-a-number"},
    {PointError::CurrentNotANumber, "current-not-a-number"},
    {PointError::MeterMissing, "meter-missing"},
    {PointError::TableUnusable, "table-unusable"},
};

const char* PointErrorName(PointError error) {
    for (const ErrorName& e : ERROR_NAMES)
        if (e.error == error) return e.name;
    return "none";
}

std::string Number(double value) { return JsonNumber(value); }
std::string Flag(bool value) { return JsonFlag(value); }
std::string Member(const char* key, const std::string& json) { return JsonMemberText(key, json); }

// Puts one point on one line: the values taken, the values derived from them and the verdicts.
// ReadPoint looks the members up by these keys, so a key renamed here has to be renamed there as
// well.
std::string PointJson(const PointResult& p) {
    return "{" + Member("target", Number(p.target)) + ", " + Member("position", Number(p.position)) + ", " +
           Member("reference", Number(p.reference)) + ", " + Member("expected_reading", Number(p.expectedReading)) +
           ", " + Member("expected_current", Number(p.expectedCurrent)) + ", " + Member("reading", Number(p.reading)) +
           ", " + Member("reported_current", Number(p.reportedCurrent)) + ", " +
           Member("meter_used", Flag(p.meterUsed)) + ", " + Member("measured_current", Number(p.measuredCurrent)) +
           ", " + Member("reading_error", Number(p.readingError)) + ", " +
           Member("current_error", Number(p.currentError)) + ", " + Member("reading_passes", Flag(p.readingPasses)) +
           ", " + Member("current_passes", Flag(p.currentPasses)) + ", " + Member("passes", Flag(p.passes)) + ", " +
           Member("error", JsonQuote(PointErrorName(p.error))) + ", " + Member("message", JsonQuote(p.message)) + ", " +
           Member("outside_span", Number(p.outsideShare)) + ", " + Member("unsettled", Flag(p.unsettled)) + "}";
}

// The unit and the set the check was judged against: the names for a reader,
// the digest to compare and the memory image to recompute every point from.
std::string UnitJson(const CheckedUnit& unit) {
    return "{" + Member("type", JsonQuote(TextOf(unit.params.type))) + ", " +
           Member("serial_no", JsonQuote(TextOf(unit.params.serial_no))) + ", " +
           Member("firmware", JsonQuote(unit.firmware)) + ", " +
           Member("parameters_sha256", JsonQuote(ParameterDigest(unit.params))) + ", " +
           Member("memory", JsonQuote(ParameterImageText(unit.params))) + "}";
}

std::string ReferenceJson(const ReferenceUse& r) {
    return "{" + Member("id", JsonQuote(r.id)) + ", " + Member("kind", JsonQuote(r.kind)) + ", " +
           Member("serial", JsonQuote(r.serial)) + ", " + Member("certificate", JsonQuote(r.certificate)) + ", " +
           Member("due", JsonQuote(r.due)) + ", " + Member("uncertainty", JsonQuote(r.uncertainty)) + ", " +
           Member("overdue", Flag(r.overdue)) + "}";
}

// Equal numbers, or both none.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Takes a parsed check apart, stopping at the first thing wrong with it.
class CheckReader {
public:
    // Fills `out` only when it returns true. A reader serves for one check, because the reason and
    // the place text it keeps are not reset between calls.
    bool Read(const JsonValue& root, CheckRecord& out);
    const std::string& Why() const { return m_why; }
    bool Newer() const { return m_newer; }

private:
    // Keeps the first reason, with the current place before it; later calls change nothing. It
    // returns false in each case, so that a check can end with `return Fail(...)`. While `m_where`
    // is "point 3: ", an absent flag is reported as: point 3: "passes" is missing.
    bool Fail(std::string why) {
        if (m_why.empty()) m_why = m_where + std::move(why);
        return false;
    }
    const JsonValue* Need(const JsonValue& object, const char* key, JsonType type, const char* what);
    bool Text(const JsonValue& object, const char* key, std::string& out);
    bool Bool(const JsonValue& object, const char* key, bool& out);
    // A finite number within +-`limit`; null only when `nullAllowed` (then NaN).
    bool Number(const JsonValue& value, const std::string& name, double limit, bool nullAllowed, double& out);
    // An absent member fails even where null is allowed, so a point without a verdict still has to
    // write its empty values as null.
    bool Decimal(const JsonValue& object, const char* key, double limit, bool nullAllowed, double& out);
    bool Decimal(const JsonValue& object, const char* key, double limit, double& out) {
        return Decimal(object, key, limit, false, out);
    }
    bool ReadPlan(const JsonValue& plan, CheckPlan& out);
    bool ReadPoint(const JsonValue& point, const CheckPlan& plan, PointResult& out);
    bool ReadUnit(const JsonValue& unit, CheckedUnit& out);
    bool ReadReferences(const JsonValue& references, std::vector<ReferenceUse>& out);
    bool Recompute(const CheckRecord& check);

    std::string m_why;
    std::string m_where;  // "point 3: " while a point is read
    bool m_newer = false;
};

const JsonValue* CheckReader::Need(const JsonValue& object, const char* key, JsonType type, const char* what) {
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

bool CheckReader::Text(const JsonValue& object, const char* key, std::string& out) {
    const JsonValue* value = Need(object, key, JsonType::String, "a text");
    if (value == nullptr) return false;
    out = value->text;
    return true;
}

bool CheckReader::Bool(const JsonValue& object, const char* key, bool& out) {
    const JsonValue* value = Need(object, key, JsonType::Bool, "true or false");
    if (value == nullptr) return false;
    out = value->text == "true";
    return true;
}

bool CheckReader::Number(const JsonValue& value, const std::string& name, double limit, bool nullAllowed, double& out) {
    // NaN marks a value that was not available. SameValue later treats two of them as equal, which
    // a plain == would not.
    if (value.type == JsonType::Null && nullAllowed) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (value.type != JsonType::Number) return Fail(name + " is not a number");
    double number = 0.0;
    const char* first = value.text.data();
    const char* last = first + value.text.size();
    // from_chars reads the decimal point the same way in every locale. `got.ptr` has to reach the
    // end, so that a text read only in part is refused, and a number too large for a double, such
    // as 1e999, gives an error code.
    const auto got = std::from_chars(first, last, number);
    if (got.ec != std::errc() || got.ptr != last || !std::isfinite(number))
        return Fail(name + " (" + value.text + ") is not a number a double holds");
    // The limit itself is allowed: with 100, both 100 and -100 pass and 100.5 does not. Callers
    // that need a value above 0 test that themselves.
    if (std::fabs(number) > limit)
        return Fail(name + " (" + value.text + ") is outside -" + ShortestText(limit) + " to " + ShortestText(limit));
    out = number;
    return true;
}

bool CheckReader::Decimal(const JsonValue& object, const char* key, double limit, bool nullAllowed, double& out) {
    const std::string name = "\"" + std::string(key) + "\"";
    const JsonValue* value = object.Member(key);
    if (value == nullptr) return Fail(name + " is missing");
    return Number(*value, name, limit, nullAllowed, out);
}

// The count is checked before the numbers are read, so an oversized list is turned down early. The
// scale comes before the test points because it sets their limits.
bool CheckReader::ReadPlan(const JsonValue& plan, CheckPlan& out) {
    m_where = "plan: ";
    const JsonValue* points = Need(plan, "points", JsonType::Array, "a list");
    if (points == nullptr) return false;
    if (points->items.empty()) return Fail("it has no test points");
    if (points->items.size() > static_cast<std::size_t>(CHECK_MAX_POINTS))
        return Fail("it has " + std::to_string(points->items.size()) + " test points; a check takes at most " +
                    std::to_string(CHECK_MAX_POINTS));
    std::string scale;
    if (!Text(plan, "scale", scale)) return false;
    if (scale == ScaleName(PointScale::PercentOfSpan)) {
        out.scale = PointScale::PercentOfSpan;
    } else if (scale == ScaleName(PointScale::GaugeUnits)) {
        out.scale = PointScale::GaugeUnits;
    } else {
        return Fail("\"scale\" is \"" + scale + "\", not \"% of span\" or \"gauge units\"");
    }
    const double pointLimit = out.scale == PointScale::PercentOfSpan ? PERCENT_LIMIT : READING_LIMIT;
    out.points.clear();
    for (std::size_t i = 0; i < points->items.size(); ++i) {
        const std::string name = "test point " + std::to_string(i + 1);
        double value = 0.0;
        if (!Number(points->items[i], name, pointLimit, false, value)) return false;
        if (out.scale == PointScale::PercentOfSpan && value < 0.0) return Fail(name + " is below 0 % of the span");
        out.points.push_back(value);
    }
    // Percentages rise; units run one way, as the span does.
    const bool rising = out.points.size() < 2 || out.points[1] > out.points[0];
    // The first two points set the direction and each later one has to keep to it strictly. In
    // gauge units 100, 50, 0 passes and 0, 50, 50 fails at point 3; two equal points fail at point
    // 2. On the percent scale 100, 50 fails too, since only rising lists are taken there.
    for (std::size_t i = 1; i < out.points.size(); ++i) {
        const bool onward = rising ? out.points[i] > out.points[i - 1] : out.points[i] < out.points[i - 1];
        if (!onward || (out.scale == PointScale::PercentOfSpan && !rising))
            return Fail("test point " + std::to_string(i + 1) + " does not run on from test point " +
                        std::to_string(i));
    }
    if (!Bool(plan, "falling", out.falling) || !Bool(plan, "meter", out.meter)) return false;
    if (!Decimal(plan, "reading_tolerance", PERCENT_LIMIT, out.readingTolerance) ||
        !Decimal(plan, "current_tolerance", PERCENT_LIMIT, out.currentTolerance) ||
        !Decimal(plan, "settle_band", PERCENT_LIMIT, out.settleBand))
        return false;
    // Zero and negative values lie within Decimal's limits, so they have to be refused here.
    if (!(out.readingTolerance > 0.0)) return Fail("\"reading_tolerance\" is not above 0");
    if (!(out.currentTolerance > 0.0)) return Fail("\"current_tolerance\" is not above 0");
    if (!(out.settleBand > 0.0)) return Fail("\"settle_band\" is not above 0");
    double settleMs = 0.0;
    if (!Decimal(plan, "settle_ms", static_cast<double>(SETTLE_MS_LIMIT), settleMs)) return false;
    // The value was read as a double, so 1500.5 and 0 are refused here. As it is at most 3600000,
    // the cast to int below cannot overflow.
    if (settleMs < 1.0 || settleMs != std::floor(settleMs))
        return Fail("\"settle_ms\" is not a whole number of milliseconds from 1 to " + std::to_string(SETTLE_MS_LIMIT));
    out.settleMs = static_cast<int>(settleMs);
    // Files written before the window and the point's time were kept take the defaults.
    if (plan.Member("window") != nullptr) {
        if (!Decimal(plan, "window", PERCENT_LIMIT, out.window)) return false;
        if (!(out.window > 0.0)) return Fail("\"window\" is not above 0");
    }
    // As with the window, an absent member leaves the value `out` already holds, which is a fresh
    // CheckPlan's own when Read calls. A member that is present but null is refused.
    if (plan.Member("point_timeout_ms") != nullptr) {
        double timeoutMs = 0.0;
        if (!Decimal(plan, "point_timeout_ms", static_cast<double>(SETTLE_MS_LIMIT), timeoutMs)) return false;
        if (timeoutMs < 1.0 || timeoutMs != std::floor(timeoutMs))
            return Fail("\"point_timeout_ms\" is not a whole number of milliseconds from 1 to " +
                        std::to_string(SETTLE_MS_LIMIT));
        out.pointTimeoutMs = static_cast<int>(timeoutMs);
    }
    m_where.clear();
    return true;
}

// The error is read first because it decides the rest: only a point with the error "none" must
// hold finite numbers within the tight limits and may carry passing verdicts. The plan has to be
// read before, for its meter flag and tolerances.
bool CheckReader::ReadPoint(const JsonValue& point, const CheckPlan& plan, PointResult& out) {
    std::string errorName;
    if (!Text(point, "error", errorName)) return false;
    bool known = false;
    for (const ErrorName& e : ERROR_NAMES)
        if (errorName == e.name) {
            out.error = e.error;
            known = true;
        }
    if (!known) return Fail("\"error\" is \"" + errorName + "\", which no check gives");
    if (!Text(point, "message", out.message)) return false;
    // A verdict and a message exclude each other. The error "none" with a text, or "meter-missing"
    // with an empty one, is a pair that does not belong together, and the point is refused.
    const bool judged = out.error == PointError::None;
    if (judged != out.message.empty())
        return Fail(judged ? "a point with a verdict has a message" : "a point without a verdict has no message");

    // A point without a verdict keeps what was taken, which may be no number at all.
    const double readingLimit = judged ? READING_LIMIT : ERROR_LIMIT;
    const double currentLimit = judged ? CURRENT_LIMIT_MA : ERROR_LIMIT;
    struct Field {
        const char* key;
        double limit;
        double* value;
    };
    // Target and position keep the tight limits whether or not the point was judged. The other
    // values widen: a reading of 5000 is refused with the error "none" and accepted with
    // "meter-missing".
    const Field fields[] = {
        {"target", READING_LIMIT, &out.target},
        {"position", POSITION_LIMIT, &out.position},
        {"reference", readingLimit, &out.reference},
        {"expected_reading", readingLimit, &out.expectedReading},
        {"expected_current", currentLimit, &out.expectedCurrent},
        {"reading", readingLimit, &out.reading},
        {"reported_current", currentLimit, &out.reportedCurrent},
        {"measured_current", currentLimit, &out.measuredCurrent},
        {"reading_error", ERROR_LIMIT, &out.readingError},
        {"current_error", ERROR_LIMIT, &out.currentError},
    };
    // Null is accepted only in a point without a verdict, and the field then holds NaN.
    for (const Field& f : fields)
        if (!Decimal(point, f.key, f.limit, !judged, *f.value)) return false;
    if (judged && out.position < 0.0) return Fail("\"position\" is below 0");
    if (!Bool(point, "meter_used", out.meterUsed) || !Bool(point, "reading_passes", out.readingPasses) ||
        !Bool(point, "current_passes", out.currentPasses) || !Bool(point, "passes", out.passes))
        return false;
    // The flag repeats the plan's setting and does not tell whether a meter value arrived. Under a
    // plan with a meter, a point with the error "meter-missing" therefore has it set as well.
    if (out.meterUsed != plan.meter) return Fail("\"meter_used\" is not the plan's \"meter\"");
    // How the point was taken; files written before it was kept took every point settled.
    if (point.Member("outside_span") != nullptr) {
        if (!Decimal(point, "outside_span", 1.0, out.outsideShare)) return false;
        if (out.outsideShare < 0.0) return Fail("\"outside_span\" is below 0");
    }
    if (point.Member("unsettled") != nullptr && !Bool(point, "unsettled", out.unsettled)) return false;
    // A settled point was taken from polls most of which lay inside the span.
    if (out.outsideShare >= 0.5 && !out.unsettled)
        return Fail("\"outside_span\" is half or more, which only a point taken unsettled has");
    // The verdicts follow from the errors and the plan's tolerances, as when taken.
    const bool readingPasses = judged && WithinTolerance(out.readingError, plan.readingTolerance);
    const bool currentPasses = judged && WithinTolerance(out.currentError, plan.currentTolerance);
    if (out.readingPasses != readingPasses)
        return Fail("\"reading_passes\" does not follow from \"reading_error\" and the reading tolerance");
    if (out.currentPasses != currentPasses)
        return Fail("\"current_passes\" does not follow from \"current_error\" and the current tolerance");
    if (out.passes != (readingPasses && currentPasses))
        return Fail("\"passes\" does not follow from the reading's and the current's verdicts");
    return true;
}

// The memory image is what counts here: it is decoded into `out.params`, and the digest and the
// names are checked against that set. The firmware name is not compared with the image; only its
// length is checked.
bool CheckReader::ReadUnit(const JsonValue& unit, CheckedUnit& out) {
    m_where = "unit: ";
    std::string type, serialNo, digest, memory;
    if (!Text(unit, "type", type) || !Text(unit, "serial_no", serialNo) || !Text(unit, "firmware", out.firmware) ||
        !Text(unit, "parameters_sha256", digest) || !Text(unit, "memory", memory))
        return false;
    if (out.firmware.size() > UNIT_TEXT_LIMIT)
        return Fail("\"firmware\" is longer than " + std::to_string(UNIT_TEXT_LIMIT) + " bytes");
    if (!ParamsFromImageText(memory, out.params))
        return Fail("\"memory\" is not a memory image of the unit (512 upper-case hex digits)");
    if (digest != ParameterDigest(out.params)) return Fail("\"parameters_sha256\" is not the digest of \"memory\"");
    // The names are the image's own, as quoted (bytes that are not UTF-8 show as U+FFFD).
    if (JsonQuote(type) != JsonQuote(TextOf(out.params.type)) ||
        JsonQuote(serialNo) != JsonQuote(TextOf(out.params.serial_no)))
        return Fail("\"type\" or \"serial_no\" is not the one in \"memory\"");
    m_where.clear();
    return true;
}

// An empty list passes. `out` grows entry by entry and may hold some of them after a failure,
// which does not reach the caller because Read works on a record of its own.
bool CheckReader::ReadReferences(const JsonValue& references, std::vector<ReferenceUse>& out) {
    if (references.items.size() > REFERENCES_LIMIT)
        return Fail("\"references\" names more than " + std::to_string(REFERENCES_LIMIT) + " standards");
    for (std::size_t i = 0; i < references.items.size(); ++i) {
        m_where = "reference " + std::to_string(i + 1) + ": ";
        const JsonValue& item = references.items[i];
        if (item.type != JsonType::Object) return Fail("it is not an object");
        ReferenceUse r;
        if (!Text(item, "id", r.id) || !Text(item, "kind", r.kind) || !Text(item, "serial", r.serial) ||
            !Text(item, "certificate", r.certificate) || !Text(item, "due", r.due) ||
            !Text(item, "uncertainty", r.uncertainty) || !Bool(item, "overdue", r.overdue))
            return false;
        if (r.id.empty()) return Fail("\"id\" is empty");
        for (const std::string* text : {&r.id, &r.kind, &r.serial, &r.certificate, &r.uncertainty})
            if (text->size() > UNIT_TEXT_LIMIT)
                return Fail("a text is longer than " + std::to_string(UNIT_TEXT_LIMIT) + " bytes");
        if (!IsCalendarDate(r.due)) return Fail("\"due\" is not a date (YYYY-MM-DD)");
        out.push_back(std::move(r));
    }
    m_where.clear();
    return true;
}

// Every point judged again against the set the check names, as when taken:
// the targets the plan gives, then each error and verdict from the point's own numbers.
bool CheckReader::Recompute(const CheckRecord& check) {
    const CalParams& table = check.unit->params;
    // ReadPlan has checked the plan by itself; this holds it against the unit's table. It has to
    // come before PlanTargets, so that targets are worked out only for a plan that suits the set.
    const PlanCheck plan = ValidatePlan(check.plan, table);
    if (plan.error != PlanError::None) return Fail("plan: against the unit's set: " + plan.message);
    const std::vector<CheckTarget> targets = PlanTargets(check.plan, table);
    // `targets` is indexed by the point's place, which relies on Read having matched the number of
    // points to the plan, falling points included.
    for (std::size_t i = 0; i < check.points.size(); ++i) {
        m_where = "point " + std::to_string(i + 1) + ": ";
        const PointResult& p = check.points[i];
        // Compared exactly, without a rounding margin, as the same arithmetic on the same numbers
        // gives the same double. A change in how targets or errors are computed can therefore turn
        // away files saved before it.
        if (!SameValue(p.target, targets[i].target))
            return Fail("\"target\" (" + ShortestText(p.target) + ") is not the plan's test point there (" +
                        ShortestText(targets[i].target) + ")");
        // Only the target and the values taken go in. Expected values, errors and verdicts are
        // left out, so that they come from EvaluatePoint alone and can be compared with the
        // file's.
        PointTaken taken;
        taken.target = p.target;
        taken.reference = p.reference;
        taken.position = p.position;
        taken.reading = p.reading;
        taken.reportedCurrent = p.reportedCurrent;
        // The meter's value stays unset for a point with the error "meter-missing", so that
        // EvaluatePoint meets the same lack and can come to the same error.
        if (check.plan.meter && p.error != PointError::MeterMissing) taken.meterCurrent = p.measuredCurrent;
        const PointResult again = EvaluatePoint(table, check.plan, taken);
        struct Derived {
            const char* key;
            double file;
            double computed;
        };
        // Reference, position, reading and reported current are not in this list, as they are
        // inputs. `measured_current` is, because it is not handed over when no meter was used; the
        // file's value then has to match what EvaluatePoint puts in its place.
        const Derived numbers[] = {
            {"expected_reading", p.expectedReading, again.expectedReading},
            {"expected_current", p.expectedCurrent, again.expectedCurrent},
            {"measured_current", p.measuredCurrent, again.measuredCurrent},
            {"reading_error", p.readingError, again.readingError},
            {"current_error", p.currentError, again.currentError},
        };
        for (const Derived& d : numbers)
            if (!SameValue(d.file, d.computed))
                return Fail("\"" + std::string(d.key) + "\" (" + ShortestText(d.file) +
                            ") does not follow from the point's numbers and the unit's set (" +
                            ShortestText(d.computed) + ")");
        // Numbers are compared before the error, and the error before the message and the
        // verdicts, so the reason names the earliest value that differs and not what followed from
        // it.
        if (p.error != again.error)
            return Fail("\"error\" is \"" + std::string(PointErrorName(p.error)) +
                        "\", where the point's numbers give \"" + PointErrorName(again.error) + "\"");
        if (p.message != again.message) return Fail("\"message\" is not the one its \"error\" gives");
        if (p.readingPasses != again.readingPasses || p.currentPasses != again.currentPasses ||
            p.passes != again.passes)
            return Fail("a verdict does not follow from the point's numbers and the unit's set");
    }
    m_where.clear();
    return true;
}

// The order matters: the format and version decide which members to expect, the plan has to be
// known before a point can be read, and the points have to be counted before Recompute walks
// through them. Members not asked for are ignored.
bool CheckReader::Read(const JsonValue& root, CheckRecord& out) {
    if (root.type != JsonType::Object) return Fail("it is not a check file (not a JSON object)");
    if (root.MemberText("format") != CHECK_FILE_FORMAT)
        return Fail("it is not a check file (no \"format\": \"" + std::string(CHECK_FILE_FORMAT) + "\")");
    double version = 0.0;
    if (!Decimal(root, "version", 1e9, version)) return false;
    if (version != std::floor(version) || version < 1.0) return Fail("\"version\" is not a format this tool knows");
    // Tested before the other members are read, because a later format may hold them differently.
    // `m_newer` lets the caller tell such a file from a damaged one.
    if (version > CHECK_FILE_VERSION) {
        m_newer = true;
        return Fail("it was written by a later version of the tool (format " + ShortestText(version) +
                    "; this one reads format " + std::to_string(CHECK_FILE_VERSION) + ")");
    }
    // Everything is read into a local record and moved to `out` at the very end, so a load that
    // fails halfway leaves the caller's check as it was.
    CheckRecord check;
    std::string stage;
    if (!Text(root, "stage", stage)) return false;
    if (stage == StageName(CheckStage::AsFound)) {
        check.stage = CheckStage::AsFound;
    } else if (stage == StageName(CheckStage::AsLeft)) {
        check.stage = CheckStage::AsLeft;
    } else {
        return Fail("\"stage\" is \"" + stage + "\", not \"as-found\" or \"as-left\"");
    }
    if (!Text(root, "taken_at", check.takenAt)) return false;
    if (check.takenAt.size() > TAKEN_AT_LIMIT)
        return Fail("\"taken_at\" is longer than " + std::to_string(TAKEN_AT_LIMIT) + " bytes");
    // The versions build on each other: 1 needs neither member, 2 needs the unit, and anything
    // above 2 the references as well. A unit found in a version 1 file is not read, so its points
    // are not judged again.
    if (version > UNNAMED_FORMAT) {
        const JsonValue* unit = Need(root, "unit", JsonType::Object, "an object");
        if (unit == nullptr || !ReadUnit(*unit, check.unit.emplace())) return false;
    }
    if (version > UNREFERENCED_FORMAT) {
        const JsonValue* references = Need(root, "references", JsonType::Array, "a list");
        if (references == nullptr || !ReadReferences(*references, check.references)) return false;
    }
    const JsonValue* plan = Need(root, "plan", JsonType::Object, "an object");
    if (plan == nullptr || !ReadPlan(*plan, check.plan)) return false;
    const JsonValue* points = Need(root, "points", JsonType::Array, "a list");
    if (points == nullptr) return false;
    // A check is kept only once every point of its plan is taken.
    const std::size_t rising = check.plan.points.size();
    // The way down leaves out the top point, which is taken once: 5 test points give 2 * 5 - 1 = 9
    // with falling and 5 without. A single point has nothing to fall back to and stays at 1.
    const std::size_t all = check.plan.falling && rising > 1 ? 2 * rising - 1 : rising;
    if (points->items.empty()) return Fail("it holds no measured point");
    if (points->items.size() != all)
        return Fail("it holds " + std::to_string(points->items.size()) + " points; its plan takes " +
                    std::to_string(all));
    for (std::size_t i = 0; i < points->items.size(); ++i) {
        m_where = "point " + std::to_string(i + 1) + ": ";
        if (points->items[i].type != JsonType::Object) return Fail("it is not an object");
        PointResult point;
        if (!ReadPoint(points->items[i], check.plan, point)) return false;
        check.points.push_back(std::move(point));
    }
    // Cleared so that the messages about the whole file below do not carry the number of the last
    // point.
    m_where.clear();
    // Without a unit there is no table to judge against, and the points rest on ReadPoint's test
    // of the verdicts against the errors.
    if (check.unit && !Recompute(check)) return false;
    if (!Bool(root, "passes", check.passes)) return false;
    if (check.passes != CheckPasses(check.points)) return Fail("\"passes\" does not follow from the points' verdicts");
    out = std::move(check);
    return true;
}

}  // namespace

// The text is put together by hand and not from a JSON tree, so the commas need care: the last
// entry of a list has none, and "points" has none after it because it closes the object.
std::string CheckFileText(const CheckRecord& check) {
    const std::string end = SystemLineEnd();
    std::string text = "{" + end;
    text += "  " + Member("format", JsonQuote(CHECK_FILE_FORMAT)) + "," + end;
    // A check that names no unit is what the first format held; one that names
    // no standard, the second.
    const int version = !check.references.empty() ? CHECK_FILE_VERSION
                        : check.unit              ? UNREFERENCED_FORMAT
                                                  : UNNAMED_FORMAT;
    text += "  " + Member("version", std::to_string(version)) + "," + end;
    text += "  " + Member("stage", JsonQuote(StageName(check.stage))) + "," + end;
    text += "  " + Member("taken_at", JsonQuote(check.takenAt)) + "," + end;
    text += "  " + Member("passes", Flag(check.passes)) + "," + end;
    if (check.unit) text += "  " + Member("unit", UnitJson(*check.unit)) + "," + end;
    // Left out when empty, in agreement with the version chosen above: the reader looks for the
    // list only in versions above 2.
    if (!check.references.empty()) {
        text += "  " + Member("references", "[") + end;
        for (std::size_t i = 0; i < check.references.size(); ++i)
            text += "    " + ReferenceJson(check.references[i]) + (i + 1 < check.references.size() ? "," : "") + end;
        text += "  ]," + end;
    }
    text += "  " + Member("plan", CheckPlanJson(check.plan)) + "," + end;
    text += "  " + Member("points", "[") + end;
    for (std::size_t i = 0; i < check.points.size(); ++i)
        text += "    " + PointJson(check.points[i]) + (i + 1 < check.points.size() ? "," : "") + end;
    text += "  ]" + end + "}" + end;
    return text;
}

CheckFileResult SaveCheckRecord(const std::string& path, const CheckRecord& check, std::string* error,
                                const StreamWait& wait) {
    // The text is complete before the writer is called. A failure it reports comes back as
    // CannotWrite, and `error` is handed to it to fill.
    return WriteOutputFile(path, CheckFileText(check), OutputUse::FileOrStream, error, wait)
               ? CheckFileResult::Ok
               : CheckFileResult::CannotWrite;
}

// Writes the plan as one object on a single line, under the keys ReadPlan asks for. The two times
// are ints and go out through to_string, so they carry no fraction, which ReadPlan would refuse.
std::string CheckPlanJson(const CheckPlan& plan) {
    std::string points = "[";
    for (std::size_t i = 0; i < plan.points.size(); ++i) points += (i ? ", " : "") + JsonNumber(plan.points[i]);
    points += "]";
    return "{" + JsonMemberText("points", points) + ", " + JsonMemberText("scale", JsonQuote(ScaleName(plan.scale))) +
           ", " + JsonMemberText("falling", JsonFlag(plan.falling)) + ", " +
           JsonMemberText("reading_tolerance", JsonNumber(plan.readingTolerance)) + ", " +
           JsonMemberText("current_tolerance", JsonNumber(plan.currentTolerance)) + ", " +
           JsonMemberText("meter", JsonFlag(plan.meter)) + ", " +
           JsonMemberText("settle_band", JsonNumber(plan.settleBand)) + ", " +
           JsonMemberText("settle_ms", std::to_string(plan.settleMs)) + ", " +
           JsonMemberText("window", JsonNumber(plan.window)) + ", " +
           JsonMemberText("point_timeout_ms", std::to_string(plan.pointTimeoutMs)) + "}";
}

// Text that is no JSON is answered with the place where the parser stopped, and JSON that does not
// hold together as a check with the CheckReader's reason. `why` may be null, and `out` changes
// only when the result is Ok.
CheckFileResult CheckRecordFromText(std::string_view text, CheckRecord& out, std::string* why) {
    JsonValue root;
    std::size_t stoppedAt = 0;
    std::string fault;
    if (!ParseJson(text, root, &stoppedAt, &fault)) {
        if (why != nullptr)
            *why = fault.empty() ? "it is not a check file (not JSON at " + JsonPlaceText(text, stoppedAt) + ")"
                                 : "it is not a check file (" + fault + " at " + JsonPlaceText(text, stoppedAt) + ")";
        return CheckFileResult::NotACheck;
    }
    CheckReader reader;
    if (!reader.Read(root, out)) {
        if (why != nullptr) *why = reader.Why();
        return reader.Newer() ? CheckFileResult::NewerFormat : CheckFileResult::NotACheck;
    }
    return CheckFileResult::Ok;
}

// A file that cannot be read gives CannotOpen whatever the outcome was, with `error` passed to
// ReadInputFile to explain it. For a file that was read but refused, the reason is put into
// `error` here, together with the path.
CheckFileResult LoadCheckRecord(const std::string& path, CheckRecord& out, std::string* error) {
    std::string bytes;
    if (ReadInputFile(path, bytes, error, "check file") != ReadOutcome::Ok) return CheckFileResult::CannotOpen;
    std::string why;
    const CheckFileResult result = CheckRecordFromText(bytes, out, &why);
    if (result != CheckFileResult::Ok) SetError(error, "read the check file", path, why);
    return result;
}
