#pragma once
// Programs of this project run as child processes with pipes on their standard
// streams: vornel-cli, vornel-cal, vornel-sim. Every wait is a poll() on a pipe
// with a time limit; nothing sleeps to let time pass.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#ifndef VORNEL_SIM_PATH
#error "VORNEL_SIM_PATH must name the vornel-sim program"
#endif

extern char** environ;

using Clock = std::chrono::steady_clock;

inline constexpr int WAIT_MS = 5000;
// A whole command: a read or write takes about two seconds on the 10 ms ticks.
inline constexpr int COMMAND_MS = 30000;

inline long long MsLeft(Clock::time_point end) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
}

// A child with pipes on its standard streams.
class Child {
public:
    // `workingDir`: the folder the program starts in (empty: this one).
    Child(const char* program, std::vector<std::string> args, const std::vector<std::string>& extraEnv = {},
          const std::string& workingDir = std::string()) {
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
        if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, workingDir.c_str());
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
    // Collects output until standard error holds `text` (true) or the time runs out.
    bool WaitForError(const std::string& text, int timeoutMs = WAIT_MS) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (err.find(text) == std::string::npos) {
            const long long left = MsLeft(end);
            if (left <= 0 || !Pump(static_cast<int>(left))) return err.find(text) != std::string::npos;
        }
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
