/*
 * Answers the history and due commands on the console. The job, drift and due queries share one
 * path: OpenHistoryForCommand opens the store and takes in what the session log has beyond it,
 * HistoryQueries fills a list, and the list's text goes to `out`. Notes, errors and "nothing
 * found" go to `err`, so redirected output holds only the answer. The rebuild opens no store here
 * and leaves the work to RebuildFromLog.
 */
#include "cli/HistoryCommand.h"

#include <vector>

#include "cli/CliExit.h"
#include "cli/SystemWords.h"
#include "files/HistoryImport.h"
#include "files/HistoryQueries.h"
#include "files/HistoryStore.h"
#include "model/text/EscapedText.h"
#include "session/HistoryFeed.h"

bool OpenHistoryForCommand(const std::string& logFolder, const char* command, HistoryStore& store, CliConsole console) {
    if (logFolder.empty()) {
        console.err << "vornel-cli: " << command << ": no calibration history (" << NoStateFolderWords() << ")\n";
        return false;
    }
    if (!store.Open(HistoryStorePath(logFolder))) {
        console.err << "vornel-cli: " << store.Message() << "; vornel-cli log shows the session log\n";
        return false;
    }
    std::string error;
    HistoryImportCounts counts;
    // What the store missed is in the log: shown all the same, with a note when it cannot be taken.
    if (!CatchUpFromLog(store, logFolder, &counts, &error))
        console.err << "vornel-cli: note: the calibration history could not be brought up to date: " << error << "\n";
    return true;
}

namespace {

// Gives a failed query its message and exit status in one return; `queries` must be the object
// that failed, since the reason is read from it.
int Unreadable(const HistoryQueries& queries, CliConsole console) {
    console.err << "vornel-cli: " << queries.Message() << "; vornel-cli log shows the session log\n";
    return EXIT_FILE;
}

}  // namespace

int RunHistoryCommand(const std::string& logFolder, bool serialGiven, const std::string& serial, CliConsole console) {
    HistoryStore store(HistoryOptionsHere());
    if (!OpenHistoryForCommand(logFolder, "history", store, console)) return EXIT_FILE;
    HistoryQueries queries(store);
    std::vector<CalibrationJob> jobs;
    // The flag decides, not the text: an empty serial with `serialGiven` set still asks for one
    // unit's jobs, not for all.
    if (!(serialGiven ? queries.UnitJobs(serial, jobs) : queries.AllJobs(jobs))) return Unreadable(queries, console);
    for (const CalibrationJob& job : jobs) console.out << JobLine(job) << "\n";
    // Flushed before the note below, so the two streams keep their order when both go to one
    // terminal.
    console.out << std::flush;
    if (jobs.empty())
        console.err << "vornel-cli: history: no calibration jobs"
                    << (serialGiven ? " of the unit " + EscapedText(serial) : std::string()) << " in " << store.Path()
                    << "\n";
    return EXIT_OK;
}

int RunDriftCommand(const std::string& logFolder, const std::string& serial, CliConsole console) {
    HistoryStore store(HistoryOptionsHere());
    // Named "history" in the messages because drift is an option of that command.
    if (!OpenHistoryForCommand(logFolder, "history", store, console)) return EXIT_FILE;
    HistoryQueries queries(store);
    std::vector<DriftStep> steps;
    if (!queries.Drift(serial, steps)) return Unreadable(queries, console);
    // Tested before DriftText, which prints its heading even for an empty list.
    if (steps.empty()) {
        console.err << "vornel-cli: history: no as-found check of the unit " << EscapedText(serial) << " in "
                    << store.Path() << "\n";
        return EXIT_OK;
    }
    console.out << DriftText(serial, steps) << std::flush;
    return EXIT_OK;
}

int RunDueCommand(const std::string& logFolder, const std::string& today, int withinDays, ListFormat format,
                  CliConsole console) {
    HistoryStore store(HistoryOptionsHere());
    if (!OpenHistoryForCommand(logFolder, "due", store, console)) return EXIT_FILE;
    HistoryQueries queries(store);
    std::vector<UnitDue> units;
    if (!queries.DueList(today, withinDays, units)) return Unreadable(queries, console);
    console.out << UnitDueList(units, format) << std::flush;
    // With no units the text list is empty and needs this note; CSV still has its header row and
    // JSON its empty array.
    if (units.empty() && format == ListFormat::Text)
        console.err << "vornel-cli: due: no unit due within " << withinDays << " day(s) of " << today << "\n";
    return EXIT_OK;
}

int RunHistoryRebuild(const std::string& logFolder, CliConsole console) {
    // Checked here because this command does not pass through OpenHistoryForCommand, which needs a
    // store that opens; a damaged one is a case for rebuilding.
    if (logFolder.empty()) {
        console.err << "vornel-cli: history: no calibration history (" << NoStateFolderWords() << ")\n";
        return EXIT_FILE;
    }
    HistoryImportCounts counts;
    std::string error;
    std::string setAside;
    if (!RebuildFromLog(logFolder, HistoryOptionsHere(), &counts, &error, &setAside)) {
        console.err << "vornel-cli: history --rebuild: " << error << "\n";
        return EXIT_FILE;
    }
    if (!setAside.empty())
        console.err << "vornel-cli: note: the damaged calibration history was set aside as " << setAside << "\n";
    // Skipped lines do not fail the rebuild: the status stays 0 and the count is only noted.
    if (counts.skipped > 0)
        console.err << "vornel-cli: note: " << counts.skipped
                    << " line(s) of the session log are not whole events (cut short) and were skipped\n";
    console.out << "history: " << HistoryStorePath(logFolder) << " rebuilt from the session log, " << counts.added
                << " event(s)\n"
                << std::flush;
    return EXIT_OK;
}
