// The check file: a check saved and loaded is the check as taken, to the last
// bit of every number; a file that is damaged, edited past its ranges or
// claims a verdict its numbers do not give is refused with the reason, and
// the record being loaded into is left as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "files/CheckFile.h"
#include "files/Json.h"
#include "support/SampleChecks.h"
#include "support/ScratchFolder.h"

namespace {

// Equal to the bit, NaN equal to NaN.
bool SameNumber(double a, double b) {
    // NaN compares unequal even to itself, so it needs its own test. The sign bit tells -0.0 from
    // 0.0, which == takes as equal.
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// Compares the plan, the verdicts and every point, but neither the unit nor the references: a test
// that cares about those has to compare them itself. A field added to the record needs a line
// here, or losing it in the file goes unnoticed.
void ExpectSameCheck(const CheckRecord& a, const CheckRecord& b) {
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(a.takenAt, b.takenAt);
    EXPECT_EQ(a.passes, b.passes);
    EXPECT_EQ(a.plan.points, b.plan.points);
    EXPECT_EQ(a.plan.scale, b.plan.scale);
    EXPECT_EQ(a.plan.falling, b.plan.falling);
    EXPECT_EQ(a.plan.readingTolerance, b.plan.readingTolerance);
    EXPECT_EQ(a.plan.currentTolerance, b.plan.currentTolerance);
    EXPECT_EQ(a.plan.meter, b.plan.meter);
    EXPECT_EQ(a.plan.settleBand, b.plan.settleBand);
    EXPECT_EQ(a.plan.settleMs, b.plan.settleMs);
    EXPECT_EQ(a.plan.window, b.plan.window);
    EXPECT_EQ(a.plan.pointTimeoutMs, b.plan.pointTimeoutMs);
    // The loop indexes both lists by the same i, so unequal sizes must stop here. ASSERT leaves
    // only this helper; the calling test runs on.
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i + 1));
        const PointResult& p = a.points[i];
        const PointResult& q = b.points[i];
        EXPECT_EQ(p.error, q.error);
        EXPECT_EQ(p.message, q.message);
        // Both arrays must list the fields in the same order. The failure message gives the index
        // from 0, so "number 5" is the reading and "number 9" the current error.
        const double left[] = {p.target,  p.position,        p.reference,       p.expectedReading, p.expectedCurrent,
                               p.reading, p.reportedCurrent, p.measuredCurrent, p.readingError,    p.currentError};
        const double right[] = {q.target,  q.position,        q.reference,       q.expectedReading, q.expectedCurrent,
                                q.reading, q.reportedCurrent, q.measuredCurrent, q.readingError,    q.currentError};
        for (std::size_t k = 0; k < std::size(left); ++k)
            EXPECT_TRUE(SameNumber(left[k], right[k])) << "number " << k << ": " << left[k] << " vs " << right[k];
        EXPECT_EQ(p.meterUsed, q.meterUsed);
        EXPECT_EQ(p.readingPasses, q.readingPasses);
        EXPECT_EQ(p.currentPasses, q.currentPasses);
        EXPECT_EQ(p.passes, q.passes);
        // Compared with plain equality, so a share of 1.0 / 3.0 has to come back exactly.
        EXPECT_EQ(p.outsideShare, q.outsideShare);
        EXPECT_EQ(p.unsettled, q.unsettled);
    }
}

