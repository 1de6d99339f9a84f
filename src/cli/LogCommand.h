#pragma once
// vornel-cli log [--serial SN]: the session log, oldest first, one event a line;
// vornel-cli log --verify: its chain checked.

#include <string>
#include <vector>

#include "cli/CliSession.h"
#include "files/SessionLog.h"

// "2026-12-15T13:45:02Z  written  COM1  Vornel 1.0.7  SN A1234  user=anna  station=BENCH-3  verified=equal
// changed=..." ("-" for what is not known).
std::string FormatLogEntry(const SessionLogEntry& entry);

// Prints the log in `folder` (every event, or those of the unit `serial` when
// `serialGiven`). Exit status 0, also when there is nothing to show (said on
// standard error) and when some of its files cannot be read (each is named on
// standard error, the others shown); 6 when none of its files can be read.
int RunLogCommand(const std::string& folder, bool serialGiven, const std::string& serial, CliConsole console);

// Checks the chain of the log in `folder`. On standard output the first line
// that does not follow ("<folder>/<file>:<line>: <why>"), or how far the chain
// was verified, from where, and its last event's digest. Exit status 0 when
// every line follows (also when there is no log: said on standard error), 14
// when one does not, 6 when a file of the log cannot be read.
int RunLogVerify(const std::string& folder, CliConsole console);
