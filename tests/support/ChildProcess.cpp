/*
 * Runs a program with its standard streams on pipes, so that a test can send it lines and wait for
 * its output under a time limit. Pump() is the one place that reads the pipes. It appends to `out`
 * and `err`, and the waiting methods call it until their text or line turns up there. Text is
 * kept, and two positions in `out`, one for lines and one for searches, mark what has been used.
 * Wait() reads until both streams have closed and only then collects the exit status. SimChild
 * adds reading the device line at the start and an orderly stop.
 */
#include "ChildProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

extern char** environ;

long long MsLeft(Clock::time_point end) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
}

namespace {

// A scratch state folder for the programs this test process starts, removed at
// its exit by the owner's destructor. (An atexit handler registered while the
// static was being made would run after the static's own destructor and read a
// freed string.)
class StateHome {
public:
    StateHome() {
        char pattern[] = "/tmp/vornel-state-XXXXXX";
        const char* made = mkdtemp(pattern);
        // If no folder can be made, the programs get a path that should not exist instead of the
        // user's own state folder. m_made keeps the destructor from deleting that path.
        m_folder = made != nullptr ? made : "/nonexistent/vornel-test-state";
        m_made = made != nullptr;
    }
    ~StateHome() {
        // With an error_code, remove_all() reports a failed removal there instead of throwing a
        // filesystem error out of the destructor.
        std::error_code ec;
        if (m_made) std::filesystem::remove_all(m_folder, ec);
    }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    bool m_made = false;
};

const std::string& TestStateHome() {
    static const StateHome home;
    return home.Folder();
}

void CloseAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) close(fd);
}

