// vornel-cli and vornel-sim started with a standard stream closed (`>&-`,
// `2>&-`, `<&-`): the port must not take that descriptor's number, or the
// trace, the status line, progress lines or a file meant for standard output
// would go to the unit. vornel-sim's --tap records every byte the unit
// receives; each byte must belong to a frame, and a command that succeeds
// sends the frames a normal run sends. A file meant for a closed standard
// output is a file error (exit status 6), found before the port is opened.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "TappedSim.h"
#include "files/CalFile.h"
#include "support/CheckedChild.h"

#ifndef VORNEL_CLI_PATH
#error "VORNEL_CLI_PATH must name the vornel-cli program"
#endif

namespace {

constexpr char CLOSED_MESSAGE[] = "cannot write to standard output: it was closed when the program started";

// Waits for a name to appear in its folder (vornel-sim's --link when its
// standard output, which would name the device, is closed): inotify, polled
// with a time limit.
class PathWatch {
public:
    explicit PathWatch(std::string path) : m_path(std::move(path)), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) inotify_add_watch(m_fd, m_path.substr(0, m_path.rfind('/')).c_str(), IN_CREATE);
    }
    ~PathWatch() {
        if (m_fd >= 0) close(m_fd);
    }
    PathWatch(const PathWatch&) = delete;
    PathWatch& operator=(const PathWatch&) = delete;

    bool WaitUntilMade(int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        struct stat st;
        while (lstat(m_path.c_str(), &st) != 0) {
            const long long left = MsLeft(end);
            if (m_fd < 0 || left <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) > 0) {
                char events[4096];
                while (read(m_fd, events, sizeof events) > 0) {
                }
            }
        }
        return true;
    }

private:
    std::string m_path;
    int m_fd;
};

std::set<std::string> Distinct(const std::vector<std::string>& frames) {
    return std::set<std::string>(frames.begin(), frames.end());
}

struct CliRun {
    int status;
    std::string out, err;
};

CliRun RunCli(std::vector<std::string> args, ClosedStreams closed = {}) {
    Child cli(VORNEL_CLI_PATH, std::move(args), {}, std::string(), closed);
    const int status = cli.Wait();
    return {status, cli.out, cli.err};
}

std::string FactoryText() {
    CalParams p{};
    SetFactoryDefaults(p);
    return CalFileText(p);
}

struct Form {
    const char* name;
    ClosedStreams closed;
    int status;
};

}  // namespace

TEST(CliProgram, WithAStandardStreamClosedTheUnitReceivesOnlyTheFramesOfANormalRun) {
    CliTempDir dir;
    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);
    // One point the factory unit at rest (at 50 % of its span) fails, its
    // reference typed 1 % off: exit 12 either way.
    const std::string points = dir.File("points.csv");
    std::ofstream(points) << "target,reference\n50,49\n";
    // Each form: the command's arguments for a file name prefix and a device.
    struct Case {
        Form form;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"read --trace 2>&-", {.error = true}, 0}, {"read", "@.cal", "--trace"}},
        {{"status >&-", {.output = true}, 0}, {"status"}},
        {{"write >&- 2>&-", {.output = true, .error = true}, 0}, {"write", sample, "--new-identity"}},
        {{"check >&- 2>&-", {.output = true, .error = true}, 12},
         {"check", "--points-file", points, "--settle", "0.5s", "-o", "@.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.name);
        std::set<std::string> normalFrames;
        for (const bool closed : {false, true}) {
            const std::string prefix = dir.File(std::string(closed ? "closed" : "normal") + "-" + c.args[0]);
            TappedSim sim(dir, prefix.substr(prefix.rfind('/') + 1));
            std::vector<std::string> args;
            for (const std::string& a : c.args) args.push_back(a[0] == '@' ? prefix + a.substr(1) : a);
            args.insert(args.end(), {"--port", sim.Device()});
            const CliRun r = RunCli(args, closed ? c.form.closed : ClosedStreams{});
            EXPECT_EQ(r.status, c.form.status) << r.err;
            const TapReading tap = ReadTap(sim.Received());
            EXPECT_EQ(tap.strayBytes, 0u) << "the unit received bytes that belong to no frame";
            EXPECT_GT(tap.frames.size(), 10u);
            if (!closed) {
                normalFrames = Distinct(tap.frames);
                continue;
            }
            EXPECT_EQ(Distinct(tap.frames), normalFrames);
            if (c.args[0] == "read") {
                EXPECT_EQ(Slurp(prefix + ".cal"), FactoryText());
            }
            if (c.args[0] == "check") {
                EXPECT_NE(Slurp(prefix + ".json").find("\"vornel-check\""), std::string::npos);
            }
            if (c.args[0] == "write") {
                // The unit holds the file: the write went through whole.
                const CliRun verify = RunCli({"verify", sample, "--port", sim.Device()});
                EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
            }
        }
    }
}

TEST(CliProgram, AFileForAClosedStandardOutputIsAFileErrorAndNothingReachesTheUnit) {
    CliTempDir dir;
    const std::string found = dir.File("found.cal");
    ASSERT_EQ(SaveCalFile(found, SampleRecord(), nullptr), CalFileResult::Ok);
    const std::vector<std::vector<std::string>> forms = {
        {"read", "-"},
        {"record", "--as-found", found, "-o", "-"},
        {"record", "--as-found", found, "--html", "-o", "-"},
    };
    for (const std::vector<std::string>& form : forms) {
        SCOPED_TRACE(form[0] + " " + form.back());
        TappedSim sim(dir, "tap-" + form[0]);
        std::vector<std::string> args = form;
        args.insert(args.end(), {"--port", sim.Device()});
        const CliRun r = RunCli(args, {.output = true});
        EXPECT_EQ(r.status, 6);
        EXPECT_NE(r.err.find(std::string("vornel-cli: ") + CLOSED_MESSAGE + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(sim.Received(), "") << "the command stops before it opens the port";
    }
    // No unit involved: the report on a closed standard output.
    const CliRun r = RunCli({"report", found, "-"}, {.output = true});
    EXPECT_EQ(r.status, 6);
    EXPECT_NE(r.err.find(CLOSED_MESSAGE), std::string::npos) << r.err;
    // With standard output open the same forms work (what the refusal must not break).
    TappedSim sim(dir, "tap-open");
    const CliRun opened = RunCli({"read", "-", "--port", sim.Device()});
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.out, FactoryText());
}

TEST(CliProgram, TheSimulatorWithoutStandardOutputKeepsItsTextOffTheLine) {
    // Started with standard output closed, its pseudo-terminal would take
    // descriptor 1, and the device path it prints would reach the tool as a reply.
    CliTempDir dir;
    const std::string link = dir.File("unit");
    PathWatch watch(link);
    Child sim(VORNEL_SIM_PATH, {"--factory", "--link", link}, {}, std::string(), {.output = true});
    ASSERT_TRUE(watch.WaitUntilMade(SimChild::START_MS)) << sim.err;
    const CliRun r = RunCli({"status", "--port", link, "--trace"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* fault : {"garbled", "cut short", "bad status", "time-out"})
        EXPECT_EQ(r.err.find(fault), std::string::npos) << fault << " in:\n" << r.err;
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(WAIT_MS), 0) << sim.err;
}
