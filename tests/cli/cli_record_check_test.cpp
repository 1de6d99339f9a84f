// vornel-cli record --check: measured checks saved by a session go into the
// record, at most one as found and one as left, the stage read from each file;
// a check of another unit is refused, one of other parameters or naming no unit
// noted, and the record names the unit at the port.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "files/CalFile.h"
#include "files/CheckFile.h"
#include "files/ParameterDigest.h"
#include "session/WriteIdentity.h"
#include "support/SampleChecks.h"

namespace {

// Every test starts from one agreed state: the simulated unit and the as-found file hold the same
// sample set, so a refusal or note comes from what the test changes or from the check files it
// passes.
class CliRecordCheckTest : public CliSessionTest {
protected:
    CliRecordCheckTest() {
        // The member initialisers below have already run when this body starts, so found holds its
        // path. EXPECT is used because the ASSERT macros return from the function and cannot stand
        // in a constructor.
        sim.LoadParams(SampleRecord());
        EXPECT_EQ(SaveCalFile(found, SampleRecord(), nullptr), CalFileResult::Ok);
    }
    // Returns the path so that a call can stand inside an argument list. A failed save is reported
    // by EXPECT but the path is still returned; ASSERT would not compile in a function that
    // returns a value.
    std::string CheckFile(const std::string& name, const CheckRecord& check) {
        const std::string path = dir.File(name);
        EXPECT_EQ(SaveCheckRecord(path, check, nullptr), CheckFileResult::Ok);
        return path;
    }

