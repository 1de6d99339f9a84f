#pragma once
// vornel-cli history [--serial SN] | --rebuild: the calibration history kept
// beside the session log (files/HistoryStore.h).

#include <string>

#include "cli/CliSession.h"

// Prints the stored events (all, or those of the unit `serial` when
// `serialGiven`), oldest first, as `log` prints them, after bringing the store
// up to date from the log. Exit status 0 (also with nothing to show, said on
// standard error); 6 when the store cannot be opened or read.
int RunHistoryCommand(const std::string& logFolder, bool serialGiven, const std::string& serial, CliConsole console);

// Makes the store again from the log. Exit status 0, or 6 with the reason.
int RunHistoryRebuild(const std::string& logFolder, CliConsole console);
