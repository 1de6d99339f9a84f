// vornel-cli: command-line operation of the Vornel unit for production lines.
// Everything it decides lives in the vornel_cli library; see CliMain.h.

#include <csignal>
#include <iostream>

#include "cli/CliExit.h"
#include "cli/CliMain.h"
#include "cli/LineSource.h"
#include "cli/SystemConsole.h"
#include "link/ports/StandardStreams.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: the port must not take a closed stream's number.
    const StandardStreamsAtStart streams = GuardStandardStreams();
    CatchStopRequests(&g_stop);
    PrepareStandardStreams();
    CliConsole console{std::cout, std::cerr, StandardOutputIsTerminal(), StandardErrorIsTerminal(),
                       streams.outputClosed};
    // Read only by check, which asks for the references.
    const std::unique_ptr<LineSource> input = StandardInputLines();
    console.input = input.get();
    if (!streams.guarded) {
        console.err << "vornel-cli: a standard stream is closed and the null device cannot be opened in its place; "
                       "nothing was done\n";
        return EXIT_FILE;
    }
    return CliMain(ProgramArguments(argc, argv), console, &g_stop);
}
