// vornel-cli: command-line operation of the Vornel unit for production lines.
// Everything it decides lives in the vornel_cli library; see CliMain.h.

#include <csignal>
#include <iostream>

#include "cli/CliMain.h"
#include "cli/SystemConsole.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main(int argc, char** argv) {
    CatchStopRequests(&g_stop);
    PrepareStandardStreams();
    CliConsole console{std::cout, std::cerr, StandardOutputIsTerminal(), StandardErrorIsTerminal()};
    return CliMain(ProgramArguments(argc, argv), console, &g_stop);
}
