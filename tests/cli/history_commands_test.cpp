// vornel-cli's history commands on a real store fed from a real session log:
// `history` prints calibration jobs, `history --drift` a unit's drift per test
// point, `due` the units due (text, CSV, JSON), `units set` keeps a setting as
// an event of the log and `units list` shows it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/HistoryCommand.h"
#include "cli/UnitsCommand.h"
#include "files/SessionLog.h"
#include "support/SampleJobs.h"
#include "support/ScratchFolder.h"

namespace {

// Calibration jobs are written as events to a session log in a scratch folder, and the history,
// drift, due and units commands are then run on that folder. Calibrate appends one whole job, and
// Cli runs one command and hands back its status and both texts. Dates and job numbers in the
// expected output follow from the order and times of the appended events, so adding or moving an
// event changes them. A point holds its place on the scale, the reading error and the current
// error. The last test damages the store and expects the three commands that read it to refuse.
const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {100, 0.3, -0.01}};
// Against the reading tolerance of 0.5 the 0.4 passes and the 0.9 fails, so this as-found check
// fails on its second point alone; both current errors stay within 0.05.
const std::vector<SamplePoint> DRIFTED = {{0, 0.4, 0.02}, {100, 0.9, -0.02}};

struct Output {
    int status;
    std::string out;
    std::string err;
};

class HistoryCommandsTest : public ::testing::Test {
protected:
    // Fresh streams for each call, so a result holds the text of that one command even when a test
    // assigns to the same variable again.
    template <typename Run>
    Output Cli(Run run) {
        std::ostringstream out, err;
        const int status = run(CliConsole{out, err, false});
        return {status, out.str(), err.str()};
    }
    // Appends five events, a minute apart. A job is named after its first event, so two calls on
    // an empty log give BENCH-3:1 and BENCH-3:6, and the next event starts BENCH-3:11. The as-left
    // check always uses GOOD; only the as-found points vary between jobs.
    void Calibrate(const std::string& serial, std::time_t when, const std::vector<SamplePoint>& found,
                   const std::string& certificate) {
        ASSERT_TRUE(log.Read(serial, when));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, serial, when + 60, found));
        ASSERT_TRUE(log.Write(serial, when + 120));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsLeft, serial, when + 180, GOOD));
        ASSERT_TRUE(log.Record(serial, when + 240, certificate));
    }

    // The order of these members matters: folder is built from dir and log from folder.
    // Destruction runs the other way, so the log goes before its folder does.
    ScratchFolder dir;
    std::string folder = dir.File("state");
    JobLog log{folder};
};

