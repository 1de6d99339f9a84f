/*
 * Runs the commands that use the plant's history server: one pushes this station's logged events
 * to it, the other two print the plant's jobs or its due units. Each reads the server setting
 * through ServerSetting, then puts a PlantStore on a database made from its conninfo. The two
 * listings hand over to the station's own command when no server is set or the store cannot
 * answer, and Fallback settles the exit status. A push has no local substitute, so its events
 * simply wait in the session log. Listings go to console.out, notes and errors to console.err.
 */
#include "cli/PlantCommand.h"

#include <vector>

#include "cli/CliExit.h"
#include "cli/HistoryCommand.h"
#include "cli/SystemWords.h"
#include "files/CalendarDays.h"
#include "files/HistoryQueries.h"
#include "files/PlantSettings.h"
#include "files/PlantStore.h"
#include "model/text/EscapedText.h"
#include "session/HistoryFeed.h"
#include "session/PlantHistory.h"

namespace {

// NotSet and Refused are kept apart because the listings treat the first as an ordinary state and
// the second as a failure that shows in the exit status.
enum class Setting { Set, NotSet, Refused };

// On Refused the reason is already printed here, so callers add no message of their own. NotSet is
// silent, because what follows from it differs by command and the caller words it.
Setting ServerSetting(const std::string& logFolder, const char* command, HistoryServerSetting& setting,
                      CliConsole console) {
    std::string error;
    if (ReadHistoryServerSetting(logFolder, setting, &error) == SettingOutcome::Refused) {
        console.err << "vornel-cli: " << command << ": " << error << "\n";
        return Setting::Refused;
    }
    return setting.set ? Setting::Set : Setting::NotSet;
}

// Without a log folder there is no settings path to name, so general words take its place.
std::string WhereToSet(const std::string& logFolder) {
    return std::string(HISTORY_SERVER_KEY) + " in " +
           (logFolder.empty() ? std::string("the settings file") : PlantSettingsPath(logFolder)) + ", or " +
           HISTORY_SERVER_VARIABLE;
}

// The station's own answer after the plant's could not be had.
int Fallback(int status, int local) { return local != EXIT_OK ? local : status; }

}  // namespace

int RunHistoryPush(const std::string& logFolder, CliConsole console, const volatile std::sig_atomic_t* stop) {
    if (logFolder.empty()) {
        console.err << "vornel-cli: history push: no session log (" << NoStateFolderWords() << ")\n";
        return EXIT_FILE;
    }
    HistoryServerSetting setting;
    switch (ServerSetting(logFolder, "history push", setting, console)) {
        case Setting::Refused:
            return EXIT_SERVER;
        case Setting::NotSet:
            console.err << "vornel-cli: history push: no history server is set (" << WhereToSet(logFolder)
                        << "); the events stay in the session log\n";
            return EXIT_SERVER;
        case Setting::Set:
            break;
    }
    auto database = MakePlantDatabase(setting.conninfo);
    PlantStore store(*database);
    PlantPush push;
    // The lambda lets the store ask between steps whether to stop; a null `stop` means the push is
    // never interrupted from here.
    const bool ok = store.Push(logFolder, HistoryOptionsHere().localStation, push, PLANT_PUSH_BATCH,
                               [stop] { return stop != nullptr && *stop != 0; });
    const std::string station = push.station.empty() ? std::string() : " of " + EscapedText(push.station);
    // Also printed after a failure when some events got through, so the user sees what the server
    // already holds before reading the error.
    if (ok || push.pushed > 0)
        console.out << "history push: " << push.pushed << " event(s)" << station << " pushed to " << store.Name()
                    << " (the server has them through " << push.through << "); " << push.waiting << " waiting\n"
                    << std::flush;
    if (push.skipped > 0)
        console.err << "vornel-cli: note: " << push.skipped
                    << " line(s) of the session log are not whole events (cut short) and were not pushed\n";
    if (ok) return EXIT_OK;
    console.err << "vornel-cli: history push: " << store.Message() << "\n";
    // The faults are told apart in this order: a refusal and an interruption have exit statuses of
    // their own, and what is left is either the log's fault or the server's.
    if (store.Fault() == PlantFault::Rejected) return EXIT_PUSH_REFUSED;
    if (store.Fault() == PlantFault::Interrupted) {
        console.err << "vornel-cli: history push: " << push.waiting << " event(s) wait for the next push\n";
        return EXIT_INTERRUPTED;
    }
    // A Failed push that never got as far as a station name exits as a file error. With a station
    // known, the same fault falls through to the queued message and EXIT_SERVER.
    if (store.Fault() == PlantFault::Failed && push.station.empty()) return EXIT_FILE;
    console.err << "vornel-cli: history push: queued: " << push.waiting
                << " event(s) wait in the session log for the next push\n";
    return EXIT_SERVER;
}

