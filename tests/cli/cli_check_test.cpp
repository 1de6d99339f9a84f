// vornel-cli check against the simulated unit, tick by tick: a points file run
// unattended (passing, a table off at one point, a file refused with its line
// number before anything is sent), the references typed on the input, and the
// command line of the check.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <deque>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "cli/CheckLines.h"
#include "cli/LineSource.h"
#include "cli/PointsFile.h"
#include "files/CheckFile.h"
#include "files/SessionLog.h"
#include "model/unit/Angles.h"
#include "model/CheckTables.h"
#include "model/unit/LinTable.h"
#include "session/HistoryFeed.h"
#include "session/Workstation.h"
#include "support/SampleChecks.h"
#include "support/SampleJobs.h"

namespace {

// Lines typed one by one, each once the command asks (the input never runs dry
// before the script does); then the input ends.
class ScriptedLines : public LineSource {
public:
    // Takes the whole script at once; an empty string in it stands for Enter pressed on an empty
    // line.
    explicit ScriptedLines(std::vector<std::string> lines) : m_lines(lines.begin(), lines.end()) {}
    // There is a line at every call until the script is used up, so a poll made without a question
    // would swallow the answer to a later one. After the last line each further poll reports the
    // end of the input again.
    LineRead Poll(std::string* line) override {
        if (m_lines.empty()) return LineRead::Ended;
        *line = m_lines.front();
        m_lines.pop_front();
        return LineRead::Line;
    }
    // Lets a test prove that the command asked for exactly as many lines as were scripted.
    std::size_t Left() const { return m_lines.size(); }

private:
    std::deque<std::string> m_lines;
};

// Works on a copy and changes two text fields but no table value, so a named record in the unit
// still agrees with the unnamed table that the tests pass as `gauge`.
CalParams Named(CalParams p) {
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    return p;
}

// Counts the places where `part` starts, moving on by one character after each find, so
// overlapping matches would count separately.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class CliCheckTest : public CliSessionTest {
protected:
    // Runs check with `args`; before each tick the pointer goes to where
    // `gauge` shows the current point's target (plus `offBy` tenths).
    int RunCheck(const std::vector<std::string>& args, const CalParams& gauge, LineSource* input = nullptr,
                 int offBy = 0) {
        session.reset();
        out.str("");
        err.str("");
        ticks = 0;
        CliConsole console{out, err, false};
        console.input = input;
        session = std::make_unique<CliSession>(Options(args), opener, console, today);
        session->SetSessionLog(sessionLog, history);
        const int started = session->Start();
        if (started != EXIT_OK) return started;
        while (ticks < 20000) {
            if (onTick) onTick();
            const CheckRun& run = session->Check();
            if (const CheckTarget* target = run.CurrentTarget()) {
                const int16_t reading = static_cast<int16_t>(target->target * READING_COUNTS_PER_UNIT);
                sim.SetToolPosition(static_cast<uint16_t>(ReadingToPos(gauge, reading) + offBy));
            }
            sim.Advance(TICK_MS);
            ++ticks;
            if (!session->Tick()) return session->ExitStatus();
        }
        return -1;
    }
    std::function<void()> onTick;    // before each tick
    HistoryFeed* history = nullptr;  // the calibration history the session asks and feeds; none unless given
    std::string PointsFile(const std::string& text) {
        const std::string path = dir.File("points.csv");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

}  // namespace

TEST_F(CliCheckTest, APointsFileRunsUnattendedAndPasses) {
    sim.LoadParams(Named(PlainTable()));
    const std::string file = PointsFile("target,reference\r\n0,0\r\n\r\n50, 50\r\n100,100\r\n");
    EXPECT_EQ(RunCheck({"check", "--points-file", file, "--settle", "500ms"}, PlainTable()), EXIT_OK) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("check as found: 3 points"), std::string::npos) << text;
    EXPECT_EQ(Count(text, ": pass\n"), 3) << text;
    EXPECT_NE(text.find("2/3 50 % rising: reference 50.00 bar, reading 50.00 bar (0.0000 %), current 12.000 mA, "
                        "expected 12.000 mA (0.0000 %): pass\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("check as found: pass, 3 of 3 points within tolerance\n"), std::string::npos) << text;
    EXPECT_EQ(err.str(), "");
}

// Each point named in the plan's own scale: on a 0 to 160 bar table 45 bar
// is "45 bar" with --units, and 25 % (40 bar) is "25 %" without.
TEST_F(CliCheckTest, EachPointIsNamedInThePlansScale) {
    const CalParams table = MakeTable({1900, 3500}, {0, 1600}, {512, 2560});
    sim.LoadParams(Named(table));
    struct Case {
        bool units;
        const char* points;
        std::vector<const char*> lines;
    } cases[] = {
        {true,
         "45,45\n120,120\n",
         {"1/2 45 bar rising: reference 45.00 bar, reading 45.00 bar", "2/2 120 bar rising: reference 120.00 bar"}},
        {false, "12.5,20\n25,40\n", {"1/2 12.5 % rising: reference 20.00 bar", "2/2 25 % rising: reference 40.00 bar"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"check", "--settle", "0.5", "--points-file", PointsFile(c.points)};
        if (c.units) args.push_back("--units");
        EXPECT_EQ(RunCheck(args, table), EXIT_OK) << err.str();
        for (const char* line : c.lines)
            EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
    }
}

TEST_F(CliCheckTest, ATableOffAtOnePointFailsThatPointAndTheCommand) {
    CalParams off = KinkTable();
    off.point_reading[1] = 520;
    sim.LoadParams(Named(off));
    const std::string file = PointsFile("0,0\n50,50\n100,100\n");
    EXPECT_EQ(RunCheck({"check", "--points-file", file, "--settle", "0.5", "--falling"}, KinkTable()),
              EXIT_CHECK_FAILED)
        << err.str();
    const std::string text = out.str();
    // 50 % on the way up and on the way down; the ends pass.
    EXPECT_EQ(Count(text, "FAIL reading and current"), 2) << text;
    EXPECT_NE(text.find("2/5 50 % rising: reference 50.00 bar, reading 52.00 bar (+2.0000 %)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("4/5 50 % falling:"), std::string::npos) << text;
    EXPECT_EQ(Count(text, ": pass\n"), 3) << text;
    EXPECT_NE(text.find("check as found: FAIL, 2 of 5 points outside tolerance or without a verdict\n"),
              std::string::npos)
        << text;
}

TEST_F(CliCheckTest, APointsFileThatDoesNotParseIsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"0,0\n50\n", "line 2: expected target, reference"},
        {"target,reference\n0,0\n50,fifty\n", "line 3: the reference 'fifty' is not a number"},
        {"0,0,4\n100,100\n", "line 2: no meter current, which the lines before have"},
        {"0,0\n\nx,100\n", "line 3: the target 'x' is not a number"},
        {"target,reference\n", "refused, no test points in the file"},
        {"", "refused, no test points in the file"},
        // A damaged first point is not taken for a header.
        {"O,50\n100,100\n", "line 1: the target 'O' is not a number"},
        {"0,nan\n100,100\n", "line 1: the reference 'nan' is not a number"},
        // Values the check file could not keep.
        {"0,0\n50,1e300\n", "line 2: the reference 1e300 is beyond any reading the unit can give"},
        {"0,0,4\n50,50,99\n", "line 2: the meter current 99 mA is outside 0 to 25 mA"},
        {"0,0,-4\n", "line 1: the meter current -4 mA is outside 0 to 25 mA"},
        // The plan, judged before the unit is asked, by the file's own lines.
        {"target,reference\n0,0\n50,50\n150,150\n", "line 4: Test point 3 (150 %) is outside 0 to 100 % of the span;"},
        {"-10,-10\n", "line 1: Test point 1 (-10 %) is outside 0 to 100 % of the span;"},
        {"0,0\n50,50\n\n25,25\n", "line 4: Test points must run from the 0 % end"},
    };
    for (const Case& c : cases) {
        sim.LoadParams(Named(PlainTable()));
        const long framesBefore = sim.GetStats().frames;
        EXPECT_EQ(RunCheck({"check", "--points-file", PointsFile(c.text)}, PlainTable()), EXIT_FILE) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("nothing was sent"), std::string::npos) << err.str();
        EXPECT_EQ(sim.GetStats().frames, framesBefore) << c.says;
    }
    std::string many = "target,reference\n";
    for (int i = 0; i < 10000; ++i) many += "50,50\n";
    EXPECT_EQ(RunCheck({"check", "--points-file", PointsFile(many)}, PlainTable()), EXIT_FILE);
    EXPECT_NE(err.str().find("line 23: A check takes at most 21 test points; 10000 were given;"), std::string::npos)
        << err.str();
    // With a byte order mark before the header, the file is read as without one.
    EXPECT_EQ(RunCheck({"check", "--points-file", PointsFile("\xEF\xBB\xBFtarget,reference\n0,0\n100,100\n"),
                        "--settle", "0.5"},
                       PlainTable()),
              EXIT_OK)
        << err.str();
    EXPECT_EQ(RunCheck({"check", "--points-file", dir.File("missing.csv")}, PlainTable()), EXIT_FILE);
    EXPECT_NE(err.str().find("cannot read"), std::string::npos) << err.str();
    // A file far too large is called what it was read as.
    EXPECT_EQ(RunCheck({"check", "--points-file", PointsFile(std::string(2 * 1024 * 1024, '5'))}, PlainTable()),
              EXIT_FILE);
    EXPECT_NE(err.str().find("too large for a points file"), std::string::npos) << err.str();
}

// Test points in % that no table makes right are refused before the port is
// opened: nothing is sent and nothing is logged.
TEST_F(CliCheckTest, APlanWrongForAnyTableIsRefusedBeforeTheUnitIsAsked) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"check", "--points", "0,150"}, "check: Test point 2 (150 %) is outside 0 to 100 % of the span;"},
        {{"check", "--points", "0,50,25"}, "point 3 (25 %) is not past point 2 (50 %)"},
    };
    for (const Case& c : cases) {
        sim.LoadParams(Named(PlainTable()));
        const long framesBefore = sim.GetStats().frames;
        EXPECT_EQ(RunCheck(c.args, PlainTable()), EXIT_USAGE) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("nothing was sent"), std::string::npos) << err.str();
        EXPECT_EQ(sim.GetStats().frames, framesBefore) << c.says;
    }
}

