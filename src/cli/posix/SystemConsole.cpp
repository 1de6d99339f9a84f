/*
 * Connects the program to POSIX signals, streams and arguments. The signal handler merely sets the
 * caller's flag, which the command loop looks at between ticks.
 */
#include "cli/SystemConsole.h"

#include <signal.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t* g_stop = nullptr;

void OnSignal(int) {
    if (g_stop != nullptr) *g_stop = 1;
}

}  // namespace

void CatchStopRequests(volatile std::sig_atomic_t* stop) {
    // Set before the handlers are installed, so that an early signal finds the flag.
    g_stop = stop;
    // Zeroed flags leave out SA_RESTART, so a blocking call such as read can return with EINTR.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void PrepareStandardStreams() { signal(SIGPIPE, SIG_IGN); }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // argc can be 0, and then argv + 1 would lie past the end.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}
