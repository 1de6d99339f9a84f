// vornel-cli's reference standards against the simulated unit, with the log
// and the calibration history in a scratch folder: the register entered,
// renewed and retired through `references`, a check refused before anything is
// sent for a standard unknown, retired or past its due date, an overdue one
// used when allowed and marked, the standards each check was taken with (as
// they stood then) in its event and its file, and `history --reference`.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliSessionLogFixture.h"
#include "cli/ReferencesCommand.h"
#include "files/CheckFile.h"
#include "model/unit/Angles.h"
#include "model/CheckTables.h"
#include "model/unit/LinTable.h"

namespace {

// Runs the register of reference standards, and the checks that cite it, against the simulated
// unit over one scratch folder. SetUp enters three standards: one in date, one a day overdue and
// one retired, so each fixture test starts from the same register. References and Command run
// commands that need no unit, while Check runs a logged check whose callback moves the pointer to
// each target. The two routes meet in the folder, where a test reads back the log and the history.
// Command empties out and err first, so their text must be examined before the next command. The
// last test needs no fixture: it only parses arguments.
class CliReferencesTest : public CliSessionLogTest {
protected:
    void SetUp() override {
        CalParams table = PlainTable();
        // The history lines name the unit by type and serial number, so the later search for "G100
        // SN17" rests on these two texts.
        SetText(table.serial_no, "SN17");
        SetText(table.type, "G100");
        sim.LoadParams(table);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-filled register.
        ASSERT_EQ(References({"add", "PR-07", "--kind", "pressure reference", "--serial", "8841", "--certificate",
                              "C-1", "--due", "2007-12-31", "--uncertainty", "0.02 % FS"}),
                  EXIT_OK)
            << err.str();
        EXPECT_EQ(out.str(), "references: PR-07 entered: certificate C-1, due 2007-12-31\n");
        // Today is 2007-03-05: due yesterday is overdue.
        ASSERT_EQ(References({"add", "CM-2", "--kind", "current meter", "--certificate", "K-7", "--due", "2007-03-04"}),
                  EXIT_OK);
        // The due date lies ahead of today, so retirement alone makes OLD-1 unusable. It is given
        // no kind or serial number, which `references list` later shows as dashes.
        ASSERT_EQ(References({"add", "OLD-1", "--certificate", "X-1", "--due", "2008-01-01"}), EXIT_OK);
        // Must follow the entry above, because retiring an ID that is not in the register is
        // refused. These four commands leave log entries 0 to 3, and the list test takes the day
        // of retirement from entry 3.
        ASSERT_EQ(References({"retire", "OLD-1", "--reason", "dropped"}), EXIT_OK);
    }

    // Takes the arguments by value because it puts the command word in front of them.
    int References(std::vector<std::string> args) {
        args.insert(args.begin(), "references");
        return Command(args);
    }
    // A command that needs no unit, as vornel-cli's main runs it.
    int Command(const std::vector<std::string>& args) {
        // Both streams are emptied so that a comparison of the whole text sees this command's
        // output and nothing older.
        out.str("");
        err.str("");
        const CliOptions options = Options(args);
        const CliConsole console{out, err, false};
        // Anything but `history` falls through to the register command, so this helper suits just
        // those two. The register command is also handed today's date as text, against which CM-2
        // is a day overdue.
        if (options.command == CliCommand::History) return RunReferenceHistory(options, folder, console);
        return RunReferencesCommand(options, folder, IsoDateText(today), console);
    }
    // A check from a points file, the pointer brought to each target.
    int Check(std::vector<std::string> args) {
        const std::string points = dir.File("points.csv");
        // The stream is a temporary, closed at the end of the statement, so the three points are
        // on disk before the check opens the file.
        std::ofstream(points, std::ios::binary) << "0,0\n50,50\n100,100\n";
        // Goes in front, so the caller's own options follow the points file and the settling time.
        args.insert(args.begin(), {"check", "--points-file", points, "--settle", "0.5"});
        return RunLogged(args, [this](CliSession& s) {
            // Without a current target the pointer is null and the simulated pointer stays where
            // it was.
            if (const CheckTarget* target = s.Check().CurrentTarget()) {
                // The target becomes reading counts and then, through the table SetUp loaded, a
                // position. With another table here the unit would read something other than the
                // target, and the history would not list the check as a pass.
                const int16_t reading = static_cast<int16_t>(target->target * READING_COUNTS_PER_UNIT);
                sim.SetToolPosition(static_cast<uint16_t>(ReadingToPos(PlainTable(), reading)));
            }
        });
    }
    // Drops the events that begin with the ten characters "reference-". SetUp has already logged
    // its register entries, so an empty result means that no check or unit event was added.
    std::vector<std::string> UnitEvents() {
        std::vector<std::string> events;
        for (const SessionLogEntry& e : Entries())
            if (e.event.compare(0, 10, "reference-") != 0) events.push_back(e.event);
        return events;
    }
};

}  // namespace