TEST_F(CliCheckTest, AMeterColumnJudgesTheCurrent) {
    sim.LoadParams(Named(PlainTable()));
    // 12.09 mA where 12 mA is expected: 0.5625 % of 16 mA.
    const std::string file = PointsFile("0,0,4.0\n50,50,12.09\n100,100,20.08\n");
    EXPECT_EQ(RunCheck({"check", "--points-file", file, "--settle", "0.5"}, PlainTable()), EXIT_CHECK_FAILED);
    const std::string text = out.str();
    EXPECT_NE(text.find("current 12.090 mA (meter; the unit reports 12.000 mA), expected 12.000 mA (+0.5625 %): "
                        "FAIL current"),
              std::string::npos)
        << text;
    EXPECT_EQ(Count(text, ": pass\n"), 2) << text;

    // --meter without the meter's column is refused.
    EXPECT_EQ(RunCheck({"check", "--meter", "--points-file", PointsFile("0,0\n100,100\n")}, PlainTable()), EXIT_FILE);
    EXPECT_NE(err.str().find("--meter needs the meter's current"), std::string::npos) << err.str();
}

TEST_F(CliCheckTest, TypedReferencesAndMeterCurrents) {
    sim.LoadParams(Named(PlainTable()));
    // Point 1: Enter (the target); point 2: a typo, then 50.5 typed with the
    // pointer at 50 bar, 0.5 % off, after two numbers with a decimal comma;
    // each with the meter's current, and Enter for the next point after each
    // (after the last the input ends: finish).
    ScriptedLines input({"", "4.0", "", "fifty", "50,5", "50.5", "12,0", "12.0", "", "", "20.0"});
    EXPECT_EQ(RunCheck({"check", "--points", "0,50,100", "--meter", "--settle", "0.5", "--tolerance", "0.4"},
                       PlainTable(), &input),
              EXIT_CHECK_FAILED)
        << err.str();
    EXPECT_EQ(input.Left(), 0u);
    const std::string text = out.str();
    EXPECT_NE(text.find("2/3 50 % rising: reference 50.50 bar, reading 50.00 bar (-0.5000 %)"), std::string::npos)
        << text;
    // The expected current follows the reference: 4 + 0.505 * 16 = 12.08 mA for
    // 50.5 bar, so the meter's 12.000 mA is -0.5 % of 16 mA.
    EXPECT_NE(text.find("expected 12.080 mA (-0.5000 %): FAIL reading and current"), std::string::npos) << text;
    EXPECT_EQ(Count(text, ": pass\n"), 2) << text;
    EXPECT_NE(err.str().find("point 1/3 0 % rising: bring the gauge to 0.00 bar"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("not a number; point 2/3"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("not a number, use a point as the decimal mark; point 2/3"), std::string::npos)
        << err.str();
    EXPECT_EQ(Count(err.str(), "not a number, use a point as the decimal mark; "), 2) << err.str();
    EXPECT_EQ(Count(err.str(), "the meter's current in mA"), 4) << err.str();
}

// The gauge 20.0 deg (12.5 bar) past each target: outside the window of
// +-10 bar, so each settled reading is asked about; a reference typed further
// from the target than the window is asked again.
TEST_F(CliCheckTest, AReadingFarFromTheTargetIsAskedAboutOnTheTerminal) {
    sim.LoadParams(Named(PlainTable()));
    ScriptedLines input({"", "t", "", "", "r", "70", "58", "", "", "x", "t"});
    EXPECT_EQ(RunCheck({"check", "--points", "20,50,80", "--settle", "0.5"}, PlainTable(), &input, 200),
              EXIT_CHECK_FAILED)
        << err.str();
    EXPECT_EQ(input.Left(), 0u);
    const std::string said = err.str();
    EXPECT_NE(said.find("the unit reads 32.5 bar for the target 20.0 bar. Is the gauge at 20.0 bar? t: take it, r: "
                        "type the reference, Enter: wait: "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the reference 70.0 bar is further from the target 50.0 bar than the window (+-10.0 bar); "
                        "point 2/3"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("type t, r or nothing; the unit reads 92.5 bar"), std::string::npos) << said;
    const std::string text = out.str();
    // Taken as the technician said: large errors recorded, not hidden.
    EXPECT_NE(text.find("1/3 20 % rising: reference 20.00 bar, reading 32.50 bar (+12.5000 %)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("2/3 50 % rising: reference 58.00 bar, reading 62.50 bar (+4.5000 %)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("3/3 80 % rising: reference 80.00 bar, reading 92.50 bar"), std::string::npos) << text;
}

// Unattended nobody can say where the gauge is: a point whose reading does not
// come within the window ends the check after --point-timeout, and a points
// file whose reference lies outside its target's window is refused.
TEST_F(CliCheckTest, UnattendedAPointNotReachedEndsTheCheckWithItsStatus) {
    sim.LoadParams(Named(PlainTable()));
    EXPECT_EQ(
        RunCheck({"check", "--points-file", PointsFile("0,0\n50,50\n"), "--settle", "0.5", "--point-timeout", "1s"},
                 PlainTable(), nullptr, 300),
        EXIT_NOT_REACHED)
        << err.str();
    EXPECT_NE(err.str().find("vornel-cli: check: point 1 (0.0 bar) not reached: the unit reads 18.8 bar; the check "
                             "was not finished, nothing was recorded"),
              std::string::npos)
        << err.str();

    EXPECT_EQ(out.str().find("1/2"), std::string::npos) << out.str();
    // A pointer outside the span gives no reading at all: bounded the same way.
    EXPECT_EQ(RunCheck({"check", "--points-file", PointsFile("0,0\n50,50\n"), "--point-timeout", "1s"}, PlainTable(),
                       nullptr, -300),
              EXIT_NOT_REACHED);
    EXPECT_NE(err.str().find("check: point 1 (0.0 bar) not reached: the unit gives no reading"), std::string::npos)
        << err.str();

    EXPECT_EQ(RunCheck({"check", "--points-file", PointsFile("0,0\n50,30\n")}, PlainTable()), EXIT_FILE);
    EXPECT_NE(err.str().find("points.csv: refused, line 2: the reference 30.00 is further from its target 50.00 than "
                             "the window (+-10.00 bar); nothing was measured"),
              std::string::npos)
        << err.str();
}

// The default plan, rising and falling, with nothing but --falling given, on
// the factory table with the pointer jittering by 0.1 and 0.2 deg: every point
// settles, the span's ends too, and the check passes.
TEST_F(CliCheckTest, TheDefaultCheckIsTakenOnAJitteringGauge) {
    for (const int noise : {1, 2}) {
        SCOPED_TRACE("noise " + std::to_string(noise));
        sim.LoadParams(Named(SeamTable()));
        sim.SetNoise(noise, 4);
        // Enter for each reference and for each next point.
        ScriptedLines input(std::vector<std::string>(18, ""));
        EXPECT_EQ(RunCheck({"check", "--falling"}, SeamTable(), &input), EXIT_OK) << err.str() << out.str();
        EXPECT_EQ(Count(out.str(), "%): pass"), 9) << out.str();
        EXPECT_NE(out.str().find("check as found: pass, 9 of 9 points within tolerance"), std::string::npos);
    }
}

// Typed by hand, a point can be taken again right after it (r), and at the
// end the failing points are listed and any point can be taken again by its
// number; the check file and the verdict hold the points as retaken.
TEST_F(CliCheckTest, APointIsTakenAgainRightAfterItOrFromTheListAtTheEnd) {
    sim.LoadParams(Named(PlainTable()));
    const std::string saved = dir.File("retaken.json");
    ScriptedLines input({"", "", "52", "r", "", "", "", "", "1", "0.6", "", "x", ""});
    EXPECT_EQ(RunCheck({"check", "--points", "0,50,100", "--settle", "0.5", "-o", saved}, PlainTable(), &input),
              EXIT_CHECK_FAILED)
        << err.str();
    EXPECT_EQ(input.Left(), 0u);
    const std::string text = out.str();
    EXPECT_NE(text.find("2/3 50 % rising: reference 52.00 bar, reading 50.00 bar (-2.0000 %)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("2/3 50 % rising: reference 50.00 bar, reading 50.00 bar (0.0000 %)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("1/3 0 % rising: reference 0.60 bar, reading 0.00 bar (-0.6000 %)"), std::string::npos) << text;
    EXPECT_NE(text.find("check as found: FAIL, 1 of 3 points outside tolerance"), std::string::npos) << text;
    const std::string said = err.str();
    EXPECT_EQ(Count(said, "Enter: next point, r: take this point again: "), 5) << said;
    EXPECT_NE(said.find("every point passes; type a point's number to take it again, or Enter to finish: "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("point 1/3 0 % rising fails; type a point's number to take it again, or Enter to finish: "),
              std::string::npos)

        << said;
    EXPECT_NE(said.find("type a point's number from 1 to 3, or nothing; point 1/3"), std::string::npos) << said;
    CheckRecord check;
    std::string error;
    ASSERT_EQ(LoadCheckRecord(saved, check, &error), CheckFileResult::Ok) << error;
    ASSERT_EQ(check.points.size(), 3u);
    EXPECT_DOUBLE_EQ(check.points[0].reference, 0.6);
    EXPECT_DOUBLE_EQ(check.points[1].reference, 50.0);
    EXPECT_TRUE(check.points[1].passes);
}

// --plan-from takes the plan of a check file; the plan options given change it.
TEST_F(CliCheckTest, ThePlanOfACheckFileIsTakenAndTheOptionsChangeIt) {
    sim.LoadParams(Named(PlainTable()));
    CheckPlan plan;
    plan.points = {0, 50, 100};
    plan.falling = true;
    plan.readingTolerance = 0.25;
    plan.window = 5.0;
    plan.settleMs = 500;
    const CheckRecord found = JudgedCheck(
        CheckStage::AsFound, plan,
        {{0.0, 0.0, 4.0}, {50.0, 50.0, 12.0}, {100.0, 100.0, 20.0}, {50.0, 50.0, 12.0}, {0.0, 0.0, 4.0}},
        "2026-12-16 10:05:00 +01:00");
    const std::string planFile = dir.File("found.json");
    std::string error;
    ASSERT_EQ(SaveCheckRecord(planFile, found, &error), CheckFileResult::Ok) << error;
    ScriptedLines input(std::vector<std::string>(10, ""));
    EXPECT_EQ(RunCheck({"check", "--plan-from", planFile, "--current-tolerance", "1"}, PlainTable(), &input), EXIT_OK)
        << err.str();
    EXPECT_NE(out.str().find("check as found: 5 points, tolerance +-0.25 % of the span (reading), +-1 % of the current "
                             "span, reported current, steady within 0.1 % for 0.5 s"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("5/5 0 % falling"), std::string::npos) << out.str();

    // A file that is no check file is refused before anything is sent.
    EXPECT_EQ(RunCheck({"check", "--plan-from", PointsFile("0,0\n")}, PlainTable()), EXIT_FILE);
    EXPECT_NE(err.str().find("vornel-cli: --plan-from: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("nothing was sent"), std::string::npos) << err.str();
}

TEST_F(CliCheckTest, InputEndingOrMissingEndsTheCheckUnfinished) {
    sim.LoadParams(Named(PlainTable()));
    // Enter takes the first point; the question for the second one meets the end of the input.
    ScriptedLines input({""});
    EXPECT_EQ(RunCheck({"check", "--points", "0,100", "--settle", "0.5"}, PlainTable(), &input), EXIT_USAGE);
    EXPECT_NE(err.str().find("the input ended before every point was taken"), std::string::npos) << err.str();
    EXPECT_EQ(Count(out.str(), ": pass\n"), 1) << out.str();
    // Point 1 has been printed as passed, but an unfinished check must not print an overall pass.
    EXPECT_EQ(out.str().find("check as found: pass"), std::string::npos);

    EXPECT_EQ(RunCheck({"check"}, PlainTable()), EXIT_USAGE);
    EXPECT_NE(err.str().find("give --points-file FILE"), std::string::npos) << err.str();
}

TEST_F(CliCheckTest, ACheckEndedUnfinishedIsLoggedStoppedWithWhy) {
    sim.LoadParams(Named(PlainTable()));
    const std::string folder = dir.File("state/vornel");
    SessionLog log(folder);
    sessionLog = &log;
    const auto firstTaken = [this] { return session->Check().Results().size() == 2 && session->Check().Results()[0]; };
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> typed;
        std::function<void()> then;  // once the first point is taken
        int exit;
        const char* reason;
    } const cases[] = {
        {"input ended", {}, {""}, [] {}, EXIT_USAGE, "input ended"},
        // Enter for the first point, Enter to go on past it, Enter for the second.
        {"signal", {}, {"", "", ""}, [this] { session->Interrupt(); }, EXIT_INTERRUPTED, "interrupted"},
        {"unit silent", {}, {"", "", ""}, [this] { sim.SetSilent(true); }, EXIT_NO_ANSWER, "unit silent"},
        {"no answer within --timeout",
         {"--timeout", "2"},
         {"", "", ""},
         [this] { sim.SetSilent(true); },
         EXIT_NO_ANSWER,
         "unit silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetSilent(false);
        bool done = false;
        onTick = [&] {
            if (!done && firstTaken()) {
                done = true;
                c.then();
            }
        };
        ScriptedLines input(c.typed);
        std::vector<std::string> args = {"check", "--points", "0,100", "--settle", "0.5"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(RunCheck(args, PlainTable(), &input), c.exit) << err.str();
        std::vector<SessionLogEntry> entries;
        ASSERT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
        ASSERT_FALSE(entries.empty());
        const SessionLogEntry& last = entries.back();
        ASSERT_EQ(last.event, "check-stopped");
        EXPECT_EQ(last.unit.serial, "SN17");
        EXPECT_EQ(last.line.MemberText("reason"), c.reason);
        EXPECT_EQ(last.line.Member("points_taken")->text, "1");
        EXPECT_EQ(last.line.Member("points_planned")->text, "2");
        ASSERT_EQ(last.line.Member("points")->items.size(), 1u);
        EXPECT_EQ(last.line.Member("points")->items[0].Member("pass")->text, "true");
        // One line for the check, whichever way it ended.
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                [](const SessionLogEntry& e) { return e.event == "check-stopped"; }),
                  &c - cases + 1);
    }
    onTick = {};
    sessionLog = nullptr;
}

// A check after a write of the same open job (an earlier vornel-cli write on
// this station) is as left by itself, and says why; a closed job, or
// --as-found, leaves it as found.
TEST_F(CliCheckTest, ACheckAfterAWriteOfTheUnitsOpenJobIsAsLeft) {
    sim.LoadParams(Named(PlainTable()));
    const std::string folder = dir.File("state/vornel");
    SessionLog log(folder);
    HistoryFeed feed(folder);
    sessionLog = &log;
    history = &feed;
    JobLog before(folder, ThisWorkstation().station);
    const std::time_t now = std::time(nullptr);
    ASSERT_TRUE(before.Read("SN17", now - 600));
    ASSERT_TRUE(before.Write("SN17", now - 300));
    const std::string job = ThisWorkstation().station + ":1";
    const std::string file = PointsFile("0,0\n100,100\n");
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* stage;
        bool noted;
    } const cases[] = {
        {"the open job holds a write", {}, "check as left: 2 points", true},
        {"--as-found given", {"--as-found"}, "check as found: 2 points", false},
        {"the job closed by its record", {}, "check as found: 2 points", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c == &cases[2]) {
            ASSERT_TRUE(before.Record("SN17", now, "VC-1"));
        }
        std::vector<std::string> args = {"check", "--points-file", file, "--settle", "500ms"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(RunCheck(args, PlainTable()), EXIT_OK) << err.str();
        EXPECT_NE(out.str().find(c.stage), std::string::npos) << out.str();
        const std::string note = "check as left: the unit's open calibration job " + job + " holds a write (";
        EXPECT_EQ(out.str().find(note) != std::string::npos, c.noted) << out.str();
        EXPECT_EQ(out.str().find("; --as-found takes it as found\n") != std::string::npos, c.noted);
    }
    std::vector<SessionLogEntry> entries;
    ASSERT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
    std::vector<std::string> checks;
    for (const SessionLogEntry& e : entries)
        if (e.event.compare(0, 6, "check-") == 0) checks.push_back(e.event);
    EXPECT_EQ(checks, (std::vector<std::string>{"check-as-left", "check-as-found", "check-as-found"}));
    sessionLog = nullptr;
    history = nullptr;
}

// The file itself parses, so this is a usage error and not a file error: the plan is refused
// because 120 bar lies outside the span of the table in the unit.
TEST_F(CliCheckTest, APlanTheTableCannotTakeIsRefusedWithWhy) {
    sim.LoadParams(Named(PlainTable()));
    EXPECT_EQ(RunCheck({"check", "--units", "--points-file", PointsFile("0,0\n120,120\n")}, PlainTable()), EXIT_USAGE);
    EXPECT_NE(err.str().find("vornel-cli: check: Test point 2 (120 bar) is outside the span, 0 bar to 100 bar."),
              std::string::npos)
        << err.str();
    EXPECT_EQ(out.str().find("check as found"), std::string::npos) << out.str();
}

TEST_F(CliCheckTest, AsLeftWhenAskedFor) {
    sim.LoadParams(Named(PlainTable()));
    EXPECT_EQ(RunCheck({"check", "--as-left", "--points-file", PointsFile("50,50\n"), "--settle", "0.5"}, PlainTable()),
              EXIT_OK);
    EXPECT_NE(out.str().find("check as left: pass, 1 of 1 points within tolerance"), std::string::npos) << out.str();
}

TEST_F(CliCheckTest, OutputSavesTheCheckFile) {
    sim.LoadParams(Named(PlainTable()));
    const std::string saved = dir.File("check.json");
    EXPECT_EQ(RunCheck({"check", "--points-file", PointsFile("0,0\n100,100.3\n"), "--settle", "0.5", "-o", saved},
                       PlainTable()),
              EXIT_OK)
        << err.str();
    CheckRecord check;
    std::string error;

    ASSERT_EQ(LoadCheckRecord(saved, check, &error), CheckFileResult::Ok) << error;
    EXPECT_EQ(check.stage, CheckStage::AsFound);
    ASSERT_EQ(check.points.size(), 2u);
    EXPECT_DOUBLE_EQ(check.points[1].reference, 100.3);
    EXPECT_DOUBLE_EQ(check.points[1].readingError, -0.3);
    EXPECT_TRUE(check.passes);
}

// A check file that could not be kept is refused before the unit is asked,
// not after the whole check has been taken.
TEST_F(CliCheckTest, AnOutputThatCannotBeWrittenIsRefusedBeforeAnythingIsSent) {
    std::vector<std::string> outputs = {dir.File("no/such/folder/check.json")};
#ifndef _WIN32
    // A FIFO that nobody reads would hold the finished check for ever.
    const std::string fifo = dir.File("check.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    outputs.push_back(fifo);
#endif
    for (const std::string& output : outputs) {
        sim.LoadParams(Named(PlainTable()));
        const long framesBefore = sim.GetStats().frames;
        EXPECT_EQ(
            RunCheck({"check", "--points-file", PointsFile("50,50\n"), "--settle", "0.5", "-o", output}, PlainTable()),
            EXIT_FILE)
            << output;
        EXPECT_NE(err.str().find("cannot write " + output), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("nothing was sent"), std::string::npos) << err.str();
        EXPECT_EQ(out.str().find("check as found"), std::string::npos) << out.str();
        EXPECT_EQ(sim.GetStats().frames, framesBefore) << output;
    }
}

TEST(CliCheckArgs, OptionsMakeThePlan) {
    CliOptions o;
    std::string error;
    ASSERT_EQ(ParseCliArgs({"check", "--points", "10,20.5,90", "--falling", "--tolerance", "0.25", "--meter",
                            "--settle", "1500ms", "--band", "0.2", "--as-found", "-o", "c.json", "--port", "COM1"},
                           &o, &error),
              ParseOutcome::Run)
        << error;
    EXPECT_EQ(o.command, CliCommand::Check);
    EXPECT_EQ(o.checkPlan.points, (std::vector<double>{10, 20.5, 90}));
    EXPECT_TRUE(o.checkPlan.falling);
    EXPECT_DOUBLE_EQ(o.checkPlan.readingTolerance, 0.25);
    EXPECT_DOUBLE_EQ(o.checkPlan.currentTolerance, 0.25);
    EXPECT_TRUE(o.checkPlan.meter);
    EXPECT_EQ(o.checkPlan.settleMs, 1500);
    EXPECT_DOUBLE_EQ(o.checkPlan.settleBand, 0.2);
    EXPECT_EQ(o.checkStage, CheckStageChoice::AsFound);
    EXPECT_EQ(o.outputFile, "c.json");

    ASSERT_EQ(ParseCliArgs({"check", "--current-tolerance", "1", "--tolerance", "0.3", "--settle", "2", "--as-left",
                            "--units", "--port", "COM1"},
                           &o, &error),
              ParseOutcome::Run)
        << error;
    EXPECT_DOUBLE_EQ(o.checkPlan.readingTolerance, 0.3);
    EXPECT_DOUBLE_EQ(o.checkPlan.currentTolerance, 1.0) << "--current-tolerance wins over --tolerance";
    EXPECT_EQ(o.checkPlan.settleMs, 2000);
    EXPECT_EQ(o.checkPlan.scale, PointScale::GaugeUnits);
    EXPECT_EQ(o.checkStage, CheckStageChoice::AsLeft);
    ASSERT_EQ(ParseCliArgs({"check", "--port", "COM1"}, &o, &error), ParseOutcome::Run) << error;
    EXPECT_EQ(o.checkPlan.points, (std::vector<double>{0, 25, 50, 75, 100}));
    EXPECT_EQ(o.checkStage, CheckStageChoice::Session);
    EXPECT_DOUBLE_EQ(o.checkPlan.window, 10.0);
    EXPECT_EQ(o.checkPlan.pointTimeoutMs, 60000);
    ASSERT_EQ(ParseCliArgs({"check", "--window", "5", "--point-timeout", "90", "--port", "COM1"}, &o, &error),
              ParseOutcome::Run)
        << error;
    EXPECT_DOUBLE_EQ(o.checkPlan.window, 5.0);
    EXPECT_EQ(o.checkPlan.pointTimeoutMs, 90000);
    EXPECT_EQ(o.checkPlanGiven, unsigned{PLAN_WINDOW | PLAN_POINT_TIMEOUT});

    // record's --as-found still takes its file.
    ASSERT_EQ(ParseCliArgs({"record", "--as-found", "check", "--port", "COM1"}, &o, &error), ParseOutcome::Run)
        << error;
    EXPECT_EQ(o.command, CliCommand::Record);
    EXPECT_EQ(o.asFoundFile, "check");
}

TEST(CliCheckArgs, RefusalsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"check", "--points", "0,,100", "--port", "COM1"}, "--points needs test points separated by commas"},
        {{"check", "--points", "", "--port", "COM1"}, "not ''"},
        {{"check", "--tolerance", "0", "--port", "COM1"}, "--tolerance needs a percentage above 0, not '0'"},
        {{"check", "--current-tolerance", "-1", "--port", "COM1"}, "--current-tolerance needs a percentage above 0"},
        {{"check", "--band", "nan", "--port", "COM1"}, "--band needs a percentage above 0"},
        {{"check", "--settle", "0s", "--port", "COM1"}, "--settle needs a time above 0"},
        {{"check", "--settle", "2h", "--port", "COM1"}, "not '2h'"},
        {{"check", "--settle", "3601", "--port", "COM1"}, "at most 3600 s"},
        {{"check", "--window", "0", "--port", "COM1"}, "--window needs a percentage above 0"},
        {{"check", "--window", "100.5", "--port", "COM1"}, "--window needs a percentage above 0 and at most 100"},
        {{"check", "--point-timeout", "0s", "--port", "COM1"}, "--point-timeout needs a time above 0"},
        {{"check", "--falling=1", "--port", "COM1"}, "--falling takes no value"},
        {{"check", "--as-left=1", "--port", "COM1"}, "--as-left takes no value"},
        {{"check", "--points", "0,100", "--points-file", "p.csv", "--port", "COM1"}, "not both"},
        {{"check", "-o", "-", "--port", "COM1"}, "check -o needs a file name"},
        {{"status", "--points", "0,100", "--port", "COM1"}, "belong to check"},
        {{"status", "--meter", "--port", "COM1"}, "belong to check"},
        {{"read", "a.cal", "-o", "x", "--port", "COM1"}, "-o belongs to record and check"},
        {{"check"}, "check needs --port"},
    };
    for (const Case& c : cases) {
        CliOptions o;
        std::string error;
        EXPECT_EQ(ParseCliArgs(c.args, &o, &error), ParseOutcome::Error) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "got: " << error;
    }
    int ms = 0;
    EXPECT_TRUE(ParseSettleTime("0.25s", &ms));
    EXPECT_EQ(ms, 250);
    EXPECT_FALSE(ParseSettleTime("0.0001", &ms));
    EXPECT_NE(CliUsage().find("  12  check: a test point is outside its tolerance"), std::string::npos);
    EXPECT_NE(CliUsage().find("  13  check: a test point was not reached within --point-timeout"), std::string::npos);
}

TEST(PointsFile, RowsWithAndWithoutMeterAndAHeader) {
    std::vector<PointsRow> rows;
    std::string error;
    // A first line of words is taken as a header whatever it says. The last row counts although no
    // line end follows it, and a negative reference is allowed.
    ASSERT_TRUE(ParsePointsFile("Target %, Reference bar, Meter mA\n0, -0.05, 4.001\n100,100.2,19.99", &rows, &error))
        << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].reference, -0.05);
    EXPECT_DOUBLE_EQ(*rows[0].meter, 4.001);
    EXPECT_DOUBLE_EQ(rows[1].target, 100.0);
    EXPECT_DOUBLE_EQ(*rows[1].meter, 19.99);
    // A header only on the first line: later, words are an error.
    EXPECT_FALSE(ParsePointsFile("0,0\ntarget,reference\n", &rows, &error));
    EXPECT_EQ(error, "line 2: the target 'target' is not a number");
    // 1e400 is well formed but too large for a double, so it is refused instead of becoming
    // infinity.
    EXPECT_FALSE(ParsePointsFile("0,1e400\n", &rows, &error));
    EXPECT_EQ(error, "line 1: the reference '1e400' is not a number");
    EXPECT_FALSE(ParsePointsFile("0,0,4,5\n", &rows, &error));
    EXPECT_EQ(error, "line 1: expected target, reference and an optional meter current, separated by commas");
}

// A typed meter current no loop can carry is a slip: asked again, not judged.
TEST_F(CliCheckTest, AMeterCurrentOutsideTheLoopsRangeIsAskedAgain) {
    sim.LoadParams(Named(PlainTable()));
    ScriptedLines input({"", "99", "-4", "12.0", ""});
    EXPECT_EQ(RunCheck({"check", "--points", "50", "--meter", "--settle", "0.5"}, PlainTable(), &input), EXIT_OK)
        << err.str();
    EXPECT_EQ(input.Left(), 0u);
    EXPECT_NE(err.str().find("the meter current 99 mA is outside 0 to 25 mA; point 1/1"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("the meter current -4 mA is outside 0 to 25 mA; point 1/1"), std::string::npos)
        << err.str();
    EXPECT_NE(out.str().find("current 12.000 mA (meter"), std::string::npos) << out.str();
}

// A unit whose table crosses 180.0 deg cannot be checked: refused with the
// table's own message and the status of a set that fails its check, not the
// usage error's.
TEST_F(CliCheckTest, AUnitWhoseTableFailsItsCheckIsRefusedAsSuch) {
    const CalParams crossing = MakeTable({1700, 1900}, {0, 1000}, {512, 2560});
    ASSERT_EQ(CheckTable(crossing), TABLE_FS_CROSSES_180);
    sim.LoadParams(Named(crossing));
    EXPECT_EQ(RunCheck({"check", "--points", "0,100", "--settle", "0.5"}, crossing), EXIT_FILE_REFUSED) << err.str();
    std::string message = CheckTableMessage(TABLE_FS_CROSSES_180);
    for (char& c : message)
        if (c == '\n') c = ' ';
    EXPECT_NE(err.str().find("check: The linearisation table cannot be checked against: " + message), std::string::npos)
        << err.str();
}