    std::string found = dir.File("found.cal");
    std::string record = dir.File("record.txt");
};

TEST(CliRecordCheckArgs, CheckIsRepeatableAndKeepsItsOrder) {
    CliOptions o;
    std::string error;
    // Both spellings of the option are mixed, "--check X" and "--check=X", and the as-left file
    // comes first. The parser must keep the order of the command line and leave the sorting by
    // stage to the command.
    ASSERT_EQ(
        ParseCliArgs({"record", "--as-found", "a.cal", "--check", "left.json", "--check=found.json", "--port", "COM1"},
                     &o, &error),
        ParseOutcome::Run)
        << error;
    EXPECT_EQ(o.checkFiles, (std::vector<std::string>{"left.json", "found.json"}));
    EXPECT_NE(CliUsage().find("record --as-found FOUND.cal [--check CHECK.json]..."), std::string::npos);
}

TEST_F(CliRecordCheckTest, BothChecksGoIntoTheRecordWhateverTheirOrder) {
    // The as-left file is passed first, so a command that went by position would swap the two
    // stages and their results.
    const std::string left = CheckFile("left.json", AsLeftSample());
    const std::string first = CheckFile("found.json", AsFoundSample());
    ASSERT_EQ(Run({"record", "--as-found", found, "--check", left, "--check", first, "-o", record}), EXIT_OK)
        << err.str();
    const std::string text = Slurp(record);
    EXPECT_NE(text.find("Check as found : FAIL (3 of 5 points pass), taken 2026-12-16 10:05:00 +01:00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Check as left  : PASS (5 of 5 points pass), taken 2026-12-16 10:40:00 +01:00\n"),
              std::string::npos);
    // Compares positions in the text: the as-found section must come first although its file was
    // given second.
    EXPECT_LT(text.find("Measured check as found"), text.find("Measured check as left"));
    EXPECT_NE(text.find("FAIL reading"), std::string::npos);
}

TEST_F(CliRecordCheckTest, OneCheckLeavesTheOtherStageWithoutAndNoneSaysSo) {
    ASSERT_EQ(Run({"record", "--as-found", found, "--check", CheckFile("left.json", AsLeftSample()), "-o", record}),
              EXIT_OK)
        << err.str();
    // One search string spans both lines, so it also pins that the two stages stand next to each
    // other, as found first, even when only one has a check.
    EXPECT_NE(Slurp(record).find("Check as found : no measured check\nCheck as left  : PASS"), std::string::npos);

    // Writes to the same path as the run above, so an existing record is replaced and Slurp below
    // sees only the HTML.
    ASSERT_EQ(Run({"record", "--as-found", found, "--html", "-o", record}), EXIT_OK) << err.str();
    const std::string html = Slurp(record);
    EXPECT_NE(html.find("<th align=\"left\">Check as found</th><td>no measured check</td>"), std::string::npos);
    EXPECT_NE(html.find("<th align=\"left\">Check as left</th><td>no measured check</td>"), std::string::npos);
}

TEST_F(CliRecordCheckTest, ASecondCheckOfTheSameStageIsRefusedBeforeThePortIsOpened) {
    const std::string one = CheckFile("one.json", AsFoundSample());
    CheckRecord again = AsFoundSample();
    // The changed time makes the two files differ, so the refusal rests on the shared stage and
    // not on identical content.
    again.takenAt = "later";
    const std::string two = CheckFile("two.json", again);
    EXPECT_EQ(Run({"record", "--as-found", found, "--check", one, "--check", two, "-o", record}), EXIT_USAGE);
    // The message names the later file first and then the one that already holds the stage, so
    // swapping the arguments would swap the paths.
    EXPECT_NE(err.str().find("record: " + two + " holds a check as found, and so does " + one +
                             "; a record takes one check as found and one as left"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(CountFrames("S"), 0) << "the unit is never asked";
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(CliRecordCheckTest, ACheckOfAnotherUnitIsRefusedWithBothNames) {
    // Each pass changes one field and leaves the other as in the sample, so a difference in either
    // the serial number or the type is enough for a refusal.
    for (const char* field : {"serial", "type"}) {
        SCOPED_TRACE(field);
        CheckRecord other = AsFoundSample();
        // SetText writes into the chosen field; in the second pass the type itself becomes
        // "SN4711" while the serial number stays. IdentityText below is built from the same
        // altered set, so the expected message follows the change.
        SetText(std::string(field) == "serial" ? other.unit->params.serial_no : other.unit->params.type, "SN4711");
        const std::string path = CheckFile("other.json", other);
        EXPECT_EQ(Run({"record", "--as-found", found, "--check", path, "-o", record}), EXIT_USAGE);
        EXPECT_NE(
            err.str().find("record: " + path + " is a check of another unit (" + IdentityText(other.unit->params) +
                           ") than the one connected (serial no SN17, type G100); nothing was written"),
            std::string::npos)
            << err.str();
        EXPECT_FALSE(std::filesystem::exists(record));
    }
}

// The record's header names the unit read from the port, not the as-found
// file's; each check names its unit and the digest of its set, and a check of
// other parameters than the record's, or of no named unit, is noted.
TEST_F(CliRecordCheckTest, TheRecordNamesTheUnitAtThePortAndWhatEachCheckWasTakenOn) {
    // The as-found file loses its serial number while the unit keeps SN17, so an SN17 taken from
    // that file cannot satisfy the checks below. It replaces the file the fixture saved.
    CalParams unnamedFile = SampleRecord();
    SetText(unnamedFile.serial_no, "");
    ASSERT_EQ(SaveCalFile(found, unnamedFile, nullptr), CalFileResult::Ok);
    // As found against the unit's own set; as left against another table.
    const CheckRecord ownSet = JudgedCheck(
        CheckStage::AsFound, CheckPlan{},
        {{0.0, 0.0, 4.0}, {25.0, 25.0, 8.0}, {50.0, 50.0, 12.0}, {75.0, 75.0, 16.0}, {100.0, 100.0, 20.0}},
        "2026-12-16 10:05:00 +01:00", SampleRecord());
    // The points of ownSet lie on a straight line from 4 to 20 over 0 to 100, for example 4 + 16 ×
    // 25 / 100 = 8 at 25. The set it names is the one loaded in the unit.
    const std::string foundCheck = CheckFile("found.json", ownSet);
    const std::string leftCheck = CheckFile("left.json", AsLeftSample());
    ASSERT_EQ(Run({"record", "--as-found", found, "--check", foundCheck, "--check", leftCheck, "-o", record}), EXIT_OK)
        << err.str();
    const std::string text = Slurp(record);
    EXPECT_NE(text.find("Unit           : type G100, serial no SN17, firmware "), std::string::npos) << text;
    EXPECT_NE(text.find("Unit           : type G100, serial no SN17, firmware Vornel 1.0.7\n"), std::string::npos);
    EXPECT_NE(text.find("Parameters     : sha256 " + ParameterDigest(SampleRecord()) + "\n"), std::string::npos);
    EXPECT_NE(text.find("Parameters     : sha256 " + ParameterDigest(CheckedTable()) + "\n"), std::string::npos);
    // Built once and looked for twice, since the record and standard error must carry the same
    // wording.
    const std::string note = "The check as left (" + leftCheck + ") was taken against other parameters (sha256 " +
                             ParameterDigest(CheckedTable()) + ") than the record's as-found or as-left set";
    EXPECT_NE(text.find(note), std::string::npos) << text;
    EXPECT_NE(err.str().find(note), std::string::npos) << err.str();
    // The as-found file was altered above, but this check's set equals the one read from the unit.
    // Matching either of the record's two sets is enough to go without a note.
    EXPECT_EQ(err.str().find("The check as found"), std::string::npos) << "the as-found check is of the unit's set";

    // A check of the first format names no unit: kept, with a note.
    CheckRecord unnamed = AsLeftSample();
    // Without a unit there is no identity to compare, so the refusal for another unit cannot apply
    // and the command still ends with EXIT_OK.
    unnamed.unit.reset();
    const std::string old = CheckFile("old.json", unnamed);
    ASSERT_EQ(Run({"record", "--as-found", found, "--check", old, "-o", record}), EXIT_OK) << err.str();
    EXPECT_NE(Slurp(record).find("The check as left (" + old + ") names no unit"), std::string::npos) << Slurp(record);
    EXPECT_NE(Slurp(record).find("Unit           : not named (a check file of an earlier format)"), std::string::npos);
}

TEST_F(CliRecordCheckTest, ACheckFileThatCannotBeUsedEndsTheCommandWithItsReason) {
    const std::string damaged = dir.File("damaged.json");
    {
        // The inner scope closes the stream, so the bytes are on disk before the command reads
        // them. The text is 40 characters long and breaks off after a comma, which is why the
        // expected message points at column 41, just past the end.
        std::ofstream file(damaged, std::ios::binary);
        file << "{\"format\": \"vornel-check\", \"version\": 1,";
    }
    const std::string missing = dir.File("missing.json");
    const std::string calFile = found;  // a calibration file is not a check
    struct Case {
        std::string path;
        std::string says;
    };
    const std::vector<Case> cases = {
        {damaged, "cannot read " + damaged + ": it is not a check file (not JSON at line 1, column 41)"},
        {missing, "cannot read " + missing + ": no such file\n"},
        {calFile, "it is not a check file (not JSON at line 1, column 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A file that cannot be read as a check gives EXIT_FILE, whereas a readable check that
        // does not fit the record gives EXIT_USAGE in the tests above.
        EXPECT_EQ(Run({"record", "--as-found", found, "--check", c.path, "-o", record}), EXIT_FILE);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_FALSE(std::filesystem::exists(record));
    }
    // Stands after the loop, so it covers all three runs.
    EXPECT_EQ(CountFrames("S"), 0) << "the unit is never asked";
}

}  // namespace
