// The link against the vornel-sim program over a real pseudo-terminal, ticked
// in real time at 10 ms as the main window's timer would.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "SequencerFixture.h"
#include "link/LinkRequests.h"
#include "link/ports/SystemPortOpener.h"

#ifdef VORNEL_SIM_PATH

namespace {

// vornel-sim as a child process: commands to its stdin, device path from its stdout.
class SimProgram {
public:
    // A failure at any stage leaves Path() empty, which StartOn turns into a test failure. After a
    // failed pipe2 or fork there is no child, m_pid stays -1 and the destructor signals nobody.
    explicit SimProgram(const std::vector<std::string>& args) {
        int in[2], out[2];
        // O_CLOEXEC closes these four descriptors in the child at execv, while the dup2 copies on
        // stdin and stdout stay open. Without it the child would hold a write end of its own stdin
        // and could never see end of file there.
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(VORNEL_SIM_PATH));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(VORNEL_SIM_PATH, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stream buffers
            // copied from the test process. The child's end of the pipe then closes, and ReadLine
            // returns an empty path.
            _exit(127);
        }
        // The parent must drop the child's ends: with out[1] still open here, a child that died
        // early would give no end of file, and ReadLine would wait out its timeout.
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        m_path = ReadLine(10000);
    }
    ~SimProgram() {
        if (m_in >= 0) close(m_in);
        if (m_out >= 0) close(m_out);
        // The m_pid test matters because WaitExit sets it to -1 once the child is reaped, and
        // kill(-1, ...) would signal every process the user may signal. WaitExit(0) looks once;
        // then come SIGTERM with five seconds' grace and SIGKILL, whose blocking waitpid leaves no
        // zombie.
        if (m_pid > 0 && !WaitExit(0)) {
            kill(m_pid, SIGTERM);
            if (!WaitExit(5000)) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
        }
    }
    const std::string& Path() const { return m_path; }
    void Command(const std::string& line) {
        std::string text = line + "\n";
        // A partial write counts as a failure too. ASSERT_EQ returns only from Command, so the
        // calling test runs on.
        ASSERT_EQ(write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // True once the program has ended, waiting at most `ms`.
    bool WaitExit(int ms) {
        for (int waited = 0;; waited += 10) {
            pid_t r = waitpid(m_pid, nullptr, WNOHANG);
            // A negative result means there is no such child left to wait for, which also counts
            // as ended.
            if (r == m_pid || r < 0) {
                m_pid = -1;
                return true;
            }
            if (waited >= ms) return false;
            poll(nullptr, 0, 10);
        }
    }

private:
    // The timeout applies to each byte, not to the whole line. End of file, a read error or a
    // timeout discards what has come so far and gives an empty string.
    std::string ReadLine(int timeoutMs) {
        std::string line;
        pollfd p{m_out, POLLIN, 0};
        while (poll(&p, 1, timeoutMs) > 0) {
            char c;
            if (read(m_out, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return std::string();
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_path;
};

// Steps the sequencer at 10 ms deadlines of the monotonic clock.
class RealTimeTicks {
public:
    RealTimeTicks() { clock_gettime(CLOCK_MONOTONIC, &m_next); }
    // Checks `done` before each step and once more after the last. `limit` counts 10 ms ticks, so
    // 500 allows about five seconds.
    bool RunUntil(MainSequencer& seq, const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            // Each deadline is counted from the previous one, not from now, so time spent in Step
            // adds no drift; after a delay the overdue steps follow at once. The nanoseconds must
            // stay below one second: 995,000,000 plus 10,000,000 becomes 5,000,000 with one second
            // carried.
            m_next.tv_nsec += 10'000'000;
            if (m_next.tv_nsec >= 1'000'000'000) {
                m_next.tv_nsec -= 1'000'000'000;
                m_next.tv_sec += 1;
            }
            // The deadline is absolute, so sleeping again after a signal does not lengthen the
            // tick.
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &m_next, nullptr) == EINTR) {
            }
            seq.Step();
        }
        return done();
    }

private:
    timespec m_next{};
};

// The members are declared in the order they depend on each other: the link refers to the opener,
// and the sequencer to link, state and host. StartOn has to run before Connect, because the device
// path is passed on through the environment; TearDown removes it so that the next test does not
// inherit it.
class SimProgramTest : public testing::Test {
protected:
    void StartOn(SimProgram& program) {
        ASSERT_FALSE(program.Path().empty()) << "vornel-sim gave no device path";
        setenv("VORNEL_COM1", program.Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("VORNEL_COM1"); }
    bool Idle() const { return link.m_nState == 0 && link.m_tx[0] == '\0'; }

    SystemPortOpener opener;
    CDevLink link{opener};
    MainLinkState state;
    RecordingHost host;
    MainSequencer seq{link, state, host};
    RealTimeTicks clock;

    void SetUp() override {
        // The host points back at the sequencer, which is constructed after it, so the pointers
        // are filled in here.
        host.seq = &seq;
        host.state = &state;
    }
};

}  // namespace

TEST_F(SimProgramTest, PollsFollowsAndReadsTheUnitOverAPseudoTerminal) {
    SimProgram program({"--factory", "--angle", "123.4"});
    StartOn(program);
    ASSERT_TRUE(seq.Connect(0)) << link.m_strLastError;
    ASSERT_TRUE(clock.RunUntil(seq, [&] { return state.status == "Online" && state.fwVersion == "Vornel 1.0.7"; }, 500));
    EXPECT_EQ(state.pointerPos, "123.4");

    program.Command("status 113");
    ASSERT_TRUE(clock.RunUntil(seq, [&] { return state.status == "Busy"; }, 500));
    program.Command("status 82");
    // Waiting for Idle as well lets the exchange in hand finish before the read is requested.
    ASSERT_TRUE(clock.RunUntil(seq, [&] { return state.status == "Online" && Idle(); }, 500));

    ASSERT_EQ(RequestRead(link), RequestResult::Requested);
    ASSERT_TRUE(clock.RunUntil(seq, [&] { return link.m_nPending == 0 && Idle(); }, 3000));
    CalParams factory{};
    SetFactoryDefaults(factory);
    EXPECT_TRUE(SameParams(state.params, factory));
    EXPECT_EQ(host.loads, 1);
    EXPECT_TRUE(host.portErrors.empty());
}

TEST_F(SimProgramTest, PullingTheLineDuringAWriteEndsInThePortErrorNotAHang) {
    SimProgram program({});
    StartOn(program);
    ASSERT_TRUE(seq.Connect(0)) << link.m_strLastError;
    ASSERT_TRUE(clock.RunUntil(seq, [&] { return state.status == "Online" && Idle(); }, 500));
    CalParams record{};
    SetFactoryDefaults(record);
    ASSERT_EQ(RequestWrite(link, record), RequestResult::Requested);
    // Waits until the write is visibly under way, so that the hangup cuts into it.
    ASSERT_TRUE(clock.RunUntil(seq, [&] { return state.status == "Receiving 02"; }, 2000));

    program.Command("hangup");
    ASSERT_TRUE(clock.RunUntil(seq, [&] { return !host.portErrors.empty(); }, 300));
    EXPECT_TRUE(host.portErrors[0] == "COM port error" || host.portErrors[0] == "COM Port Error") << host.portErrors[0];
    EXPECT_EQ(host.reconnects, 1);
    // The device is gone with the program: the reconnect fails and the link stays quiet.
    EXPECT_TRUE(program.WaitExit(5000));
    EXPECT_EQ(state.status, "COM Error");
    EXPECT_EQ(link.m_bOpen, 0);
    // The condition is never true, so all 50 ticks run: half a second in which no second error may
    // be reported.
    clock.RunUntil(seq, [] { return false; }, 50);
    EXPECT_EQ(host.portErrors.size(), 1u);
}

#endif
