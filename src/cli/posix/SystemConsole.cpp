#include "cli/SystemConsole.h"

#include <signal.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t* g_stop = nullptr;

// Counts the requests: the first lets the frame in flight finish, the second ends at once.
void OnSignal(int) {
    if (g_stop != nullptr && *g_stop < 2) *g_stop = *g_stop + 1;
}

}  // namespace

void CatchStopRequests(volatile std::sig_atomic_t* stop) {
    g_stop = stop;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // One handler at a time counts.
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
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
