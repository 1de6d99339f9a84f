// The real vornel-cli program against the real vornel-sim program over a
// pseudo-terminal. Every wait is a poll() on a pipe with a time limit; nothing
// sleeps to let time pass.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "CliFixture.h"
#include "TappedSim.h"
#include "files/CalFile.h"
#include "files/CheckFile.h"
#include "files/HistoryStore.h"
#include "files/SessionLog.h"
#include "files/Report.h"
#include "support/CheckedChild.h"
#include "support/NonRegularFiles.h"

#ifndef VORNEL_CLI_PATH
#error "VORNEL_CLI_PATH must name the vornel-cli program"
#endif

namespace {

// What one finished run of the program left: its exit status and the text of its two streams.
struct Result {
    int status;
    std::string out, err;
};

// Runs the program to its end. `env` holds NAME=value entries for it. Tests that must act while
// the program is still running use Child directly.
Result RunCli(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    Child cli(VORNEL_CLI_PATH, std::move(args), env);
    // The wait comes before the streams are copied, as their text is complete only when the
    // program has ended.
    const int status = cli.Wait();
    return {status, cli.out, cli.err};
}

}  // namespace

TEST(CliProgram, ReadWriteAndVerifyOverAPseudoTerminal) {
    CliTempDir dir;
    Sim sim({"--factory"});
    ASSERT_EQ(sim.Device().rfind("/dev/", 0), 0u) << sim.Device();

    const std::string read = dir.File("unit.cal");
    Result r = RunCli({"read", read, "--port", sim.Device()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(read), CalFileText(FactoryRecord()));
    EXPECT_NE(r.out.find("progress 0\nprogress 7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("progress 92\nprogress 100\nread: saved " + read + "\n"), std::string::npos) << r.out;

    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);
    r = RunCli({"write", sample, "--new-identity", "--port", sim.Device()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("progress 100\nwrite: " + sample + " written to the unit, dated "), std::string::npos)
        << r.out;

    r = RunCli({"verify", sample, "--port", sim.Device()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("verify: the unit equals"), std::string::npos);

    r = RunCli({"verify", read, "--port", sim.Device()});
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_NE(r.out.find("Lin.correction [no_of_points]: file off (2 points), unit on (3 points)\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Serial no [serial_no]: file \"\", unit \"SN17\"\n"), std::string::npos) << r.out;

    // A template naming another unit is refused, both named, and nothing is written.
    CalParams other = SampleRecord();
    SetText(other.serial_no, "SN9999");
    other.time_2 = 70;
    const std::string otherFile = dir.File("other.cal");
    ASSERT_EQ(SaveCalFile(otherFile, other, nullptr), CalFileResult::Ok);
    r = RunCli({"write", otherFile, "--port", sim.Device()});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("(serial no SN9999, type G100) than the one connected (serial no SN17, type G100)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(RunCli({"verify", sample, "--port", sim.Device()}).status, 0) << "nothing was written";
}

TEST(CliProgram, ZeroAndStatus) {
    Sim sim({"--factory", "--angle", "100"});
    Result r = RunCli({"zero", "--to", "225.0", "--port", sim.Device()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("zero: the position 100.0 deg now reads 225.0 deg"), std::string::npos) << r.out;

    r = RunCli({"status", "--port", sim.Device()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The factory record names no gauge units.
    EXPECT_EQ(r.out, "Status: Online  FW Ver: Vornel 1.0.7  Pointer pos: 225.0 deg  Gauge: 0.0  Output: 4.00 mA\n");

    EXPECT_EQ(sim.Command("angle 300"), "ok angle 300.0");
    r = RunCli({"zero", "--to", "0fs", "--port", sim.Device()});  // the factory table starts at 225.0
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("now reads 225.0 deg"), std::string::npos) << r.out;
}

TEST(CliProgram, FactoryResetOnlyWithYes) {
    CliTempDir dir;
    Sim sim({});  // a blank unit
    const std::string factory = dir.File("factory.cal");
    ASSERT_EQ(SaveCalFile(factory, FactoryRecord(), nullptr), CalFileResult::Ok);
    Result r = RunCli({"factory-reset", "--port", sim.Device()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("add --yes"), std::string::npos) << r.err;
    EXPECT_EQ(RunCli({"verify", factory, "--port", sim.Device()}).status, 8) << "refused: the unit is unchanged";
    r = RunCli({"factory-reset", "--yes", "--port", sim.Device()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find("progress 100\nfactory-reset: the unit holds the factory parameters (read back and verified)\n"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(RunCli({"verify", factory, "--port", sim.Device()}).status, 0);
}

TEST(CliProgram, RefusalsAndTheirExitStatuses) {
    CliTempDir dir;
    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);

    // Without a command the program ends with the status of a wrong command line. Asking for help
    // is not an error and prints to standard output.
    EXPECT_EQ(RunCli({}).status, 1);
    Result r = RunCli({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("exit statuses:"), std::string::npos);

    r = RunCli({"status", "--port", dir.File("no-such-device")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot open the port"), std::string::npos) << r.err;
    // COMn goes through the window's mapping.
    r = RunCli({"status", "--port", "COM4"}, {"VORNEL_COM4=" + dir.File("no-such-device")});
    EXPECT_EQ(r.status, 2);
    // The message keeps the name as the user typed it, not just the path it was mapped to.
    EXPECT_NE(r.err.find("COM4"), std::string::npos) << r.err;

    {
        // The simulator lives in this block alone and has ended before the checks on files that
        // follow.
        Sim busy({"--factory", "--status", "113"});
        r = RunCli({"read", dir.File("busy.cal"), "--port", busy.Device()});
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("Vornel is not ready (status Busy, code 113)"), std::string::npos) << r.err;
        // Nothing was saved from a unit that is not ready.
        EXPECT_EQ(Slurp(dir.File("busy.cal")), "");
        // status still tells how the unit is, through the COMn mapping.
        r = RunCli({"status", "--port", "COM3"}, {"VORNEL_COM3=" + busy.Device()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("Status: Busy  FW Ver: Vornel 1.0.7", 0), 0u) << r.out;
    }

    std::string text = Slurp(sample);
    // The 9 characters of "TIME_1=10" give way to "TIME_1=0", so one value is out of range and the
    // rest of the file stays as it was saved.
    text.replace(text.find("TIME_1=10"), 9, "TIME_1=0");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program reads it.
    std::ofstream(dir.File("bad.cal"), std::ios::binary) << text;
    // The port does not exist either. Had it been tried first, the status would be 2 and not 7.
    r = RunCli({"write", dir.File("bad.cal"), "--port", dir.File("no-such-device")});
    EXPECT_EQ(r.status, 7);  // refused before the port is even opened
    EXPECT_NE(r.err.find("would reset: damping"), std::string::npos) << r.err;
    EXPECT_EQ(RunCli({"write", dir.File("none.cal"), "--port", "COM1"}).status, 6);

    r = RunCli({"report", sample, dir.File("g100.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Slurp(dir.File("g100.txt")).find("Vornel Calibration Report"), std::string::npos);
    // The folder for the output does not exist. The program reports a file error and does not make
    // it.
    EXPECT_EQ(RunCli({"report", sample, dir.File("missing/g100.txt")}).status, 6);
}

TEST(CliProgram, ASilentUnitTimesOut) {
    Sim sim({"--factory"});
    EXPECT_EQ(sim.Command("silent on"), "ok silent on");
    // Taken before the program starts, so its start-up counts as well. That is why only a lower
    // bound is checked below.
    const auto start = Clock::now();
    const Result r = RunCli({"status", "--port", sim.Device(), "--timeout", "1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("the unit is not answering (no good reply for 1 s)"), std::string::npos) << r.err;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(elapsed, 1000) << "not before the second has passed";
}

TEST(CliProgram, ALineSpoilingEveryThirdReplyEndsTheReadWithExitEleven) {
    CliTempDir dir;
    Sim sim({"--factory"});
    // The fault is on before the command starts, so it meets the read from its first reply.
    EXPECT_EQ(sim.Command("every 3 garbled"), "ok every 3 garbled");
    const std::string file = dir.File("unit.cal");
    const Result r = RunCli({"read", file, "--port", sim.Device(), "--max-restarts", "2"});
    // The first attempt and two restarts each end on one garbled reply, three in all.
    EXPECT_EQ(r.status, 11) << r.err;
    EXPECT_NE(r.err.find("vornel-cli: the read was given up after 2 restarts (3 spoiled replies: 3 garbled, 0 bad "
                         "status, 0 time-outs, 0 cut short); check the cable and the adapter, and that no other "
                         "program uses the port\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("saved"), std::string::npos) << r.out;
    // Not even an empty file may remain, as it could pass for a saved one.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(CliProgram, APulledLineDuringAWriteEndsWithLineLost) {
    CliTempDir dir;
    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);
    Sim sim({"--factory"});
    Child cli(VORNEL_CLI_PATH, {"write", sample, "--new-identity", "--port", sim.Device()});
    ASSERT_TRUE(cli.WaitForOutput("progress 30\n", COMMAND_MS)) << cli.out << cli.err;
    EXPECT_EQ(sim.Command("hangup"), "ok hanging up");
    EXPECT_EQ(cli.Wait(WAIT_MS), 5);
    EXPECT_NE(cli.err.find("the line to the unit was lost"), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find("the write did not complete"), std::string::npos) << cli.err;
    EXPECT_EQ(cli.out.find("written to the unit"), std::string::npos);
}

TEST(CliProgram, WatchHoldsThePortUntilSignalledAndEndsCleanly) {
    Sim sim({"--factory"});
    Child watch(VORNEL_CLI_PATH, {"status", "--watch", "--port", sim.Device()});
    // The watch must have the port before the second command tries to open it, and its first line
    // shows that it has.
    ASSERT_TRUE(watch.WaitForOutput("Status: Online", COMMAND_MS)) << watch.err;
    ASSERT_TRUE(watch.WaitForOutput("Status: Online")) << "a line after every poll";

    // One holder at a time: a second command cannot open the port, and is told who holds it.
    const Result second = RunCli({"status", "--port", sim.Device()});
    EXPECT_EQ(second.status, 2);
    // The process number differs from run to run, so the match stops in front of it.
    EXPECT_NE(second.err.find("in use by another program (vornel-cli, pid "), std::string::npos) << second.err;

    // SIGTERM is the normal way to end a watch, so status 0 and an empty error stream are
    // expected. The same signal during a blocked write gives 10.
    watch.Signal(SIGTERM);
    EXPECT_EQ(watch.Wait(WAIT_MS), 0);
    EXPECT_EQ(watch.err, "");
    // The port is free again.
    EXPECT_EQ(RunCli({"status", "--port", sim.Device()}).status, 0);
}

TEST(CliProgram, WatchOutlastsASilentUnitWithTimeStampedLinesInUnits) {
    Sim sim({"--factory"});
    // A time-out far shorter than the silence: it is for the first answer only.
    Child watch(VORNEL_CLI_PATH, {"status", "--watch", "--timeout", "1", "--port", sim.Device()});
    std::string line;
    ASSERT_TRUE(watch.NextLine(&line, COMMAND_MS)) << watch.err;
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d  Status: Online  )"
                                                  R"(FW Ver: Vornel 1\.0\.7  Pointer pos: \d+\.\d deg  )"
                                                  R"(Gauge: \S+  Output: \d+\.\d\d mA)")))
        << line;
    EXPECT_EQ(sim.Command("silent on"), "ok silent on");
    // Each failed poll ends after 5 s: two Offline lines are 10 s of silence.
    ASSERT_TRUE(watch.WaitForOutput("  Status: Offline  FW Ver: -  Pointer pos: -  Gauge: -  Output: -\n", COMMAND_MS))
        << watch.err;
    ASSERT_TRUE(watch.WaitForOutput("  Status: Offline  ", COMMAND_MS)) << watch.err;
    EXPECT_EQ(sim.Command("silent off"), "ok silent off");
    ASSERT_TRUE(watch.WaitForOutput("  Status: Online  ", COMMAND_MS)) << "watched again: " << watch.out << watch.err;
    watch.Signal(SIGTERM);
    EXPECT_EQ(watch.Wait(WAIT_MS), 0);
    EXPECT_EQ(watch.err, "");
}

TEST(CliProgram, NamesThatAreNotFilesAreRefusedOrWrittenToButNeverReplaced) {
    CliTempDir dir;
    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);
    CalParams expected = SampleRecord();
    expected.cal_day = NOT_SET_8;
    expected.cal_month = NOT_SET_8;
    expected.cal_year = NOT_SET_16;
    const std::string report = ReportText(expected);

    // Inputs that would never end are refused at once with the file error status.
    ASSERT_TRUE(MakeFifo(dir.File("fifo.cal")));
    for (const std::string& input : {std::string("/dev/zero"), dir.File("fifo.cal")}) {
        const Result r = RunCli({"report", input, dir.File("out.txt")});
        EXPECT_EQ(r.status, 6) << input;
        EXPECT_NE(r.err.find("cannot read " + input + ": it is a "), std::string::npos) << r.err;
        EXPECT_EQ(NodeAt(dir.File("out.txt")), "nothing");
    }

    // "-" and a link to the program's own standard output: the pipe gets the report.
    Result r = RunCli({"report", sample, "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, report);
    ASSERT_TRUE(MakeLink("/proc/self/fd/1", dir.File("stdout.txt")));
    r = RunCli({"report", sample, dir.File("stdout.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, report + "report: written " + dir.File("stdout.txt") + "\n");
    EXPECT_EQ(NodeAt(dir.File("stdout.txt")), "link");

    // A device node made where a report should go.
    const std::string node = dir.File("null");
    if (!MakeDevice(node, false, 1, 3)) GTEST_SKIP() << "device nodes cannot be made here (not root?)";
    r = RunCli({"report", sample, node});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(NodeAt(node), "char device");
}

TEST(CliProgram, SigtermWhileAFifoTakesNothingEndsWithInterrupted) {
    CliTempDir dir;
    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);
    const std::string fifo = dir.File("full.txt");
    ASSERT_TRUE(MakeFifo(fifo));
    // The reader comes first, as the non-blocking open for writing below fails on a FIFO without
    // one.
    FifoReader reader(fifo);
    const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    // Byte by byte until the write fails, which leaves no room at all for the report.
    while (write(filler, "f", 1) > 0) {
    }
    Child cli(VORNEL_CLI_PATH, {"report", sample, fifo});
    // The signal is sent only after the program has said that it is waiting. Sent earlier, it
    // could arrive before the write began.
    ASSERT_TRUE(cli.WaitForError("vornel-cli: waiting for " + fifo + " to take the data")) << cli.err;
    cli.Signal(SIGTERM);
    // An interrupted write has a status of its own, apart from the file error that a time-out
    // gives.
    EXPECT_EQ(cli.Wait(WAIT_MS), 10);
    EXPECT_NE(cli.err.find("interrupted while writing " + fifo), std::string::npos) << cli.err;
    EXPECT_EQ(NodeAt(fifo), "fifo");
    close(filler);
}

TEST(CliProgram, ReadToStandardOutput) {
    Sim sim({"--factory"});
    const Result r = RunCli({"read", "-", "--port", sim.Device()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole stream is compared, so the progress and the result line must be on the error
    // stream, where the next check looks for them.
    EXPECT_EQ(r.out, CalFileText(FactoryRecord()));
    EXPECT_NE(r.err.find("progress 100\nread: saved to standard output\n"), std::string::npos) << r.err;
}

TEST(CliProgram, PortsListsTheNumbersAndAByIdNameThatIsNotThereIsSaidPlainly) {
    CliTempDir dir;
    Sim sim({"--factory"});
    // The configuration folder is set to one inside `dir`, so the map of the user who runs the
    // tests plays no part. It does not exist, and the empty error stream below shows that this is
    // no cause for a note.
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.File("config"), "VORNEL_COM5=" + sim.Device()};
    Result r = RunCli({"ports"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("COM5  " + sim.Device() + " (VORNEL_COM5)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    // What ports lists is what --port COM5 opens.
    r = RunCli({"status", "--port", "COM5"}, env);
    EXPECT_EQ(r.status, 0) << r.err;

    // A name without a slash is looked up among the ports present, not opened as a path.
    r = RunCli({"status", "--port", "usb-Nobody_Nothing_0-if00-port0"}, env);
    EXPECT_EQ(r.status, 2);
    // Only the start is compared, because the list after "present: " depends on the machine.
    EXPECT_EQ(r.err.rfind("vornel-cli: cannot open the port: no port named usb-Nobody_Nothing_0-if00-port0 is "
                          "present; present: ",
                          0),
              0u)
        << r.err;

    // A map that cannot be read is a note, and nothing is written in its place.
    std::filesystem::create_directories(dir.File("odd/vornel/ports.ini"));
    // A folder stands where the map file should be. Unlike missing permissions, that also stops
    // root from reading it as a file.
    r = RunCli({"ports"}, {"XDG_CONFIG_HOME=" + dir.File("odd")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("vornel-cli: note: the COM numbers of adapters are not known: ", 0), 0u) << r.err;
    // Still a folder, so the program did not put a fresh map there.
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("odd/vornel/ports.ini")));
}

// The default check, rising and falling, typed on the program's input with
// nothing but --falling given, against vornel-sim with the pointer jittering
// by 0.1 and 0.2 deg: the pointer is brought to each target when the program
// asks for it, and every point settles and passes, the span's ends too.
TEST(CliProgram, TheDefaultCheckIsTakenOnAJitteringGauge) {
    // The factory table: 0 to 100 from 225.0 deg through 0.0 deg to 135.0 deg.
    const char* const angles[] = {"225", "292.5", "0", "67.5", "135", "67.5", "0", "292.5", "225"};
    for (const char* noise : {"1", "2"}) {
        SCOPED_TRACE(std::string("noise ") + noise);
        Sim sim({"--factory", "--noise", noise});
        Child cli(VORNEL_CLI_PATH, {"check", "--falling", "--port", sim.Device()});
        for (int i = 0; i < 9; ++i) {
            const std::string name = std::to_string(i + 1) + "/9 ";
            ASSERT_TRUE(cli.WaitForError("point " + name, COMMAND_MS)) << cli.err;
            ASSERT_TRUE(sim.CommandUntil(std::string("angle ") + angles[i], "ok angle")) << sim.out;
            ASSERT_TRUE(cli.Send(""));
            // Taken: Enter goes on to the next point (after the last, to the end's list).
            ASSERT_TRUE(cli.WaitForOutput(name, COMMAND_MS)) << cli.out << cli.err;
            ASSERT_TRUE(cli.Send(""));
        }
        ASSERT_TRUE(cli.WaitForError("every point passes; type a point's number", COMMAND_MS)) << cli.err;
        ASSERT_TRUE(cli.Send(""));
        EXPECT_EQ(cli.Wait(), 0) << cli.out << cli.err;
        EXPECT_NE(cli.out.find("check as found: pass, 9 of 9 points within tolerance"), std::string::npos) << cli.out;
    }
}

TEST(CliProgram, CheckFromAPointsFileAgainstAPointerOnASchedule) {
    CliTempDir dir;
    // The factory table: 0 to 100 over 225.0 deg, through 0.0 deg, to 135.0 deg.
    // Once the check has begun, the pointer stands at 30 % for 1.5 s, turns to
    // 50 % and stands there for 1.5 s, then turns to 90 %, jittering by up to
    // 0.1 deg all along; the 10 % point waits until it comes there, and each
    // point is taken where the gauge was brought for it, not on the way.
    Sim sim({"--factory", "--angle", "306", "--noise", "1"});
    const std::string points = dir.File("points.csv");
    std::ofstream(points) << "target,reference\n10,10\n50,50\n90,89\n";
    const std::string saved = dir.File("check.json");
    Child cli(VORNEL_CLI_PATH, {"check", "--points-file", points, "--settle", "0.3s", "--band", "0.5", "-o", saved,
                                "--port", sim.Device()});
    ASSERT_TRUE(cli.WaitForOutput("check as found: 3 points", COMMAND_MS)) << cli.out << cli.err;
    ASSERT_TRUE(sim.CommandUntil("pointer 0:3060,1500:3060,1500:2520,3000:2520,3300:0,4800:0,5100:1080", "ok pointer"))
        << sim.out;
    Result r{cli.Wait(), cli.out, cli.err};
    EXPECT_EQ(r.status, 12) << r.out << r.err;
    EXPECT_NE(r.out.find("1/3 10 % rising: reference 10.00"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2/3 50 % rising: reference 50.00"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3/3 90 % rising: reference 89.00"), std::string::npos) << r.out;
    // The reading stands at 90 (+-0.1 deg of 270 deg is +-0.04): the point typed as 89 is 1 % off.
    EXPECT_NE(r.out.find("FAIL reading"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("check as found: FAIL, 1 of 3 points"), std::string::npos) << r.out;
    CheckRecord check;
    std::string error;
    ASSERT_EQ(LoadCheckRecord(saved, check, &error), CheckFileResult::Ok) << error;
    ASSERT_EQ(check.points.size(), 3u);
    for (const PointResult& p : check.points) EXPECT_NEAR(p.reading, p.target, 0.2) << p.target;

    // A gauge that never comes near the second point: the check ends after the
    // point's time, with the reading named and nothing saved.
    Sim still({"--factory", "--pointer", "0:2520", "--noise", "1"});
    std::ofstream(points, std::ios::trunc) << "10,10\n50,50\n";
    const std::string unsaved = dir.File("unsaved.json");
    r = RunCli({"check", "--points-file", points, "--settle", "0.3s", "--band", "0.5", "--point-timeout", "1s", "-o",
                unsaved, "--port", still.Device()});
    EXPECT_EQ(r.status, 13) << r.out << r.err;
    EXPECT_NE(r.err.find("check: point 2 (50.0 units) not reached: the unit reads 10.0 units"), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(unsaved));

    // A points file that does not parse: refused with its line, nothing sent.
    std::ofstream(points, std::ios::trunc) << "0,0\n50;50\n";
    r = RunCli({"check", "--points-file", points, "--port", sim.Device()});
    EXPECT_EQ(r.status, 6);
    EXPECT_NE(r.err.find("line 2: expected target, reference"), std::string::npos) << r.err;
}

// A typed line has a limit: one far past any answer is refused with the
// prompt again, and the command, still ticking, takes the next line or ends
// on a signal.
TEST(CliProgram, ATypedLineTooLongIsRefusedAndTheCommandStillHearsSignals) {
    Sim sim({"--factory"});
    const std::vector<std::string> args = {"check", "--points", "50", "--settle", "0.3s", "--port", sim.Device()};
    const std::string prompt = "press Enter to take that as the reference";
    const std::string refused = "the line is longer than 1000 characters, refused; point 1/1";
    {
        Child cli(VORNEL_CLI_PATH, args);
        ASSERT_TRUE(cli.WaitForError(prompt, COMMAND_MS)) << cli.err;
        ASSERT_TRUE(cli.Send(std::string(5000, '7')));
        ASSERT_TRUE(cli.WaitForError(refused)) << cli.err;
        ASSERT_TRUE(cli.Send(""));
        // Asked whether to take it again: the input ending answers Enter.
        ASSERT_TRUE(cli.WaitForError("r: take this point again", COMMAND_MS)) << cli.err;
        cli.CloseStdin();
        EXPECT_EQ(cli.Wait(), 0) << cli.err;
        EXPECT_NE(cli.out.find("check as found: pass"), std::string::npos) << cli.out;
    }
    Child cli(VORNEL_CLI_PATH, args);
    ASSERT_TRUE(cli.WaitForError(prompt, COMMAND_MS)) << cli.err;
    ASSERT_TRUE(cli.Send(std::string(200000, '0')));
    ASSERT_TRUE(cli.WaitForError(refused)) << cli.err;
    cli.Signal(SIGTERM);
    EXPECT_EQ(cli.Wait(WAIT_MS), 10) << cli.err;
}

// SIGINT or SIGTERM at many moments of read, check and status --watch: the
// unit receives only whole frames, the last one's reply comes in before the
// port closes, and the command ends as interrupted (status --watch: done, as
// documented). The moment is chosen by a line of the command's output and a
// pause after it; nothing is measured.
TEST(CliProgram, ASignalAtAnyMomentLeavesTheUnitOnlyWholeFrames) {
    CliTempDir dir;
    TappedSim sim(dir, "signals");
    const std::string points = dir.File("points.csv");
    // The simulated pointer stands at 50 %: every target is within the window of its reading.
    std::ofstream(points) << "target,reference\n50,50\n55,55\n60,60\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> moments;  // output lines that start a moment
        int status;
    };
    const Case cases[] = {
        {"read", {"read", dir.File("unit.cal")}, {"progress 7\n", "progress 57\n"}, 10},
        {"check",
         {"check", "--points-file", points, "--settle", "0.5s", "-o", dir.File("check.json")},
         {"check as found: 3 points", "1/3 "},
         10},
        {"status --watch", {"status", "--watch"}, {"Status: Online", "Status: Online"}, 0},
    };
    int signal = SIGINT;
    for (const Case& c : cases) {
        for (const std::string& moment : c.moments) {
            for (const int pauseMs : {0, 40, 90}) {
                SCOPED_TRACE(std::string(c.name) + ", after \"" + moment + "\" and " + std::to_string(pauseMs) +
                             " ms, signal " + std::to_string(signal));
                const std::size_t before = sim.Received().size();
                std::vector<std::string> args = c.args;
                args.insert(args.end(), {"--trace", "--port", sim.Device()});
                Child cli(VORNEL_CLI_PATH, args);
                // The watch's second line comes after its first.
                for (const std::string& line : c.moments) {
                    ASSERT_TRUE(cli.WaitForOutput(line, COMMAND_MS)) << cli.out << cli.err;
                    if (line == moment) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                cli.Signal(signal);
                signal = signal == SIGINT ? SIGTERM : SIGINT;
                EXPECT_EQ(cli.Wait(), c.status) << cli.err;
                const TapReading tap = ReadTap(sim.Received().substr(before));
                EXPECT_EQ(tap.strayBytes, 0u) << "the unit was left half a frame";
                EXPECT_GT(tap.frames.size(), 1u);
                EXPECT_NE(LineAfterLastSent(cli.err).find("  good  "), std::string::npos) << cli.err;
            }
        }
    }
}

// The calibration history as vornel-cli keeps it beside its session log: fed by
// each command, shown by `history`, and made again by `history --rebuild` from
// the log alone with the same content, also when the store was damaged.
TEST(CliProgram, HistoryRebuildMakesTheStoreItWasFedAgain) {
    CliTempDir dir;
    Sim sim({"--factory"});
    const std::vector<std::string> env = {"XDG_STATE_HOME=" + dir.File("state")};
    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);
    ASSERT_EQ(RunCli({"read", dir.File("found.cal"), "--port", sim.Device()}, env).status, 0);
    Result r = RunCli({"write", sample, "--new-identity", "--port", sim.Device()}, env);
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string folder = dir.File("state/vornel");
    std::vector<SessionLogEntry> logged;
    ASSERT_EQ(ReadSessionLog(folder, logged, nullptr, nullptr), SessionLogRead::Ok);
    const auto stored = [&] {
        HistoryStore store;
        std::vector<StoredEvent> events;
        EXPECT_TRUE(store.Open(HistoryStorePath(folder)) && store.AllEvents(events)) << store.Message();
        return events;
    };
    const std::vector<StoredEvent> fed = stored();
    ASSERT_EQ(fed.size(), logged.size());
    for (std::size_t i = 0; i < fed.size(); ++i) EXPECT_EQ(fed[i].json, logged[i].text) << i;

    // SN17's job: opened by the write that named it (the read before it found the factory unit).
    r = RunCli({"history", "--serial", "SN17"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  open  "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  SN SN17  "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  writes 1 (1 verified)  "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one job\n" << r.out;

    r = RunCli({"history", "--rebuild"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "history: " + HistoryStorePath(folder) + " rebuilt from the session log, " +
                         std::to_string(logged.size()) + " event(s)\n");
    EXPECT_EQ(stored(), fed);

    // A damaged store: `history` says so (exit 6) and the commands go on; the rebuild sets it aside.
    std::ofstream(HistoryStorePath(folder), std::ios::trunc) << "damaged beyond use\n";
    r = RunCli({"history"}, env);
    EXPECT_EQ(r.status, 6);
    EXPECT_NE(r.err.find("is not a database, or it is damaged"), std::string::npos) << r.err;
    r = RunCli({"status", "--port", sim.Device()}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("vornel-cli: note: the calibration history"), std::string::npos) << r.err;
    r = RunCli({"history", "--rebuild"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("set aside as " + HistoryStorePath(folder) + ".damaged"), std::string::npos) << r.err;
    const std::vector<StoredEvent> rebuilt = stored();
    ASSERT_EQ(ReadSessionLog(folder, logged, nullptr, nullptr), SessionLogRead::Ok);
    ASSERT_GT(logged.size(), fed.size()) << "the status run logged";
    ASSERT_EQ(rebuilt.size(), logged.size()) << "the status run's events came from the log";
    EXPECT_EQ(std::vector<StoredEvent>(rebuilt.begin(), rebuilt.begin() + static_cast<long>(fed.size())), fed);
}
