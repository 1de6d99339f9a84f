#pragma once
// vornel-cli history push, history --plant and due --plant: the plant's
// calibration history on the history server (files/PlantStore.h), named by
// the history-server setting (files/PlantSettings.h).

#include <csignal>
#include <string>

#include "cli/CliSession.h"
#include "cli/HistoryLines.h"

// Sends the events of the session log in `logFolder` the server lacks, and
// says how many went and how many wait. Exit 0; 16 when no server is set or it
// cannot be used (the events wait in the log); 17 when it refuses them; 6 when
// the log cannot be read; 10 when `stop` was set before the last batch (the
// batches sent are kept, the rest waits).
int RunHistoryPush(const std::string& logFolder, CliConsole console, const volatile std::sig_atomic_t* stop = nullptr);

// The plant's jobs (all, or those of the unit `serial`), each named with its
// station. When the server is not set or cannot be used, the station's own,
// saying so (exit 16 when it could not be used, 0 when none is set).
int RunPlantHistory(const std::string& logFolder, bool serialGiven, const std::string& serial, CliConsole console);

// The plant's units due within `withinDays` of `today`, the same way.
int RunPlantDue(const std::string& logFolder, const std::string& today, int withinDays, ListFormat format,
                CliConsole console);