TEST_F(HistoryCommandsTest, HistoryPrintsTheJobsAndTheirDrift) {
    Calibrate("SN1", JOB_DAY - 365 * DAY, GOOD, "VC-BENCH-3-2026-0007");
    Calibrate("SN1", JOB_DAY, DRIFTED, "VC-BENCH-3-2027-0001");
    // A unit that was only read: its job stays open, with no check and no writes.
    ASSERT_TRUE(log.Read("SN2", JOB_DAY + HOUR));

    Output r = Cli([&](CliConsole c) { return RunHistoryCommand(folder, true, "SN1", c); });
    EXPECT_EQ(r.status, 0) << r.err;
    // Comparing the whole text also proves that SN2's job is left out when a serial number is
    // given.
    EXPECT_EQ(r.out,
              "BENCH-3:1  closed  2026-01-04T10:00:00Z  SN SN1  G100  user=anna  as found pass  writes 1 (1 verified)  "
              "as left pass  VC-BENCH-3-2026-0007 rev 1\n"
              "BENCH-3:6  closed  2027-01-04T10:00:00Z  SN SN1  G100  user=anna  as found fail  writes 1 (1 verified)  "
              "as left pass  VC-BENCH-3-2027-0001 rev 1\n");
    r = Cli([&](CliConsole c) { return RunHistoryCommand(folder, false, "", c); });
    EXPECT_NE(r.out.find("BENCH-3:11  open  2027-01-04T11:00:00Z  SN SN2  G100  user=anna  as found -  writes 0"),
              std::string::npos)
        << r.out;

    r = Cli([&](CliConsole c) { return RunDriftCommand(folder, "SN1", c); });
    EXPECT_EQ(r.status, 0) << r.err;
    // Drift is found less left. At point 100 the reading went from 0.3 to 0.9, and +0.6 is beyond
    // 0.5, hence OUTSIDE; at point 0 it is 0.4 - 0.1 = +0.3. The first job has no as-left check
    // before it, so its drift shows as a dash.
    EXPECT_EQ(r.out,
              "drift of SN SN1: as-found error less the as-left error of the job before, in % of span\n"
              "job BENCH-3:1 (2026-01-04): the unit's first check, nothing to drift from\n"
              "  point 0  reading - (found 0.1000, left -; tolerance +-0.5)  current - (found 0.0100, left -; "
              "tolerance +-0.05)\n"
              "  point 100  reading - (found 0.3000, left -; tolerance +-0.5)  current - (found -0.0100, left -; "
              "tolerance +-0.05)\n"
              "job BENCH-3:6 (2027-01-04) since job BENCH-3:1 (2026-01-04)\n"
              "  point 0  reading +0.3000 (found 0.4000, left 0.1000; tolerance +-0.5)  current +0.0100 (found "
              "0.0200, left 0.0100; tolerance +-0.05)\n"
              "  point 100  reading +0.6000 (found 0.9000, left 0.3000; tolerance +-0.5) OUTSIDE  current -0.0100 "
              "(found -0.0200, left -0.0100; tolerance +-0.05)\n");

    r = Cli([&](CliConsole c) { return RunDriftCommand(folder, "SN9", c); });
    // A unit without checks is no failure: the status stays 0, standard output stays empty, and
    // the explanation goes to the error stream.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no as-found check of the unit SN9"), std::string::npos) << r.err;
}

TEST_F(HistoryCommandsTest, DueListsTheUnitsDueInEachFormat) {
    Calibrate("SN1", JOB_DAY - 350 * DAY, GOOD, "VC-1");  // due in 15 days
    Calibrate("SN2", JOB_DAY, GOOD, "VC-2");              // due in a year
    // The comma in the serial number is there to force quoting in the CSV output. With no check on
    // record there is no date to count from, so the unit is due at once.
    ASSERT_TRUE(log.Read("SN,3", JOB_DAY));               // due now
    const std::string today = "2027-01-04";

    // Looking 30 days ahead takes in SN1, due in 365 - 350 = 15 days, and leaves out SN2, due in
    // 365. The unit due now comes before the dated one.
    Output r = Cli([&](CliConsole c) { return RunDueCommand(folder, today, 30, ListFormat::Text, c); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "SN SN,3  G100  tag=-  due now  interval 365 d  last - - (job BENCH-3:11)\n"
              "SN SN1  G100  tag=-  due 2027-01-19 (in 15 d)  interval 365 d  last 2026-01-19 pass (job BENCH-3:1)\n");
    r = Cli([&](CliConsole c) { return RunDueCommand(folder, today, 30, ListFormat::Csv, c); });
    // Rows end in CR LF, and a value that is not known is an empty field, not the dash of the text
    // format.
    EXPECT_EQ(r.out,
              "serial,type,tag,state,due_date,days_left,interval_days,suggested_interval_days,last_job,last_date,"
              "last_verdict\r\n"
              "\"SN,3\",G100,,due now,,,365,,BENCH-3:11,,\r\n"
              "SN1,G100,,due soon,2027-01-19,15,365,,BENCH-3:1,2026-01-19,pass\r\n");
    // With 0 days ahead SN1 drops out, since its date is still 15 days off. Unknown values become
    // null, while an unset tag stays an empty string.
    r = Cli([&](CliConsole c) { return RunDueCommand(folder, today, 0, ListFormat::Json, c); });
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"serial\":\"SN,3\",\"type\":\"G100\",\"tag\":\"\",\"state\":\"due now\",\"due_date\":null,"
              "\"days_left\":null,\"interval_days\":365,\"suggested_interval_days\":null,\"last_job\":\"BENCH-3:11\","
              "\"last_date\":null,\"last_verdict\":null}\n"
              "]\n");
    r = Cli([&](CliConsole c) { return RunDueCommand(folder, "2020-01-01", 0, ListFormat::Json, c); });
    EXPECT_EQ(r.out.substr(0, 2), "[\n") << "the unit never calibrated is due on any day";
}