// A check whose numbers need every bit a double has, in gauge units, with a
// point the unit gave no reading for (no verdict, its reading no number).
CheckRecord AwkwardCheck() {
    CheckPlan plan;
    plan.scale = PointScale::GaugeUnits;
    // The sum 0.1 + 0.2 is 0.30000000000000004 as a double, not 0.3. A writer that rounds to 15
    // digits would give back 0.3 and fail the comparison.
    plan.points = {0.1 + 0.2, 33.333333333333336, 99.99999999999999};
    plan.readingTolerance = 1.0 / 3.0;
    plan.settleBand = 0.07;
    plan.settleMs = 1;
    plan.window = 2.0 / 3.0;
    plan.pointTimeoutMs = 1234;
    // The text at the end holds quotes and a backslash, which JSON must escape, and a letter
    // outside ASCII, so the round trip covers the string writer as well as the numbers.
    CheckRecord check = JudgedCheck(CheckStage::AsLeft, plan,
                                    {{0.1 + 0.2, 0.30000000000000004, 4.0480000000000001},
                                     {33.333333333333336, std::numeric_limits<double>::quiet_NaN(), 9.3333},
                                     {99.99999999999999, 100.00000000000001, 19.999999999999996}},
                                    "16.12.2026 \"late\" \\ \xC3\xA4");
    // Taken as it stood, a third of its polls outside the span.
    check.points[2].outsideShare = 1.0 / 3.0;
    // A share below half may stand with either flag. The loader refuses only the reverse, a share
    // of half or more in a point that claims to have settled.
    check.points[2].unsettled = true;
    return check;
}

// Changes the first match only, and the cases below are built on that: in the as-found sample the
// first "passes": false, is the check's own verdict, and the first "outside_span" belongs to point
// 1. If nothing matches, the expectation fails and the text comes back unchanged. EXPECT is used
// since ASSERT cannot stand in a function that returns a value.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the sample holds no " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(CheckFile, TheSamplesAreJudgedAsWorkedByHand) {
    // The samples the file, log and record tests rely on: the numbers by hand.
    const CheckRecord found = AsFoundSample();
    ASSERT_EQ(found.points.size(), 5u);
    // DOUBLE_EQ allows a few units in the last place, as a difference such as 25.3 - 25 is not
    // exactly the double nearest 0.3.
    EXPECT_DOUBLE_EQ(found.points[1].readingError, 0.3);
    EXPECT_DOUBLE_EQ(found.points[1].expectedCurrent, 8.0);
    // Current errors are in percent of the 16 mA span: 8.04 mA against 8 mA is 0.04 / 16, or 0.25
    // %, within the tolerance of 0.5.
    EXPECT_DOUBLE_EQ(found.points[1].currentError, 0.25);
    EXPECT_DOUBLE_EQ(found.points[2].readingError, 0.8);
    EXPECT_FALSE(found.points[2].readingPasses);
    // 15.9 mA against 16 mA is -0.1 / 16, or -0.625 %. The size of the error counts and not its
    // sign, so this is past 0.5 and the point fails on its current alone.
    EXPECT_DOUBLE_EQ(found.points[3].currentError, -0.625);
    EXPECT_FALSE(found.points[3].currentPasses);
    EXPECT_TRUE(found.points[0].passes && found.points[1].passes && found.points[4].passes);
    // Points 3 and 4 fail, one on the reading and one on the current. A single failing point is
    // enough to fail the check.
    EXPECT_FALSE(found.passes);
    const CheckRecord left = AsLeftSample();
    ASSERT_EQ(left.points.size(), 5u);
    EXPECT_TRUE(left.passes);
    EXPECT_DOUBLE_EQ(left.points[1].measuredCurrent, 12.01);
    // Half scale is 12 mA, so the metered 12.01 mA is off by 0.01 / 16, or 0.0625 %.
    EXPECT_DOUBLE_EQ(left.points[1].currentError, 0.0625);
}

