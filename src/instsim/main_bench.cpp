// vornel-bench-sim: a simulated pressure controller and current meter (and with
// --unit the simulated unit they are coupled to), for trying and testing
// unattended checks without a bench.

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "instsim/BenchConsole.h"
#include "instsim/BenchOptions.h"
#include "instsim/posix/BenchServer.h"
#include "link/ports/StandardStreams.h"
#include "version/Version.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: a pseudo-terminal must not take a closed stream's number.
    if (!GuardStandardStreams().guarded) {
        std::fprintf(stderr,
                     "vornel-bench-sim: a standard stream is closed and /dev/null cannot be opened in its place\n");
        return 1;
    }
    BenchOptions o;
    std::string error;
    switch (ParseBenchOptions(std::vector<std::string>(argv + 1, argv + argc), &o, &error)) {
        case BenchOptionsOutcome::Help:
            std::fputs(BenchUsage(), stdout);
            std::fputs(BenchConsoleHelp(), stdout);
            return 0;
        case BenchOptionsOutcome::Version:
            std::printf("vornel-bench-sim %s\n", VORNEL_VERSION);
            return 0;
        case BenchOptionsOutcome::Error:
            std::fprintf(stderr, "vornel-bench-sim: %s\n", error.c_str());
            return 2;
        case BenchOptionsOutcome::Run:
            break;
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    BenchServer server(o, g_stop);
    return server.Run();
}
