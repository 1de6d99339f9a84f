#pragma once
// vornel-cli record --job ID [--html] [-o OUT]: the record of a closed job made
// again from what the calibration history kept of it (session/ClosedJobRecord.h),
// byte for byte the document first issued; no unit, no port.

#include <csignal>

#include "cli/CliArgs.h"
#include "cli/CliSession.h"

// Exit status 0; 1 when the history holds no such job or its record was never
// issued; 6 when the history cannot be read, keeps no record of the job's
// issue (an earlier version issued it) or OUT cannot be written; 10 when
// stopped while writing.
int RunRecordOfJob(const CliOptions& options, const std::string& logFolder, CliConsole console,
                   const volatile std::sig_atomic_t* stop);