TEST(CheckFile, SavedAndLoadedIsTheCheckAsTakenToTheLastBit) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::vector<CheckRecord> checks = {AsFoundSample(), AsLeftSample(), AwkwardCheck()};
    for (std::size_t i = 0; i < checks.size(); ++i) {
        SCOPED_TRACE("check " + std::to_string(i));
        const std::string path = folder.File("check" + std::to_string(i) + ".json");
        std::string error;
        ASSERT_EQ(SaveCheckRecord(path, checks[i], &error), CheckFileResult::Ok) << error;
        CheckRecord loaded;
        ASSERT_EQ(LoadCheckRecord(path, loaded, &error), CheckFileResult::Ok) << error;
        ExpectSameCheck(loaded, checks[i]);
        // ExpectSameCheck leaves the unit out, so it is compared here. The ASSERT must come first,
        // because the next lines dereference the optional.
        ASSERT_TRUE(loaded.unit.has_value());
        EXPECT_EQ(loaded.unit->firmware, checks[i].unit->firmware);
        EXPECT_TRUE(SameParams(loaded.unit->params, checks[i].unit->params));
        // And the text is what a second save writes: nothing drifts.
        EXPECT_EQ(CheckFileText(loaded), CheckFileText(checks[i]));
    }
    // The awkward check's reading that is no number is kept as null.
    EXPECT_NE(CheckFileText(AwkwardCheck()).find("\"reading\": null"), std::string::npos);
}

// A file written before the plan kept its window and the time a point may
// take, and its points how they were taken, loads with the defaults.
TEST(CheckFile, AnOlderFileWithoutTheWindowLoadsWithTheDefaults) {
    CheckRecord check = AsFoundSample();
    // The text removed below spells these two values out, so the numbers here and in that literal
    // must change together. 3.0 is written as 3.
    check.plan.window = 3.0;
    check.plan.pointTimeoutMs = 5000;
    std::string text = Replaced(CheckFileText(check), ", \"window\": 3, \"point_timeout_ms\": 5000", "");
    // Nor did its points say how they were taken.
    for (std::size_t at = text.find(", \"outside_span\": 0, \"unsettled\": false"); at != std::string::npos;
         at = text.find(", \"outside_span\": 0, \"unsettled\": false"))
        text.erase(at, std::string(", \"outside_span\": 0, \"unsettled\": false").size());
    // Shows that the loop caught every point. Had one point printed another share or flag, its
    // keys would still be in the text and the load would not be testing their absence.
    EXPECT_EQ(text.find("unsettled"), std::string::npos);
    CheckRecord loaded;
    std::string why;
    ASSERT_EQ(CheckRecordFromText(text, loaded, &why), CheckFileResult::Ok) << why;
    // The text still says version 2, so the missing keys are accepted within that format and
    // filled from a default CheckPlan. The version number does not tell whether they are present.
    EXPECT_DOUBLE_EQ(loaded.plan.window, CheckPlan{}.window);
    EXPECT_EQ(loaded.plan.pointTimeoutMs, CheckPlan{}.pointTimeoutMs);
    EXPECT_EQ(loaded.points.size(), check.points.size());
}

TEST(CheckFile, TheFileIsNamedVersionedJson) {
    const std::string text = CheckFileText(AsFoundSample());
    JsonValue root;
    ASSERT_TRUE(ParseJson(text, root));
    EXPECT_EQ(root.MemberText("format"), "vornel-check");
    ASSERT_NE(root.Member("version"), nullptr);
    // The parser keeps a number as the characters in the file, so it is compared as text.
    EXPECT_EQ(root.Member("version")->text, "2");
    EXPECT_EQ(root.MemberText("stage"), "as-found");
    // The unit and the set the check was judged against.
    const JsonValue* unit = root.Member("unit");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->MemberText("serial_no"), "SN17");
    EXPECT_EQ(unit->MemberText("type"), "G100");
    EXPECT_EQ(unit->MemberText("firmware"), "Vornel 1.0.7");
    // A SHA-256 digest is 32 bytes, two hex digits each. The memory image below it is 256 bytes,
    // so 512 digits.
    EXPECT_EQ(unit->MemberText("parameters_sha256").size(), 64u);
    EXPECT_EQ(unit->MemberText("memory").size(), 512u);
    EXPECT_EQ(CheckFileText(AsLeftSample()).find("\"stage\": \"as-found\""), std::string::npos);
    EXPECT_NE(CheckFileText(AsLeftSample()).find("\"stage\": \"as-left\""), std::string::npos);
}

