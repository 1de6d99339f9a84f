#pragma once
// vornel-cli references [list | add ID ... | retire ID] and
// vornel-cli history --reference ID [--since DATE]: the register of reference
// standards, kept as session-log events and read from the calibration history
// (files/ReferenceRegister.h), and the checks a standard touched.

#include <string>

#include "cli/CliArgs.h"
#include "cli/CliSession.h"

// The register's command. `today` is the local date as YYYY-MM-DD. Exit 0;
// 1 for an entry that cannot be made (a bad due date, a retired or unknown
// ID); 6 when the log or the history cannot be used.
int RunReferencesCommand(const CliOptions& options, const std::string& logFolder, const std::string& today,
                         CliConsole console);

// Every check taken with the standard options.references[0] (from
// options.since on), oldest first: time, stage, verdict, unit, station and
// user, and the certificate it was taken under. Exit 0 (also with none, said
// on standard error); 6 when the history cannot be used.
int RunReferenceHistory(const CliOptions& options, const std::string& logFolder, CliConsole console);
