// vornel-sim: the simulated Vornel unit on a pseudo-terminal, for trying the
// calibration tool without hardware. The first line of standard output is the
// device path to hand to the tool; commands on standard input play the unit.

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "link/ports/StandardStreams.h"
#include "sim/SimConsole.h"
#include "sim/SimOptions.h"
#include "sim/posix/SimServer.h"
#include "sim/posix/SimStateFile.h"
#include "sim/SimUnit.h"
#include "version/Version.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: the pseudo-terminal must not take a closed stream's number.
    if (!GuardStandardStreams().guarded) {
        fprintf(stderr, "vornel-sim: a standard stream is closed and /dev/null cannot be opened in its place\n");
        return 1;
    }
    SimOptions o;
    std::string error;
    switch (ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), &o, &error)) {
        case SimOptionsOutcome::Help:
            fputs(SimUsage(), stdout);
            fputs(ConsoleHelp().c_str(), stdout);
            return 0;
        case SimOptionsOutcome::Version:
            printf("vornel-sim %s\n", VORNEL_VERSION);
            return 0;
        case SimOptionsOutcome::Error:
            fprintf(stderr, "vornel-sim: %s\n", error.c_str());
            return 2;
        case SimOptionsOutcome::Run:
            break;
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    SimUnit unit;
    if (o.factory) unit.LoadFactoryDefaults();
    if (!o.memoryPath.empty()) {
        std::string loadError;
        if (LoadSimState(unit, o.memoryPath, &loadError) == StateLoad::Invalid) {
            // Refuse rather than overwrite a file we cannot read with a blank unit.
            fprintf(stderr, "vornel-sim: %s\n", loadError.c_str());
            return 1;
        }
    }
    ConfigureSimUnit(o, unit);

    SimServer server(unit, o, g_stop);
    return server.Run();
}