TEST_F(HistoryCommandsTest, UnitsSetKeepsTheSettingInTheLogAndTheHistoryUsesIt) {
    Calibrate("SN1", JOB_DAY, DRIFTED, "VC-1");
    UnitSetting unit;
    unit.serial = "SN1";
    unit.intervalDays = 90;
    // The type setting below leaves this flag unset, and the line printed for it names no tag.
    unit.tagGiven = true;
    unit.tag = "PT-101";
    Output r = Cli([&](CliConsole c) { return RunUnitsSet(folder, unit, c); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "units: unit SN1 interval 90 d tag PT-101\n");
    UnitSetting type;
    type.type = "G100";
    // Longer than the unit's own 90 days on purpose: the listing below must show 90, which proves
    // that the unit's setting wins over its type's.
    type.intervalDays = 180;
    r = Cli([&](CliConsole c) { return RunUnitsSet(folder, type, c); });
    EXPECT_EQ(r.out, "units: type G100 interval 180 d\n");

    std::vector<SessionLogEntry> entries;
    ASSERT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
    ASSERT_GE(entries.size(), 2u);
    // Both settings were appended after the job's events, in the order they were given, so they
    // are the last two entries.
    EXPECT_EQ(entries[entries.size() - 2].event, "unit-set");
    EXPECT_EQ(entries.back().event, "type-set");

    r = Cli([&](CliConsole c) { return RunUnitsList(folder, "2027-01-05", ListFormat::Text, c); });
    EXPECT_EQ(r.status, 0) << r.err;
    // 2027-01-04 plus 90 days is 2027-04-04, 89 days from the 5th. The pass is the as-left
    // verdict; the failed as-found check is what brings the suggestion of 45 days, half the
    // interval in force.
    EXPECT_EQ(r.out,
              "SN SN1  G100  tag=PT-101  due 2027-04-04 (in 89 d)  interval 90 d  last 2027-01-04 pass (job "
              "BENCH-3:1)  as found failed: interval of 45 d suggested\n");
}

TEST_F(HistoryCommandsTest, AStoreThatCannotBeUsedIsSaidWithExitSix) {
    // Gives the folder a real log first, so that the damaged store is the only thing wrong with
    // it.
    ASSERT_TRUE(log.Read("SN1", JOB_DAY));
    { std::ofstream(dir.File("state/history.db"), std::ios::trunc) << "damaged beyond use\n"; }
    for (int which = 0; which < 3; ++which) {
        // Adds the number of the command to any failure message, since the same checks run for all
        // three.
        SCOPED_TRACE(which);
        const Output r = Cli([&](CliConsole c) {
            if (which == 0) return RunHistoryCommand(folder, false, "", c);
            if (which == 1) return RunDriftCommand(folder, "SN1", c);
            return RunDueCommand(folder, "2027-01-05", 30, ListFormat::Text, c);
        });
        EXPECT_EQ(r.status, 6);
        // Nothing may reach standard output, or a script could take a partial list for the answer.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("is not a database, or it is damaged"), std::string::npos) << r.err;
    }
}

}  // namespace
