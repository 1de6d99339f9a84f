#pragma once
// Programs of this project run as child processes with pipes on their standard
// streams: vornel-cli, vornel-cal, vornel-sim. Every wait is a poll() on a pipe
// with a time limit; nothing sleeps to let time pass. No GoogleTest here: the
// benchmarks use it too (support/CheckedChild.h turns failures into test failures).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

inline constexpr int WAIT_MS = 5000;
// A whole command: a read or write takes about two seconds on the 10 ms ticks.
inline constexpr int COMMAND_MS = 30000;

long long MsLeft(Clock::time_point end);

// Standard streams a child starts without, as the shell's `<&-`, `>&-`, `2>&-` leave them.
struct ClosedStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// A child with pipes on its standard streams, killed (SIGKILL) if still running
// when it goes out of scope.
class ChildProcess {
public:
    // `extraEnv`: NAME=value entries that come before this process's own environment.
    // `workingDir`: the folder the program starts in (empty: this one).
    // `closed`: streams the program starts without (nothing comes from those pipes).
    ChildProcess(const std::string& program, std::vector<std::string> args,
                 const std::vector<std::string>& extraEnv = {}, const std::string& workingDir = std::string(),
                 ClosedStreams closed = {});
    virtual ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the program could not be started; StartError() says why.
    bool Started() const { return m_startError.empty(); }
    const std::string& StartError() const { return m_startError; }
    // True until Wait() has seen the program end.
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // Collects output until standard output holds `text` past what was already
    // found (true) or the time runs out.
    bool WaitForOutput(const std::string& text, int timeoutMs = WAIT_MS);
    // Collects output until standard error holds `text` (true) or the time runs out.
    bool WaitForError(const std::string& text, int timeoutMs = WAIT_MS);
    // The next line of standard output, without its line end; false when no
    // whole line came in time (nothing is taken then).
    bool NextLine(std::string* line, int timeoutMs = WAIT_MS);
    // The next line, or what there is of it when the time runs out.
    std::string Line(int timeoutMs = WAIT_MS);
    // Forgets the whole lines that came so far (collecting what is there, without waiting).
    void SkipLines();
    // Takes what the program printed so far, without waiting.
    void Collect();

    // Writes `line` and a line end to its standard input; false when that failed
    // (a program that has ended does not kill this one with SIGPIPE).
    bool Send(const std::string& line);
    // Sends a line and returns the next line of output (empty when sending failed).
    std::string Command(const std::string& line);
    void CloseStdin();
    void Signal(int sig);
    // Exit status (128 + signal when killed) once both output pipes have ended;
    // -1 when that takes longer than `timeoutMs`. Asked again, the same status.
    int Wait(int timeoutMs = COMMAND_MS);

    std::string out, err;

private:
    // One poll on the open output pipes; false when nothing came in `timeoutMs`
    // or nothing more can come.
    bool Pump(int timeoutMs);

    pid_t m_pid = -1;
    int m_status = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    size_t m_scanned = 0;
    size_t m_lineStart = 0;
    std::string m_startError;
};

// vornel-sim and the device it serves (the first line it prints). Ended with
// "quit", then SIGTERM, then SIGKILL, so that it removes its links and keeps
// its memory file.
class SimChild : public ChildProcess {
public:
    // A loaded machine may take a while to start the program.
    static constexpr int START_MS = 10000;

    SimChild(const std::string& program, std::vector<std::string> args, int startMs = START_MS);
    ~SimChild() override;

    // The first line it printed: the pseudo-terminal it serves (empty when no
    // line came in time).
    const std::string& Device() const { return m_device; }
    // Sends a console command and waits for the first line starting with `prefix`,
    // passing over what came before.
    bool CommandUntil(const std::string& line, const std::string& prefix, int timeoutMs = WAIT_MS);
    // Ends the program as described above; true when it ended by "quit".
    bool Stop();

private:
    std::string m_device;
};