TEST_F(CliReferencesTest, AStandardThatCannotBeUsedIsRefusedBeforeAnythingIsSent) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // PR-07 is in date, so the first case shows that one unusable standard refuses the whole
    // check. The second shows that the overdue option does not cover a retired standard, and the
    // third that PR-7 does not match PR-07. The second text stops before the day of retirement,
    // which is not fixed in the test.
    const std::vector<Case> cases = {
        {{"--reference", "PR-07", "--reference", "CM-2"},
         "check: refused, reference CM-2 (current meter, certificate K-7) was due 2007-03-04: its certificate has run "
         "out (--allow-overdue-reference uses it, and the check is marked); nothing was sent"},
        {{"--reference", "OLD-1", "--allow-overdue-reference"}, "reference OLD-1 (certificate X-1) was retired on "},
        {{"--reference", "PR-7"}, "reference PR-7 is not in the register (vornel-cli references list)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(Check(c.args), EXIT_REFERENCE);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        // No tick was counted, so the refusal came before the session began to step.
        EXPECT_EQ(ticks, 0);
        EXPECT_TRUE(UnitEvents().empty());
    }
}

// A register that cannot be read is no register: the check is refused, with
// the history's own message, before anything is sent.
TEST_F(CliReferencesTest, AHistoryThatCannotBeReadRefusesTheCheckBeforeAnythingIsSent) {
    // Replaces the whole database with 4096 letters, so nothing that SetUp stored can be found in
    // it.
    std::ofstream(folder + "/history.db", std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    // PR-07 is in date and would be accepted, so the damaged file is the sole reason to refuse.
    // The exit status is therefore the one for files, not the one for references.
    EXPECT_EQ(Check({"--reference", "PR-07"}), EXIT_FILE);
    EXPECT_NE(err.str().find("check: the reference standards cannot be looked up: the calibration history "),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("it is not a database, or it is damaged"), std::string::npos) << err.str();
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(UnitEvents().empty());
    // Without --reference the check goes on: the log has it, the history takes it later.
    EXPECT_EQ(Check({}), EXIT_OK) << err.str();
}

TEST_F(CliReferencesTest, TheCheckNamesItsStandardsAsTheyStoodAndTheHistoryFindsIt) {
    const std::string file = dir.File("check.json");
    // CM-2 is overdue and passes because of the option. The saved file gives a second record of
    // the standards to compare with the log.
    ASSERT_EQ(Check({"--reference", "PR-07", "--reference", "CM-2", "--allow-overdue-reference", "-o", file}), EXIT_OK)
        << err.str();
    EXPECT_NE(out.str().find("reference CM-2: certificate K-7, due 2007-03-04 (OVERDUE)\n"), std::string::npos)
        << out.str();
    EXPECT_NE(err.str().find("note: reference CM-2 (current meter, certificate K-7) was due 2007-03-04"),
              std::string::npos)
        << err.str();
    const std::vector<SessionLogEntry> entries = Entries();
    // Searched by name because the register entries from SetUp and the check's other events share
    // the log.
    const auto checked = std::find_if(entries.begin(), entries.end(),
                                      [](const SessionLogEntry& e) { return e.event == "check-as-found"; });
    ASSERT_NE(checked, entries.end());
    // The standards stand in command-line order. Details that were not given are written as empty
    // strings, and "overdue" appears just for CM-2.
    EXPECT_NE(checked->text.find("\"references\":[{\"id\":\"PR-07\",\"kind\":\"pressure reference\",\"serial\":"
                                 "\"8841\",\"certificate\":\"C-1\",\"due\":\"2007-12-31\",\"uncertainty\":\"0.02 % "
                                 "FS\"},{\"id\":\"CM-2\",\"kind\":\"current meter\",\"serial\":\"\",\"certificate\":"
                                 "\"K-7\",\"due\":\"2007-03-04\",\"uncertainty\":\"\",\"overdue\":true}]"),
              std::string::npos)
        << checked->text;
    CheckRecord saved;
    std::string error;
    ASSERT_EQ(LoadCheckRecord(file, saved, &error), CheckFileResult::Ok) << error;
    // Stops here on a wrong count, before the two elements are indexed.
    ASSERT_EQ(saved.references.size(), 2u);
    EXPECT_EQ(saved.references[0].certificate, "C-1");
    EXPECT_TRUE(saved.references[1].overdue);

    // A new certificate later leaves the check as it was taken.
    ASSERT_EQ(References({"add", "PR-07", "--certificate", "C-2", "--due", "2008-12-31"}), EXIT_OK) << err.str();
    EXPECT_EQ(out.str(),
              "references: PR-07: certificate C-2, due 2008-12-31 (was C-1, due 2007-12-31; checks taken "
              "before keep it)\n");
    ASSERT_EQ(Command({"history", "--reference", "PR-07"}), EXIT_OK) << err.str();
    const std::string listed = out.str();
    // One line break means one check, so the new certificate did not add a second line for PR-07.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1) << listed;
    EXPECT_NE(listed.find("  as found  pass  G100 SN17  "), std::string::npos) << listed;
    // Shows C-1 although the register now holds C-2: the history line comes from what was stored
    // with the check.
    EXPECT_NE(listed.find("  certificate C-1 due 2007-12-31\n"), std::string::npos) << listed;
    ASSERT_EQ(Command({"history", "--reference", "CM-2", "--since", "2000-01-01"}), EXIT_OK);
    EXPECT_NE(out.str().find("certificate K-7 due 2007-03-04 (used OVERDUE)\n"), std::string::npos) << out.str();
    // A start date far ahead leaves no match. That is still a success: standard output stays empty
    // and the explanation goes to standard error.
    ASSERT_EQ(Command({"history", "--reference", "PR-07", "--since", "9999-12-31"}), EXIT_OK);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "vornel-cli: history: no check was taken with reference PR-07 since 9999-12-31\n");

    ASSERT_EQ(References({"list"}), EXIT_OK);
    // Sorted by ID, not by entry: PR-07 was entered first and comes last. Its kind, serial number
    // and uncertainty survive, although the second `add` gave just a certificate and a due date.
    // The retirement day is taken from the log because it follows the log's clock, not the fixed
    // today.
    EXPECT_EQ(out.str(),
              "CM-2  current meter  serial -  certificate K-7  due 2007-03-04  OVERDUE\n"
              "OLD-1  -  serial -  certificate X-1  due 2008-01-01  retired " +
                  Entries()[3].time.substr(0, 10) +
                  " (dropped)\n"
                  "PR-07  pressure reference  serial 8841  certificate C-2  due 2008-12-31  uncertainty 0.02 % FS\n");
}