int RunPlantHistory(const std::string& logFolder, bool serialGiven, const std::string& serial, CliConsole console) {
    HistoryServerSetting setting;
    const Setting s = ServerSetting(logFolder, "history --plant", setting, console);
    if (s != Setting::Set) {
        if (s == Setting::NotSet)
            console.err << "vornel-cli: history --plant: no history server is set (" << WhereToSet(logFolder)
                        << "): this station's own history follows\n";
        // The local command's own failure wins over the status given here. After a refused
        // setting, a local listing that succeeds exits with EXIT_SERVER, while one that ends in
        // EXIT_FILE exits with EXIT_FILE.
        return Fallback(s == Setting::Refused ? EXIT_SERVER : EXIT_OK,
                        RunHistoryCommand(logFolder, serialGiven, serial, console));
    }
    auto database = MakePlantDatabase(setting.conninfo);
    PlantStore store(*database);
    std::vector<StoredEvent> events;
    if (!(serialGiven ? store.EventsOfUnit(serial, events) : store.JobEvents(events))) {
        console.err << "vornel-cli: history --plant: " << store.Message() << ": this station's own history follows\n";
        return Fallback(EXIT_SERVER, RunHistoryCommand(logFolder, serialGiven, serial, console));
    }
    const std::vector<CalibrationJob> jobs = FormJobs(events);
    for (const CalibrationJob& job : jobs) console.out << JobLine(job) << "\n";
    console.out << std::flush;
    // An empty answer from the server is still a success: the note goes to standard error, and the
    // station's own history is not shown in its place.
    if (jobs.empty())
        console.err << "vornel-cli: history --plant: no calibration jobs"
                    << (serialGiven ? " of the unit " + EscapedText(serial) : std::string()) << " on " << store.Name()
                    << "\n";
    return EXIT_OK;
}

int RunPlantDue(const std::string& logFolder, const std::string& today, int withinDays, ListFormat format,
                CliConsole console) {
    HistoryServerSetting setting;
    const Setting s = ServerSetting(logFolder, "due --plant", setting, console);
    if (s != Setting::Set) {
        if (s == Setting::NotSet)
            console.err << "vornel-cli: due --plant: no history server is set (" << WhereToSet(logFolder)
                        << "): this station's own units follow\n";
        return Fallback(s == Setting::Refused ? EXIT_SERVER : EXIT_OK,
                        RunDueCommand(logFolder, today, withinDays, format, console));
    }
    long long day = 0;
    // Checked before the database is made, so a bad date ends as a usage error. When no server is
    // usable the text has already gone to RunDueCommand unparsed.
    if (!DayOfDate(today, &day)) {
        console.err << "vornel-cli: due --plant: \"" << today << "\" is no date (YYYY-MM-DD)\n";
        return EXIT_USAGE;
    }
    auto database = MakePlantDatabase(setting.conninfo);
    PlantStore store(*database);
    std::vector<UnitDue> units;
    if (!ReadPlantUnits(store, day, units)) {
        console.err << "vornel-cli: due --plant: " << store.Message() << ": this station's own units follow\n";
        return Fallback(EXIT_SERVER, RunDueCommand(logFolder, today, withinDays, format, console));
    }
    // Units that are DueNow stay whatever their daysLeft. The others stay up to and including the
    // limit: with withinDays 30, a unit with 30 days left is listed and one with 31 is dropped.
    std::erase_if(units, [&](const UnitDue& u) { return u.state != DueState::DueNow && u.daysLeft > withinDays; });
    console.out << UnitDueList(units, format) << std::flush;
    // Said for the text format only; in other formats the output of UnitDueList stands alone.
    if (units.empty() && format == ListFormat::Text)
        console.err << "vornel-cli: due --plant: no unit due within " << withinDays << " day(s) of " << today << " on "
                    << store.Name() << "\n";
    return EXIT_OK;
}
