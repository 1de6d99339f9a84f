// The real vornel-cli program against the real vornel-sim program over a
// pseudo-terminal. Every wait is a poll() on a pipe with a time limit; nothing
// sleeps to let time pass.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "files/CalFile.h"

#ifndef VORNEL_SIM_PATH
#error "VORNEL_SIM_PATH must name the vornel-sim program"
#endif
#ifndef VORNEL_CLI_PATH
#error "VORNEL_CLI_PATH must name the vornel-cli program"
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WAIT_MS = 5000;
// A whole command: a read or write takes about two seconds on the 10 ms ticks.
constexpr int COMMAND_MS = 30000;

long long MsLeft(Clock::time_point end) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
}

// A child with pipes on its standard streams.
class Child {
public:
    Child(const char* program, std::vector<std::string> args, const std::vector<std::string>& extraEnv = {}) {
        int in[2], out[2], err[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, program, &fa, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        m_stdin = in[1];
        m_stdout = out[0];
        m_stderr = err[0];
    }
    ~Child() {
        if (m_stdin >= 0) close(m_stdin);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_stdout);
        close(m_stderr);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Collects output until standard output holds `text` (true) or the time runs out.
    bool WaitForOutput(const std::string& text, int timeoutMs = WAIT_MS) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.find(text, m_scanned) == std::string::npos) {
            const long long left = MsLeft(end);
            if (left <= 0 || !Pump(static_cast<int>(left))) return out.find(text, m_scanned) != std::string::npos;
        }
        m_scanned = out.find(text, m_scanned) + text.size();
        return true;
    }
    // The next line of standard output (without its line end).
    std::string Line(int timeoutMs = WAIT_MS) {
        if (!WaitForOutput("\n", timeoutMs)) return out.substr(m_lineStart);
        const std::string line = out.substr(m_lineStart, m_scanned - 1 - m_lineStart);
        m_lineStart = m_scanned;
        return line;
    }
    std::string Command(const std::string& command) {
        const std::string text = command + "\n";
        EXPECT_EQ(write(m_stdin, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        return Line();
    }
    void Signal(int sig) { kill(m_pid, sig); }
    // Exit status once both output pipes have ended; -1 when that takes longer than `timeoutMs`.
    int Wait(int timeoutMs = COMMAND_MS) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_stdout >= 0 || m_stderr >= 0) {
            const long long left = MsLeft(end);
            if (left <= 0) return -1;
            Pump(static_cast<int>(left));
        }
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string out, err;

private:
    // One poll on the open output pipes; false when nothing more can come.
    bool Pump(int timeoutMs) {
        pollfd fds[2];
        int n = 0;
        if (m_stdout >= 0) fds[n++] = {m_stdout, POLLIN, 0};
        if (m_stderr >= 0) fds[n++] = {m_stderr, POLLIN, 0};
        if (n == 0) return false;
        if (poll(fds, static_cast<nfds_t>(n), timeoutMs) <= 0) return false;
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t got = read(fds[i].fd, buf, sizeof buf);
            const bool isOut = fds[i].fd == m_stdout;
            if (got > 0) {
                (isOut ? out : err).append(buf, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                (isOut ? m_stdout : m_stderr) = -1;
            }
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    size_t m_scanned = 0;
    size_t m_lineStart = 0;
};

// vornel-sim, and the device it serves.
class Sim : public Child {
public:
    explicit Sim(std::vector<std::string> args) : Child(VORNEL_SIM_PATH, std::move(args)) { device = Line(); }
    std::string device;
};

struct Result {
    int status;
    std::string out, err;
};

Result RunCli(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    Child cli(VORNEL_CLI_PATH, std::move(args), env);
    const int status = cli.Wait();
    return {status, cli.out, cli.err};
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CalParams Factory() {
    CalParams p{};
    SetFactoryDefaults(p);
    return p;
}

}  // namespace

TEST(CliProgram, ReadWriteAndVerifyOverAPseudoTerminal) {
    CliTempDir dir;
    Sim sim({"--factory"});
    ASSERT_EQ(sim.device.rfind("/dev/", 0), 0u) << sim.device;

    const std::string read = dir.File("unit.cal");
    Result r = RunCli({"read", read, "--port", sim.device});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(read), CalFileText(Factory()));
    EXPECT_NE(r.out.find("progress 0\nprogress 7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("progress 92\nprogress 100\nread: saved " + read + "\n"), std::string::npos) << r.out;

    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);
    r = RunCli({"write", sample, "--port", sim.device});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("progress 100\nwrite: " + sample + " written to the unit, dated "), std::string::npos)
        << r.out;

    r = RunCli({"verify", sample, "--port", sim.device});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("verify: the unit equals"), std::string::npos);

    r = RunCli({"verify", read, "--port", sim.device});
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_NE(r.out.find("no_of_points: file 2, unit 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("serial_no: file \"\", unit \"SN17\"\n"), std::string::npos) << r.out;

}