TEST_F(CliReferencesTest, AnEntryThatCannotBeMadeIsRefusedAndNothingIsLogged) {
    // Counted after SetUp, so its entries form the baseline.
    const std::size_t logged = Entries().size();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Covers a date in the wrong form, a missing certificate, a retired ID entered again, an
    // unknown ID retired and an ID retired twice.
    const std::vector<Case> cases = {
        {{"add", "PR-08", "--certificate", "C-9", "--due", "31.12.2007"},
         "references add: reference PR-08 needs its due date as YYYY-MM-DD (--due), not '31.12.2007'; nothing was "
         "entered"},
        {{"add", "PR-08", "--due", "2007-12-31"}, "needs its certificate number (--certificate)"},
        {{"add", "OLD-1", "--certificate", "X-2", "--due", "2009-01-01"}, "reference OLD-1 was retired on "},
        {{"retire", "PR-08"}, "references retire: reference PR-08 is not in the register"},
        {{"retire", "OLD-1"}, "was retired on "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(References(c.args), EXIT_USAGE);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
    // One comparison after the loop is enough, since an entry logged by any of the five cases
    // would raise the count.
    EXPECT_EQ(Entries().size(), logged);
}

TEST(CliReferencesArgs, OptionsBelongToTheirCommands) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case puts an option or an action where it does not belong, or gives a wrong number or
    // form of values. They fail in the parser, so COM1 is not opened.
    const std::vector<Case> cases = {
        {{"references", "remove", "PR-07"}, "references takes list, add or retire, not 'remove'"},
        {{"references", "add"}, "references add needs the standard's ID"},
        {{"references", "list", "--certificate", "C-1"}, "--kind, --certificate, --due and --uncertainty belong to"},
        {{"references", "add", "PR-07", "--reason", "x"}, "--reason belongs to references retire"},
        {{"status", "--port", "COM1", "--reference", "PR-07"}, "--reference belongs to check and history"},
        {{"history", "--since", "2007-01-01"}, "--since belongs to history --reference"},
        {{"history", "--reference", "PR-07", "--since", "yesterday"}, "--since needs a date as YYYY-MM-DD"},
        {{"history", "--reference", "A", "--reference", "B"}, "history --reference takes one reference standard"},
        {{"check", "--port", "COM1", "--allow-overdue-reference"}, "--allow-overdue-reference belongs to check"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so no option left by an earlier parse can affect the next.
        CliOptions o;
        std::string error;
        EXPECT_EQ(ParseCliArgs(c.args, &o, &error), ParseOutcome::Error) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    CliOptions o;
    std::string error;
    ASSERT_EQ(ParseCliArgs({"check", "--port", "COM1", "--reference", "PR-07", "--reference=CM-2"}, &o, &error),
              ParseOutcome::Run)
        << error;
    // The separate and the "=" spelling both add to one list, in the order given.
    EXPECT_EQ(o.references, (std::vector<std::string>{"PR-07", "CM-2"}));
    ASSERT_EQ(ParseCliArgs({"references"}, &o, &error), ParseOutcome::Run) << error;
    // `references` without an action means list.
    EXPECT_EQ(o.referencesAction, ReferencesAction::List);
    EXPECT_NE(CliCommandUsage(CliCommand::References).find("references retire ID [--reason TEXT]"), std::string::npos);
    EXPECT_NE(CliUsage().find("  15  check: a reference standard is not in the register"), std::string::npos);
}
