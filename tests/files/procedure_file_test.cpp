// The procedure file: written and read back whole, refused with a reason that
// names where and what, and chosen by name in the procedures folder.

#include <gtest/gtest.h>

#include <string>

#include "files/ProcedureFile.h"
#include "files/LineEnd.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"

namespace {

// Checks procedures from their text form to their use: writing and parsing, the exact reason for
// each refusal, finding one by name in a folder, and deciding which adjustments are due. Sample
// gives each field it sets a value that differs from the default procedure, so a field lost on the
// way back shows up. Most refusal cases come from DefaultWith, which changes one spot in the
// default's text, so that a single rule is broken at a time.
Procedure Sample() {
    Procedure p;
    p.name = "g100-pressure";
    p.unitType = "G100";
    p.tagPattern = "PT-1*";
    p.plan.points = {0, 10, 50, 90, 100};
    p.plan.falling = true;
    p.plan.readingTolerance = 0.25;
    p.plan.meter = true;
    p.table = AdjustWhen::Always;
    p.loopTrim = AdjustWhen::WhenAsFoundFails;
    p.trimBandMa = 0.004;
    p.intervalDays = 180;
    p.references = {"pressure reference", "current meter"};
    return p;
}

// Drops every carriage return, so that expected texts written with plain newlines match whichever
// line ending the file text uses.
std::string Unix(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// The default procedure's file with `from` replaced by `to`.
std::string DefaultWith(const std::string& from, const std::string& to) {
    // Only the first match is replaced. If the text is not found, the test is marked as failed and
    // the text returned unchanged, because calling replace with npos would throw.
    std::string text = Unix(ProcedureFileText(DefaultProcedure()));
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

TEST(ProcedureFile, TheDefaultIsTodaysDefaultCheck) {
    // Pins down the whole text, including key order and number format, so any change to a default
    // value or to the layout shows here.
    EXPECT_EQ(Unix(ProcedureFileText(DefaultProcedure())),
              "{\n"
              "  \"format\": \"vornel-procedure\",\n"
              "  \"version\": 1,\n"
              "  \"name\": \"default\",\n"
              "  \"unit_type\": \"\",\n"
              "  \"tag_pattern\": \"\",\n"
              "  \"plan\": {\"points\": [0, 25, 50, 75, 100], \"scale\": \"% of span\", \"falling\": false, "
              "\"reading_tolerance\": 0.5, \"current_tolerance\": 0.5, \"meter\": false, \"settle_band\": 0.1, "
              "\"settle_ms\": 2000, \"window\": 10, \"point_timeout_ms\": 60000},\n"
              "  \"adjust\": {\"table\": \"when-as-found-fails\", \"loop_trim\": \"never\", \"zero\": \"never\"},\n"
              "  \"trim_band_ma\": 0.002,\n"
              "  \"interval_days\": 365,\n"
              "  \"references\": []\n"
              "}\n");
}

TEST(ProcedureFile, ReadsBackWhatItWrites) {
    const std::string text = ProcedureFileText(Sample());
    Procedure back;
    std::string why;
    ASSERT_EQ(ProcedureFromText(text, back, &why), ProcedureFileResult::Ok) << why;
    // Writing the parsed procedure again and comparing texts covers every field the file holds,
    // without needing an equality operator for Procedure. The text keeps its own line endings, so
    // those must be readable too.
    EXPECT_EQ(ProcedureFileText(back), text);
    EXPECT_EQ(back.tagPattern, "PT-1*");
    EXPECT_EQ(back.loopTrim, AdjustWhen::WhenAsFoundFails);
    EXPECT_EQ(back.references.size(), 2u);
}

TEST(ProcedureFile, RefusesWithWhereAndWhat) {
    // One refused text, the kind of refusal, and the complete message expected for it, not just a
    // part.
    struct Case {
        std::string text;
        ProcedureFileResult result;
        std::string why;
    };
    const Case cases[] = {
        {"{\n  \"format\": \"vornel-procedure\",\n  \"version\": 1,\n  \"name\": x\n}",
         ProcedureFileResult::NotAProcedure, "it is not a procedure file (not JSON at line 4, column 11)"},
        {"{\"format\": \"vornel-procedure\", \"format\": \"vornel-procedure\"}", ProcedureFileResult::NotAProcedure,
         "it is not a procedure file (the key \"format\" a second time in one object at line 1, column 32)"},
        {"{\"format\": \"vornel-check\", \"version\": 1}", ProcedureFileResult::NotAProcedure,
         "it is not a procedure file (no \"format\": \"vornel-procedure\")"},
        {DefaultWith("\"version\": 1", "\"version\": 2"), ProcedureFileResult::NewerFormat,
         "it was written by a later version of the tool (format 2; this one reads format 1)"},
        {DefaultWith("\"reading_tolerance\": 0.5", "\"reading_tolerance\": 150"), ProcedureFileResult::NotAProcedure,
         "plan: \"reading_tolerance\" (150) is outside -100 to 100"},
        {DefaultWith("\"reading_tolerance\": 0.5", "\"reading_tolerance\": 0"), ProcedureFileResult::NotAProcedure,
         "plan: The reading tolerance must be a number above 0 % of the span."},
        {DefaultWith("[0, 25, 50, 75, 100]", "[0, 50, 25]"), ProcedureFileResult::NotAProcedure,
         "plan: Test points must run from the 0 % end of the span towards the 100 % end: point 3 (25 %) is not "
         "past point 2 (50 %)."},
        {DefaultWith("\"zero\": \"never\"", "\"zero\": \"sometimes\""), ProcedureFileResult::NotAProcedure,
         "adjust: \"zero\" is \"sometimes\", not \"never\", \"when-as-found-fails\" or \"always\""},
        {DefaultWith("\"zero\": \"never\"", "\"zero\": \"always\""), ProcedureFileResult::NotAProcedure,
         "adjust: \"table\" and \"zero\" are both adjusted; the table's positions already hold the zero, so adjust "
         "one of them"},
        {DefaultWith("\"interval_days\": 365", "\"interval_days\": 0.5"), ProcedureFileResult::NotAProcedure,
         "\"interval_days\" is not a whole number from 1 to 3660"},
        {DefaultWith("\"name\": \"default\"", "\"name\": \"../x\""), ProcedureFileResult::NotAProcedure,
         "\"name\" is not a procedure name (1 to 64 letters, digits, '-', '_' or '.', not starting with '.')"},
        {DefaultWith("\"trim_band_ma\": 0.002,\n", ""), ProcedureFileResult::NotAProcedure,
         "\"trim_band_ma\" is missing"},
    };
    for (const Case& c : cases) {
        // Filled in beforehand so that a refused parse which still wrote to it would show. The
        // default's text holds the name "default", so a leak would replace "g100-pressure".
        Procedure out = Sample();
        std::string why;
        EXPECT_EQ(ProcedureFromText(c.text, out, &why), c.result) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
        EXPECT_EQ(out.name, "g100-pressure") << "a refused file takes nothing";
    }
}

#ifndef _WIN32
// Left out on Windows, because XDG_CONFIG_HOME is a convention of Unix-like desktops.
TEST(ProcedureFile, KeptInTheUsersSettingsFolder) {
    const ScopedEnv config("XDG_CONFIG_HOME", "/home/tech/.config");
    EXPECT_EQ(UserProceduresFolder(), "/home/tech/.config/vornel/procedures");
}
#endif

TEST(ProcedureFile, ChosenByNameInTheProceduresFolder) {
    ScratchFolder home;
    ASSERT_TRUE(home.Ok());
    const std::string folder = home.File("procedures");
    home.Write("procedures/g100-pressure.json", ProcedureFileText(Sample()));
    // The content is valid but names g100-pressure, so only the comparison of file name and inner
    // name can refuse it.
    home.Write("procedures/wrong-name.json", ProcedureFileText(Sample()));
    home.Write("procedures/notes.txt", "not a procedure");

    Procedure found;
    std::string error;
    ASSERT_EQ(FindProcedure(folder, "g100-pressure", found, &error), ProcedureFileResult::Ok) << error;
    EXPECT_EQ(found.unitType, "G100");
    // No file for the default: the built-in one.
    ASSERT_EQ(FindProcedure(folder, "default", found, &error), ProcedureFileResult::Ok);
    // found still holds the G100 procedure from the lookup before, so comparing the whole text
    // shows that every written field was replaced by the built-in one.
    EXPECT_EQ(ProcedureFileText(found), ProcedureFileText(DefaultProcedure()));
    EXPECT_EQ(FindProcedure(folder, "other", found, &error), ProcedureFileResult::UnknownName);
    EXPECT_EQ(error, "There is no procedure \"other\" in \"" + folder + "\"");
    EXPECT_EQ(FindProcedure(folder, "wrong-name", found, &error), ProcedureFileResult::NotAProcedure);
    EXPECT_EQ(error, "Cannot use the procedure file \"" + ProcedurePath(folder, "wrong-name") +
                         "\": it holds the procedure \"g100-pressure\", not \"wrong-name\"");
    // The list goes by file names: wrong-name is in it although looking it up is refused, and
    // notes.txt is left out.
    EXPECT_EQ(ProcedureNames(folder), (std::vector<std::string>{"g100-pressure", "wrong-name"}));
    // A path is loaded as it stands.
    ASSERT_EQ(ChooseProcedure("", ProcedurePath(folder, "wrong-name"), found, &error), ProcedureFileResult::Ok);
}

TEST(Procedure, AppliesToItsTypeAndTags) {
    const Procedure p = Sample();
    // The star stands for the rest of the tag: PT-17 fits PT-1*, while PT-27 already differs at
    // the 2. Type and tag must both fit.
    EXPECT_TRUE(ProcedureApplies(p, "G100", "PT-17"));
    EXPECT_FALSE(ProcedureApplies(p, "G100", "PT-27"));
    EXPECT_FALSE(ProcedureApplies(p, "G200", "PT-17"));
    // The default has an empty type and an empty pattern, and these accept any unit, even one
    // without a tag.
    EXPECT_TRUE(ProcedureApplies(DefaultProcedure(), "anything", ""));
    // The second argument says whether the as-found check passed. It matters only for
    // WhenAsFoundFails; Always and Never ignore it.
    EXPECT_TRUE(AdjustmentDue(AdjustWhen::WhenAsFoundFails, false));
    EXPECT_FALSE(AdjustmentDue(AdjustWhen::WhenAsFoundFails, true));
    EXPECT_TRUE(AdjustmentDue(AdjustWhen::Always, true));
    EXPECT_FALSE(AdjustmentDue(AdjustWhen::Never, false));
    // The default adjusts the table only after a failed check, so a passed one leaves nothing to
    // propose.
    EXPECT_TRUE(Propose(DefaultProcedure(), true).None());
    // Sample always adjusts the table and trims the loop only on failure: a failed check proposes
    // both, a passed one the table alone. Sample does not set zero, and it is proposed in neither
    // case.
    const ProposedAdjustments failed = Propose(p, false);
    EXPECT_TRUE(failed.table && failed.loopTrim && !failed.zero);
    const ProposedAdjustments passed = Propose(p, true);
    EXPECT_TRUE(passed.table && !passed.loopTrim && !passed.zero);
}