TEST(CliProgram, ZeroAndStatus) {
    Sim sim({"--factory", "--angle", "100"});
    Result r = RunCli({"zero", "--to", "225.0", "--port", sim.device});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("zero: the position 100.0 deg now reads 225.0 deg"), std::string::npos) << r.out;

    r = RunCli({"status", "--port", sim.device});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Status: Online  FW Ver: Vornel 1.0.7  Pointer pos: 225.0  Gauge: 0.0  Output: 4.00\n");

    EXPECT_EQ(sim.Command("angle 300"), "ok angle 300.0");
    r = RunCli({"zero", "--to", "0fs", "--port", sim.device});  // the factory table starts at 225.0
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("now reads 225.0 deg"), std::string::npos) << r.out;

}

TEST(CliProgram, FactoryResetOnlyWithYes) {
    CliTempDir dir;
    Sim sim({});  // a blank unit
    const std::string factory = dir.File("factory.cal");
    ASSERT_EQ(SaveCalFile(factory, Factory(), nullptr), CalFileResult::Ok);
    Result r = RunCli({"factory-reset", "--port", sim.device});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("add --yes"), std::string::npos) << r.err;
    EXPECT_EQ(RunCli({"verify", factory, "--port", sim.device}).status, 8) << "refused: the unit is unchanged";
    r = RunCli({"factory-reset", "--yes", "--port", sim.device});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("progress 100\nfactory-reset: the unit holds the factory parameters\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(RunCli({"verify", factory, "--port", sim.device}).status, 0);
}

TEST(CliProgram, RefusalsAndTheirExitStatuses) {
    CliTempDir dir;
    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);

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
    EXPECT_NE(r.err.find("COM4"), std::string::npos) << r.err;

    {
        Sim busy({"--factory", "--status", "113"});
        r = RunCli({"read", dir.File("busy.cal"), "--port", busy.device});
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("Vornel is not ready (status Busy, code 113)"), std::string::npos) << r.err;
        EXPECT_EQ(Slurp(dir.File("busy.cal")), "");
        // status still tells how the unit is, through the COMn mapping.
        r = RunCli({"status", "--port", "COM3"}, {"VORNEL_COM3=" + busy.device});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("Status: Busy  FW Ver: Vornel 1.0.7", 0), 0u) << r.out;
    }

    std::string text = Slurp(sample);
    text.replace(text.find("TIME_1=10"), 9, "TIME_1=0");
    std::ofstream(dir.File("bad.cal"), std::ios::binary) << text;
    r = RunCli({"write", dir.File("bad.cal"), "--port", dir.File("no-such-device")});
    EXPECT_EQ(r.status, 7);  // refused before the port is even opened
    EXPECT_NE(r.err.find("would reset: damping"), std::string::npos) << r.err;
    EXPECT_EQ(RunCli({"write", dir.File("none.cal"), "--port", "COM1"}).status, 6);

    r = RunCli({"report", sample, dir.File("g100.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Slurp(dir.File("g100.txt")).find("Vornel Calibration Report"), std::string::npos);
    EXPECT_EQ(RunCli({"report", sample, dir.File("missing/g100.txt")}).status, 6);
}

TEST(CliProgram, ASilentUnitTimesOut) {
    Sim sim({"--factory"});
    EXPECT_EQ(sim.Command("silent on"), "ok silent on");
    const auto start = Clock::now();
    const Result r = RunCli({"status", "--port", sim.device, "--timeout", "1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("the unit is not answering (no good reply for 1 s)"), std::string::npos) << r.err;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(elapsed, 1000) << "not before the second has passed";
}

TEST(CliProgram, APulledLineDuringAWriteEndsWithLineLost) {
    CliTempDir dir;
    const std::string sample = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(sample, SampleRecord(), nullptr), CalFileResult::Ok);
    Sim sim({"--factory"});
    Child cli(VORNEL_CLI_PATH, {"write", sample, "--port", sim.device});
    ASSERT_TRUE(cli.WaitForOutput("progress 30\n", COMMAND_MS)) << cli.out << cli.err;
    EXPECT_EQ(sim.Command("hangup"), "ok hanging up");
    EXPECT_EQ(cli.Wait(WAIT_MS), 5);
    EXPECT_NE(cli.err.find("the line to the unit was lost"), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find("the write did not complete"), std::string::npos) << cli.err;
    EXPECT_EQ(cli.out.find("written to the unit"), std::string::npos);
}

TEST(CliProgram, WatchHoldsThePortUntilSignalledAndEndsCleanly) {
    Sim sim({"--factory"});
    Child watch(VORNEL_CLI_PATH, {"status", "--watch", "--port", sim.device});
    ASSERT_TRUE(watch.WaitForOutput("Status: Online", COMMAND_MS)) << watch.err;
    ASSERT_TRUE(watch.WaitForOutput("Status: Online")) << "a line after every poll";

    // One holder at a time: a second command cannot open the port.
    const Result second = RunCli({"status", "--port", sim.device});
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;

    watch.Signal(SIGTERM);
    EXPECT_EQ(watch.Wait(WAIT_MS), 0);
    EXPECT_EQ(watch.err, "");
    // The port is free again.
    EXPECT_EQ(RunCli({"status", "--port", sim.device}).status, 0);
}
