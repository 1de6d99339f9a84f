#pragma once
// vornel-cli history [--serial SN] | --drift SN | --rebuild, and due: the
// calibration history kept beside the session log (files/HistoryStore.h),
// asked through files/HistoryQueries.h.

#include <string>

#include "cli/CliSession.h"
#include "cli/HistoryLines.h"
#include "files/HistoryStore.h"

// Opens the store beside the log in `logFolder` and brings it up to date from
// the log (what it cannot take is noted on standard error). False, said on
// standard error as `command`'s, when there is no store to ask.
bool OpenHistoryForCommand(const std::string& logFolder, const char* command, HistoryStore& store, CliConsole console);

// Prints the calibration jobs (all, or those of the unit `serial` when
// `serialGiven`), oldest first, one line each. Exit status 0 (also with
// nothing to show, said on standard error); 6 when the store cannot be opened
// or read.
int RunHistoryCommand(const std::string& logFolder, bool serialGiven, const std::string& serial, CliConsole console);

// Prints the unit's drift per test point across its jobs. Exit status 0
// (nothing to show is said on standard error); 6 as above.
int RunDriftCommand(const std::string& logFolder, const std::string& serial, CliConsole console);

// Prints the units due within `withinDays` of `today` ("YYYY-MM-DD"): those
// due now and overdue first, then by due date. Exit status 0; 6 as above.
int RunDueCommand(const std::string& logFolder, const std::string& today, int withinDays, ListFormat format,
                  CliConsole console);

// Makes the store again from the log. Exit status 0, or 6 with the reason.
int RunHistoryRebuild(const std::string& logFolder, CliConsole console);
