#pragma once
// vornel-cli from its arguments to its exit status. The program's main() only
// sets up signals and the console; tests drive RunUnitCommand with their own
// port opener and ticks.

#include <csignal>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliSession.h"
#include "cli/TickSource.h"
#include "link/SerialPort.h"

// Runs a command that talks to the unit until it finishes or `ticks` stops.
// Events go to `log` when given, and from there to `history` when given.
int RunUnitCommand(const CliOptions& options, PortOpener& opener, TickSource& ticks, CliConsole console, CalDate today,
                   SessionLog* log = nullptr, HistoryFeed* history = nullptr);

// report FILE.cal OUT.txt: no unit involved. `stop` (set by a signal handler)
// ends a write that waits on a device or FIFO.
int RunReportCommand(const CliOptions& options, CliConsole console, const volatile std::sig_atomic_t* stop = nullptr);

// The whole program: parses `args` (without the program name), prints help or
// a usage error, and runs the command on the real port and clock.
int CliMain(const std::vector<std::string>& args, CliConsole console, const volatile std::sig_atomic_t* stop);