TEST(CheckFile, ADamagedFileIsRefusedWithItsReasonAndNothingIsTaken) {
    const std::string good = CheckFileText(AsFoundSample());
    // The as-left sample is needed for the case with too many points: its plan runs up and down
    // again, 3 test points giving 2 * 3 - 1 = 5 measured ones. With "falling" set to false the
    // same plan takes only 3.
    const std::string goodLeft = CheckFileText(AsLeftSample());
    struct Case {
        const char* name;
        std::string text;
        CheckFileResult result;
        // Looked for as a part of the message, so a case may give only the piece that matters to
        // it.
        std::string reason;
    };
    // Positions count from 1 and name the offending character. In the line with the stray comma,
    // two spaces and "version": 2, fill columns 1 to 15, so the second comma is column 16. For the
    // repeated "passes" the position is that of the second key's opening quote, column 20. Most
    // edits rely on Replaced changing the first match, which decides the point number expected in
    // the reason. The case without points searches from the end, because the plan has a "points"
    // list of its own further up.
    const std::vector<Case> cases = {
        {"empty", "", CheckFileResult::NotACheck, "not JSON at line 1, column 1"},
        {"cut short", good.substr(0, good.find("\"plan\"") + 12), CheckFileResult::NotACheck, "not JSON at line 8"},
        {"stray comma", Replaced(good, "\"version\": 2,", "\"version\": 2,,"), CheckFileResult::NotACheck,
         "not JSON at line 3, column 16"},
        {"a list", "[1, 2]", CheckFileResult::NotACheck, "not a JSON object"},
        // Readers differ on which of two equal keys counts: neither is believed.
        {"a verdict twice", Replaced(good, "\"passes\": false,", "\"passes\": false, \"passes\": true,"),
         CheckFileResult::NotACheck, "the key \"passes\" a second time in one object at line 6, column 20"},
        {"a format twice", Replaced(good, "\"version\": 2,", "\"version\": 2, \"format\": \"vornel-check\","),
         CheckFileResult::NotACheck, "the key \"format\" a second time in one object at line 3"},
        {"another file", "{\"format\": \"vornel-session\", \"version\": 1}", CheckFileResult::NotACheck,
         "no \"format\": \"vornel-check\""},
        {"later format", Replaced(good, "\"version\": 2,", "\"version\": 4,"), CheckFileResult::NewerFormat,
         "later version of the tool (format 4; this one reads format 3)"},
        {"format 3 without its standards", Replaced(good, "\"version\": 2,", "\"version\": 3,"),
         CheckFileResult::NotACheck, "\"references\" is missing"},
        {"version a text", Replaced(good, "\"version\": 2,", "\"version\": \"2\","), CheckFileResult::NotACheck,
         "\"version\" is not a number"},
        {"unknown stage", Replaced(good, "\"as-found\"", "\"as-was\""), CheckFileResult::NotACheck,
         "\"stage\" is \"as-was\""},
        {"no plan", Replaced(good, "\"plan\"", "\"plans\""), CheckFileResult::NotACheck, "\"plan\" is missing"},
        {"no test points", Replaced(good, "[0, 25, 50, 75, 100]", "[]"), CheckFileResult::NotACheck,
         "plan: it has no test points"},
        {"too many test points",
         Replaced(good, "[0, 25, 50, 75, 100]",
                  "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21]"),
         CheckFileResult::NotACheck, "22 test points; a check takes at most 21"},
        {"percent past 100", Replaced(good, "75, 100]", "75, 100.5]"), CheckFileResult::NotACheck,
         "test point 5 (100.5) is outside -100 to 100"},
        {"points not rising", Replaced(good, "[0, 25, 50, 75, 100]", "[0, 50, 25, 75, 100]"),
         CheckFileResult::NotACheck, "test point 3 does not run on from test point 2"},
        {"tolerance zero", Replaced(good, "\"reading_tolerance\": 0.5", "\"reading_tolerance\": 0"),
         CheckFileResult::NotACheck, "\"reading_tolerance\" is not above 0"},
        {"tolerance negative", Replaced(good, "\"current_tolerance\": 0.5", "\"current_tolerance\": -0.5"),
         CheckFileResult::NotACheck, "\"current_tolerance\" is not above 0"},
        {"window zero", Replaced(good, "\"window\": 10", "\"window\": 0"), CheckFileResult::NotACheck,
         "\"window\" is not above 0"},
        {"point time in parts", Replaced(good, "\"point_timeout_ms\": 60000", "\"point_timeout_ms\": 0.5"),
         CheckFileResult::NotACheck, "\"point_timeout_ms\" is not a whole number"},
        {"a share outside the span past 1", Replaced(good, "\"outside_span\": 0", "\"outside_span\": 1.5"),
         CheckFileResult::NotACheck, "point 1: \"outside_span\" (1.5) is outside -1 to 1"},
        {"most polls outside the span, settled", Replaced(good, "\"outside_span\": 0", "\"outside_span\": 0.6"),
         CheckFileResult::NotACheck, "point 1: \"outside_span\" is half or more"},
        {"unsettled not a flag", Replaced(good, "\"unsettled\": false", "\"unsettled\": 1"), CheckFileResult::NotACheck,
         "point 1: \"unsettled\" is not true or false"},
        {"settle time in parts", Replaced(good, "\"settle_ms\": 2000", "\"settle_ms\": 2000.5"),
         CheckFileResult::NotACheck, "\"settle_ms\" is not a whole number"},
        {"number past a double", Replaced(good, "\"reading\": 25.3", "\"reading\": 1e400"), CheckFileResult::NotACheck,
         "point 2: \"reading\" (1e400) is not a number a double holds"},
        {"reading out of range", Replaced(good, "\"reading\": 25.3", "\"reading\": 5000"), CheckFileResult::NotACheck,
         "point 2: \"reading\" (5000) is outside -3276.8 to 3276.8"},
        {"current out of range", Replaced(good, "\"reported_current\": 8.04", "\"reported_current\": 600"),
         CheckFileResult::NotACheck, "point 2: \"reported_current\" (600) is outside"},
        {"null where a verdict needs a number", Replaced(good, "\"reading\": 25.3", "\"reading\": null"),
         CheckFileResult::NotACheck, "point 2: \"reading\" is not a number"},
        {"a point's pass edited in", Replaced(good, "\"passes\": false, \"error\"", "\"passes\": true, \"error\""),
         CheckFileResult::NotACheck, "point 3: \"passes\" does not follow"},
        {"an error edited within the tolerance", Replaced(good, "\"reading_error\": 0.8", "\"reading_error\": 0.4"),
         CheckFileResult::NotACheck, "point 3: \"reading_passes\" does not follow from \"reading_error\""},
        {"the check's verdict edited in", Replaced(good, "\"passes\": false,", "\"passes\": true,"),
         CheckFileResult::NotACheck, "\"passes\" does not follow from the points' verdicts"},
        {"a meter the plan did not use", Replaced(good, "\"meter_used\": false", "\"meter_used\": true"),
         CheckFileResult::NotACheck, "point 1: \"meter_used\" is not the plan's \"meter\""},
        {"an unknown point error", Replaced(good, "\"error\": \"none\"", "\"error\": \"gremlins\""),
         CheckFileResult::NotACheck, "point 1: \"error\" is \"gremlins\""},
        {"more points than the plan takes", Replaced(goodLeft, "\"falling\": true", "\"falling\": false"),
         CheckFileResult::NotACheck, "it holds 5 points; its plan takes 3"},
        {"no points", good.substr(0, good.rfind("\"points\": [")) + "\"points\": []\n}\n", CheckFileResult::NotACheck,
         "it holds no measured point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with the other sample, so anything taken over from a refused text would show. An
        // empty record would also hide a loader that clears its target before it fails.
        CheckRecord out = AsLeftSample();
        // Comparing the written text covers everything the file keeps, the unit and its set
        // included, which ExpectSameCheck would not.
        const std::string before = CheckFileText(out);
        std::string why;
        EXPECT_EQ(CheckRecordFromText(c.text, out, &why), c.result);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(CheckFileText(out), before) << "the record loaded into is untouched";
    }
}

// Every point is judged again from its own numbers against the set the file
// keeps: an edit that leaves the verdicts consistent with the errors, but not
// the errors with the numbers, is refused; so is a check cut short, a target
// the plan does not give, and a set that is not the one its digest names.
TEST(CheckFile, LoadingJudgesEveryPointAgainAndRefusesWhatDoesNotFollow) {
    const std::string good = CheckFileText(AsFoundSample());
    // The same points judged against another table: 0 to 100 bar over 4 to 12 mA.
    CheckRecord otherTable = AsFoundSample();
    // Only the set is changed; the points keep the errors judged against the 16 mA span. Point 1
    // is 0.01 mA off, which is 0.0625 % of 16 mA but 0.125 % of the 8 mA between 4 and 12, and
    // those are the two numbers in the expected reason.
    otherTable.unit->params.point_current[1] = 1536;
    // The first two points of five, the rest cut off.
    const std::size_t third = good.find("    {\"target\": 50");
    // Searching backwards from the third point finds the end of the second. Keeping one character
    // from there takes the brace and drops the comma, so the shortened list is still valid JSON
    // and is refused for its number of points, not its syntax.
    const std::size_t secondEnd = good.rfind("},", third);
    const std::string cut = good.substr(0, secondEnd + 1) + "\n  ]\n}\n";
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    // Each reason names the stored value first and the recomputed one in brackets. A reading of 80
    // at reference 25 gives an error of 55, while the file still says 0.3. Without a meter the
    // measured current has to be the reported one, so 19.5 is refused against 8.04. The last cases
    // tie the unit together: the digest must fit the memory, the type and serial number must be
    // those in the memory, and the memory must be full length in upper-case hex.
    const std::vector<Case> cases = {
        {"a reading far from its reference, the error kept", Replaced(good, "\"reading\": 25.3", "\"reading\": 80"),
         "point 2: \"reading_error\" (0.3) does not follow from the point's numbers and the unit's set (55)"},
        {"a metered current far from the expected one",
         Replaced(good, "\"measured_current\": 8.04", "\"measured_current\": 19.5"),
         "point 2: \"measured_current\" (19.5) does not follow from the point's numbers and the unit's set (8.04)"},
        {"an error edited with its verdict", Replaced(good, "\"current_error\": 0.25", "\"current_error\": 0.2"),
         "point 2: \"current_error\" (0.2) does not follow"},
        {"an expected current edited", Replaced(good, "\"expected_current\": 8,", "\"expected_current\": 8.04,"),
         "point 2: \"expected_current\" (8.04) does not follow"},
        {"cut to two of five points", cut, "it holds 2 points; its plan takes 5"},
        {"a target not in the plan", Replaced(good, "\"target\": 25,", "\"target\": 30,"),
         "point 2: \"target\" (30) is not the plan's test point there (25)"},
        {"judged against another table", CheckFileText(otherTable),
         "point 1: \"current_error\" (0.0625) does not follow from the point's numbers and the unit's set (0.125)"},
        {"the set edited, not its digest", Replaced(good, "534E3137", "534E3138"),
         "unit: \"parameters_sha256\" is not the digest of \"memory\""},
        {"the serial number edited, not the set", Replaced(good, "\"serial_no\": \"SN17\"", "\"serial_no\": \"SN18\""),
         "unit: \"type\" or \"serial_no\" is not the one in \"memory\""},
        {"a memory image cut short", Replaced(good, "\"memory\": \"FFFF", "\"memory\": \"FF"),
         "unit: \"memory\" is not a memory image of the unit"},
        {"a memory image in lower case", Replaced(good, "\"memory\": \"FFFF", "\"memory\": \"ffFF"),
         "unit: \"memory\" is not a memory image of the unit"},
        {"no unit in format 2", Replaced(good, "\"unit\"", "\"unite\""), "\"unit\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckRecord out = AsLeftSample();
        std::string why;
        EXPECT_EQ(CheckRecordFromText(c.text, out, &why), CheckFileResult::NotACheck);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // Every text here comes from the as-found sample, so a stage that still says as-left shows
        // the load did not reach the record.
        EXPECT_EQ(out.stage, CheckStage::AsLeft) << "the record loaded into is untouched";
    }
}

// A file of the first format names no unit and keeps no set: it is still read,
// with its check naming no unit, written back in that format, and held to what
// can be checked without a set (its verdicts, its number of points).
TEST(CheckFile, AFileOfTheFirstFormatIsReadAsNamingNoUnit) {
    CheckRecord unnamed = AsFoundSample();
    // Without a unit there is no set to keep, and the writer falls back to format 1 by itself; the
    // caller does not choose the version.
    unnamed.unit.reset();
    const std::string text = CheckFileText(unnamed);
    EXPECT_NE(text.find("\"version\": 1,"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"unit\""), std::string::npos) << text;
    CheckRecord out;
    std::string why;
    ASSERT_EQ(CheckRecordFromText(text, out, &why), CheckFileResult::Ok) << why;
    // Needs its own check, as ExpectSameCheck does not look at the unit.
    EXPECT_FALSE(out.unit.has_value());
    ExpectSameCheck(out, unnamed);
    EXPECT_EQ(CheckFileText(out), text);

    // The same cut as in the test above, after the second of five points. The number of points
    // follows from the plan alone, so it is enforced without a set.
    const std::size_t third = text.find("    {\"target\": 50");
    const std::string cut = text.substr(0, text.rfind("},", third) + 1) + "\n  ]\n}\n";
    EXPECT_EQ(CheckRecordFromText(cut, out, &why), CheckFileResult::NotACheck);
    EXPECT_NE(why.find("it holds 2 points; its plan takes 5"), std::string::npos) << why;
}

TEST(CheckFile, TheLoadErrorNamesTheFileAndTheReason) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string damaged = folder.File("damaged check.json");
    folder.Write("damaged check.json", "{\"format\": \"vornel-check\",\n  \"version\": 1,\n  oops}\n");
    CheckRecord out;
    std::string error;
    EXPECT_EQ(LoadCheckRecord(damaged, out, &error), CheckFileResult::NotACheck);
    // The whole message is fixed here, so a change of its wording has to be made in this test too.
    EXPECT_EQ(error,
              "Cannot read the check file \"" + damaged + "\": it is not a check file (not JSON at line 3, column 3)");

    const std::string missing = folder.File("missing.json");
    // A file that is not there is told apart from one that is no check, so a caller can treat the
    // two differently.
    EXPECT_EQ(LoadCheckRecord(missing, out, &error), CheckFileResult::CannotOpen);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

TEST(CheckFile, AFileLargerThanAnyCheckIsNotRead) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // A valid file padded past the input limit with white space JSON allows.
    folder.Write("huge.json", CheckFileText(AsFoundSample()) + std::string(MAX_INPUT_BYTES, ' '));
    CheckRecord out;
    std::string error;
    EXPECT_EQ(LoadCheckRecord(folder.File("huge.json"), out, &error), CheckFileResult::CannotOpen);
    EXPECT_NE(error.find("huge.json"), std::string::npos) << error;
    // The record started out empty and has to stay so.
    EXPECT_TRUE(out.points.empty());
}

TEST(CheckFile, ASaveReplacesTheWholeOldFile) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.File("check.json");
    // If the old bytes were overwritten in place, the x characters past the new text would remain
    // and the load below would fail as no JSON.
    folder.Write("check.json", CheckFileText(AsLeftSample()) + std::string(5000, 'x'));
    // A caller that does not want the message may pass null for it, in saving as in loading.
    ASSERT_EQ(SaveCheckRecord(path, AsFoundSample(), nullptr), CheckFileResult::Ok);
    CheckRecord out;
    ASSERT_EQ(LoadCheckRecord(path, out, nullptr), CheckFileResult::Ok);
    ExpectSameCheck(out, AsFoundSample());
}

