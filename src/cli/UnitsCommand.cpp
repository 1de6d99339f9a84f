/*
 * Carries out the commands on the units of the calibration history. RunHistoryListCommand picks
 * the due list, the units list or a setting, and builds the setting from the options. A setting
 * goes to the session log first and only then to the history, so the log alone decides whether it
 * counts as kept. The list opens the store and asks it, without touching the log's events itself.
 */
#include "cli/UnitsCommand.h"

#include <cstdio>
#include <vector>

#include "cli/CliExit.h"
#include "cli/HistoryCommand.h"
#include "cli/SystemWords.h"
#include "files/HistoryQueries.h"
#include "files/SessionLog.h"
#include "model/text/EscapedText.h"
#include "session/HistoryFeed.h"
#include "session/Workstation.h"

int RunUnitsSet(const std::string& logFolder, const UnitSetting& setting, CliConsole console) {
    if (logFolder.empty()) {
        console.err << "vornel-cli: units: no calibration history (" << NoStateFolderWords() << ")\n";
        return EXIT_FILE;
    }
    SessionEvent event;
    // The serial alone decides the kind: with both names filled the event would be a unit's.
    event.kind = setting.serial.empty() ? SessionEventKind::TypeSet : SessionEventKind::UnitSet;
    event.unit.serial = setting.serial;
    event.unit.type = setting.type;
    event.by = ThisWorkstation();
    // The event carries only what was given, so a tag set on its own logs no interval.
    if (setting.intervalDays > 0) event.Number("interval_days", setting.intervalDays);
    // The flag is tested and not the text, since an empty tag is a setting too.
    if (setting.tagGiven) event.Text("tag", setting.tag);
    SessionLog log(logFolder);
    std::string logProblem;
    log.SetFailureReport([&logProblem](const std::string& message) { logProblem = message; });
    if (!log.Append(event)) {
        console.err << "vornel-cli: units: the setting is not kept: " << logProblem << "\n";
        return EXIT_FILE;
    }
    HistoryFeed feed(logFolder);
    feed.SetFailureReport(
        [&console](const std::string& message) { console.err << "vornel-cli: note: " << message << "\n"; });
    feed.Follow(log.LastLine());
    const std::string who = setting.serial.empty() ? "type " + EscapedText(setting.type)
                                                   : "unit " + EscapedText(setting.serial);
    console.out << "units: " << who;
    if (setting.intervalDays > 0) console.out << " interval " << setting.intervalDays << " d";
    if (setting.tagGiven) console.out << " tag " << (setting.tag.empty() ? "removed" : EscapedText(setting.tag));
    console.out << "\n" << std::flush;
    return EXIT_OK;
}

int RunUnitsList(const std::string& logFolder, const std::string& today, ListFormat format, CliConsole console) {
    HistoryStore store(HistoryOptionsHere());
    if (!OpenHistoryForCommand(logFolder, "units", store, console)) return EXIT_FILE;
    HistoryQueries queries(store);
    std::vector<UnitDue> units;
    if (!queries.Units(today, units)) {
        console.err << "vornel-cli: " << queries.Message() << "; vornel-cli log shows the session log\n";
        return EXIT_FILE;
    }
    console.out << UnitDueList(units, format) << std::flush;
    // The remark about an empty list is for the text format only, and on standard error, so that
    // standard output holds nothing but the list.
    if (units.empty() && format == ListFormat::Text)
        console.err << "vornel-cli: units: no unit in " << store.Path() << "\n";
    return EXIT_OK;
}

std::string DateText(CalDate day) {
    // Zeros pad each field, so day 7 of month 3 in 2025 gives 2025-03-07, and such texts sort as
    // their dates do.
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(day.year),
                  static_cast<unsigned>(day.month), static_cast<unsigned>(day.day));
    return text;
}

int RunHistoryListCommand(const CliOptions& options, const std::string& logFolder, const std::string& today,
                          CliConsole console) {
    ListFormat format = ListFormat::Text;
    ParseListFormat(options.listFormat, &format);
    if (options.command == CliCommand::Due) return RunDueCommand(logFolder, today, options.withinDays, format, console);
    // Any other verb falls through to the setting below, so a new one needs its own branch before
    // that.
    if (options.unitsVerb == "list") return RunUnitsList(logFolder, today, format, console);
    UnitSetting setting;
    // A given type empties the serial, and without one the type stays empty: at most one of the
    // two is filled, which is what RunUnitsSet relies on to tell them apart.
    setting.serial = options.typeGiven ? std::string() : options.unitSerial;
    setting.type = options.typeGiven ? options.unitType : std::string();
    setting.intervalDays = options.intervalDays;
    setting.tagGiven = options.tagGiven;
    setting.tag = options.tag;
    return RunUnitsSet(logFolder, setting, console);
}