// write() that reports a reader gone as a failure instead of a SIGPIPE to
// this process: the signal is blocked for the call and a pending one taken back.
bool WriteAll(int fd, const std::string& text) {
    sigset_t pipeOnly, old;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // A SIGPIPE that was pending before the write belongs to someone else and must not be taken
    // back below.
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    size_t done = 0;
    bool broken = false;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken = errno == EPIPE;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (broken && !alreadyPending) {
        const timespec none{0, 0};
        // A zero timeout fetches the pending signal without waiting. This has to come before the
        // old mask returns, or the signal would be delivered at that moment.
        while (sigtimedwait(&pipeOnly, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return done == text.size();
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, std::vector<std::string> args,
                           const std::vector<std::string>& extraEnv, const std::string& workingDir,
                           ClosedStreams closed) {
    // The -1 entries let CloseAll() skip pipes that were not made when one of the calls below
    // fails.
    int in[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        // The message is built before CloseAll(), since close() may change errno.
        m_startError = std::string("cannot make a pipe: ") + strerror(errno);
        CloseAll({in[0], in[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]});
        return;
    }
    // The pipes are close-on-exec; dup2 gives the child its own copies without that flag.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // A closed stream: the pipe's end stays close-on-exec, so the other end sees it closed at once.
    const auto give = [&fa](int fd, int pipeEnd, bool close) {
        if (close)
            posix_spawn_file_actions_addclose(&fa, fd);
        else
            posix_spawn_file_actions_adddup2(&fa, pipeEnd, fd);
    };
    give(0, in[0], closed.input);
    give(1, outPipe[1], closed.output);
    give(2, errPipe[1], closed.error);
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, workingDir.c_str());
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn. The
    // same goes for env and envp below.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // getenv() finds the first of several equal names, so the order sets the priority: the
    // caller's extras, then the test state folder, then the inherited environment.
    std::vector<std::string> env = extraEnv;
    // Before this process's own: a program under test keeps its session log out of the user's home.
    env.push_back("XDG_STATE_HOME=" + TestStateHome());
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn() returns the error number itself and does not report through errno.
    const int spawned = posix_spawn(&m_pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The child's ends must be closed here. A write end still open in this process would keep
    // Pump() from seeing the end of the output.
    CloseAll({in[0], outPipe[1], errPipe[1]});
    if (spawned != 0) {
        m_pid = -1;
        m_startError = "cannot start " + program + ": " + strerror(spawned);
        CloseAll({in[1], outPipe[0], errPipe[0]});
        return;
    }
    m_stdin = in[1];
    m_stdout = outPipe[0];
    m_stderr = errPipe[0];
}

ChildProcess::~ChildProcess() {
    CloseStdin();
    // Wait() sets m_pid to -1 once the child is collected, so a number the system may have given
    // out again is not killed here.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    CloseAll({m_stdout, m_stderr});
}

bool ChildProcess::WaitForOutput(const std::string& text, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.find(text, m_scanned) == std::string::npos) {
        const long long left = MsLeft(end);
        if (left <= 0 || !Pump(static_cast<int>(left))) {
            // Pump() may return false for a timeout or closed streams, so the text is searched
            // once more before giving up.
            if (out.find(text, m_scanned) == std::string::npos) return false;
            break;
        }
    }
    // Moves past the match, so waiting for the same text again needs a new occurrence. The
    // position for lines stays put, and NextLine() can still return this text.
    m_scanned = out.find(text, m_scanned) + text.size();
    return true;
}

bool ChildProcess::WaitForError(const std::string& text, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Searches from the start each time, unlike WaitForOutput(), so a message that came earlier
    // counts too.
    while (err.find(text) == std::string::npos) {
        const long long left = MsLeft(end);
        if (left <= 0 || !Pump(static_cast<int>(left))) return err.find(text) != std::string::npos;
    }
    return true;
}

bool ChildProcess::NextLine(std::string* line, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t lineEnd;
    while ((lineEnd = out.find('\n', m_lineStart)) == std::string::npos) {
        const long long left = MsLeft(end);
        if (left <= 0 || !Pump(static_cast<int>(left))) {
            lineEnd = out.find('\n', m_lineStart);
            if (lineEnd == std::string::npos) return false;
            break;
        }
    }
    *line = out.substr(m_lineStart, lineEnd - m_lineStart);
    m_lineStart = lineEnd + 1;
    // A line that was taken also counts as searched, so WaitForOutput() does not find it
    // afterwards.
    m_scanned = std::max(m_scanned, m_lineStart);
    return true;
}

std::string ChildProcess::Line(int timeoutMs) {
    std::string line;
    // With no complete line in time this returns the unfinished rest without using it up, which
    // lets a failed comparison show it.
    return NextLine(&line, timeoutMs) ? line : out.substr(m_lineStart);
}

void ChildProcess::Collect() {
    while (Pump(0)) {
    }
}

void ChildProcess::SkipLines() {
    Collect();
    const size_t lastEnd = out.rfind('\n');
    // Nothing to skip if the last newline lies in lines already taken. An unfinished last line is
    // kept in any case.
    if (lastEnd == std::string::npos || lastEnd < m_lineStart) return;
    m_lineStart = lastEnd + 1;
    m_scanned = std::max(m_scanned, m_lineStart);
}

bool ChildProcess::Send(const std::string& line) { return m_stdin >= 0 && WriteAll(m_stdin, line + "\n"); }

// Takes the next unread line as the answer, so any earlier output must have been read first.
std::string ChildProcess::Command(const std::string& line) { return Send(line) ? Line() : std::string(); }

void ChildProcess::CloseStdin() {
    if (m_stdin >= 0) close(m_stdin);
    m_stdin = -1;
}

void ChildProcess::Signal(int sig) {
    if (m_pid > 0) kill(m_pid, sig);
}

int ChildProcess::Wait(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_stdout >= 0 || m_stderr >= 0) {
        const long long left = MsLeft(end);
        // On a timeout the child is left uncollected, so Wait() can be called again, for example
        // after a signal.
        if (left <= 0) return -1;
        Pump(static_cast<int>(left));
    }
    if (m_pid > 0) {
        int status = 0;
        if (waitpid(m_pid, &status, 0) == m_pid)
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Further calls skip the collecting and return the stored status. Death by a signal is
        // stored as 128 plus its number, 137 for SIGKILL.
        m_pid = -1;
    }
    return m_status;
}

bool ChildProcess::Pump(int timeoutMs) {
    pollfd fds[2];
    nfds_t n = 0;
    if (m_stdout >= 0) fds[n++] = {m_stdout, POLLIN, 0};
    if (m_stderr >= 0) fds[n++] = {m_stderr, POLLIN, 0};
    if (n == 0) return false;
    if (poll(fds, n, timeoutMs) <= 0) return false;
    for (nfds_t i = 0; i < n; ++i) {
        // A closed pipe shows up here as POLLHUP. The reads then drain what is left before one
        // returns 0.
        if (fds[i].revents == 0) continue;
        char buf[4096];
        const ssize_t got = read(fds[i].fd, buf, sizeof buf);
        const bool isOut = fds[i].fd == m_stdout;
        if (got > 0) {
            (isOut ? out : err).append(buf, static_cast<size_t>(got));
        } else {
            // The -1 takes the stream out of later polls and tells Wait() that it has ended.
            close(fds[i].fd);
            (isOut ? m_stdout : m_stderr) = -1;
        }
    }
    return true;
}

SimChild::SimChild(const std::string& program, std::vector<std::string> args, int startMs)
    : ChildProcess(program, std::move(args)) {
    if (Started()) NextLine(&m_device, startMs);
}

// Gives the program its chance to quit before the base destructor kills it.
SimChild::~SimChild() { Stop(); }

bool SimChild::CommandUntil(const std::string& line, const std::string& prefix, int timeoutMs) {
    // Drops older lines first, so that one with the same prefix is not mistaken for the answer.
    SkipLines();
    if (!Send(line)) return false;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string got;
    // Once the time is up, a limit of 0 still lets NextLine() return lines already read. Lines
    // without the prefix are used up on the way.
    while (NextLine(&got, static_cast<int>(std::max(0LL, MsLeft(end))))) {
        if (got.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

bool SimChild::Stop() {
    if (!Running()) return false;
    constexpr int GRACE_MS = 2000;
    // True is returned only for this polite way out. If SIGTERM or SIGKILL is needed the result is
    // false, even though the program has ended.
    if (Send("quit") && Wait(GRACE_MS) != -1) return true;
    Signal(SIGTERM);
    if (Wait(GRACE_MS) != -1) return false;
    Signal(SIGKILL);
    Wait(GRACE_MS);
    return false;
}