TEST(CheckFile, ASaveThatCannotBeMadeSaysWhere) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The first target lies in a folder that does not exist, which a save does not create; the
    // second is itself a folder.
    for (const std::string& target : {folder.File("no/folder/check.json"), folder.Path()}) {
        std::string error;
        EXPECT_EQ(SaveCheckRecord(target, AsFoundSample(), &error), CheckFileResult::CannotWrite) << target;
        EXPECT_NE(error.find(target), std::string::npos) << error;
    }
}

}  // namespace

// A check taken with reference standards keeps them as they stood, in format
// 3; one taken with none stays in format 2, byte for byte as before.
TEST(CheckFile, TheStandardsUsedAreKeptInFormatThree) {
    CheckRecord check = AsFoundSample();
    // Taken before the standards are added, to compare with the text after they are cleared again.
    const std::string before = CheckFileText(check);
    // The values are in the order in which the file writes them: id, kind, serial, certificate,
    // due, uncertainty, overdue. The second standard leaves serial and uncertainty empty; they are
    // written as empty strings, not left out, and load that way.
    check.references = {{"PR-07", "pressure reference", "8841", "C-2026-118", "2027-03-31", "0.02 % FS", false},
                        {"CM-2", "current meter", "", "K-77", "2026-12-31", "", true}};
    const std::string text = CheckFileText(check);
    EXPECT_NE(text.find("\"version\": 3,"), std::string::npos) << text;
    EXPECT_NE(text.find("{\"id\": \"CM-2\", \"kind\": \"current meter\", \"serial\": \"\", \"certificate\": \"K-77\", "
                        "\"due\": \"2026-12-31\", \"uncertainty\": \"\", \"overdue\": true}"),
              std::string::npos)
        << text;
    CheckRecord loaded;
    std::string why;
    ASSERT_EQ(CheckRecordFromText(text, loaded, &why), CheckFileResult::Ok) << why;
    EXPECT_EQ(loaded.references, check.references);
    EXPECT_EQ(CheckFileText(loaded), text);
    // The version depends on what the record holds when it is written: with the list empty the
    // check goes back to format 2.
    check.references.clear();
    EXPECT_EQ(CheckFileText(check), before);

    // A single standard, so that each edit below hits reference 1.
    check.references = {{"PR-07", "pressure reference", "8841", "C-2026-118", "2027-03-31", "", false}};
    const std::string good = CheckFileText(check);
    struct Case {
        std::string text;
        const char* reason;
    };
    // 2027-02-30 has the right shape but is no day of the calendar, so the date is checked beyond
    // its pattern. An empty "id" is refused although other texts may be empty. The inserted 7
    // becomes the first entry of the list, which makes it reference 1.
    const std::vector<Case> cases = {
        {Replaced(good, "\"2027-03-31\"", "\"31.03.2027\""), "reference 1: \"due\" is not a date (YYYY-MM-DD)"},
        {Replaced(good, "\"2027-03-31\"", "\"2027-02-30\""), "reference 1: \"due\" is not a date"},
        {Replaced(good, "\"id\": \"PR-07\"", "\"id\": \"\""), "reference 1: \"id\" is empty"},
        {Replaced(good, ", \"overdue\": false", ""), "reference 1: \"overdue\" is missing"},
        {Replaced(good, "{\"id\"", "7, {\"id\""), "reference 1: it is not an object"},
        {Replaced(good, "\"references\": [", "\"references\": {"), "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Starts without references, so the last expectation shows that none were taken from the
        // refused text.
        CheckRecord untouched;
        EXPECT_EQ(CheckRecordFromText(c.text, untouched, &why), CheckFileResult::NotACheck);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(untouched.references.empty());
    }
}
