#pragma once
// vornel-cli units set SN [--interval DAYS] [--tag TAG], units set --type TYPE
// --interval DAYS, units list [--format F]: the calibration history's units.
// A setting is an event of the session log ("unit-set", "type-set"), so that
// the history made again from the log has it too.

#include <string>

#include "cli/CliArgs.h"
#include "cli/CliSession.h"
#include "cli/HistoryLines.h"
#include "session/WriteDate.h"

struct UnitSetting {
    std::string serial;    // of the unit; "" for a type's interval
    std::string type;      // the type whose interval is set (serial "")
    int intervalDays = 0;  // 0: not set
    bool tagGiven = false;
    std::string tag;  // "" removes the tag
};

// Logs the setting and feeds it to the store. Exit status 0 (a store that
// cannot take it now is noted: it takes it from the log later); 6 when the log
// cannot be written (the setting is not kept).
int RunUnitsSet(const std::string& logFolder, const UnitSetting& setting, CliConsole console);

// Every unit known to the history with its interval, tag and due date on `today`.
int RunUnitsList(const std::string& logFolder, const std::string& today, ListFormat format, CliConsole console);

// due, units set and units list as `options` give them, judged on `today` ("YYYY-MM-DD").
int RunHistoryListCommand(const CliOptions& options, const std::string& logFolder, const std::string& today,
                          CliConsole console);

// "YYYY-MM-DD".
std::string DateText(CalDate day);
