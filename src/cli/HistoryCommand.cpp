#include "cli/HistoryCommand.h"

#include <vector>

#include "cli/CliExit.h"
#include "cli/LogCommand.h"
#include "cli/SystemWords.h"
#include "files/HistoryImport.h"
#include "files/HistoryStore.h"
#include "model/EscapedText.h"
#include "session/HistoryFeed.h"

int RunHistoryCommand(const std::string& logFolder, bool serialGiven, const std::string& serial, CliConsole console) {
    if (logFolder.empty()) {
        console.err << "vornel-cli: history: no calibration history (" << NoStateFolderWords() << ")\n";
        return EXIT_FILE;
    }
    HistoryStore store(HistoryOptionsHere());
    if (!store.Open(HistoryStorePath(logFolder))) {
        console.err << "vornel-cli: " << store.Message() << "; vornel-cli log shows the session log\n";
        return EXIT_FILE;
    }
    std::string error;
    HistoryImportCounts counts;
    // What the store missed is in the log: shown all the same, with a note when it cannot be taken.
    if (!CatchUpFromLog(store, logFolder, &counts, &error))
        console.err << "vornel-cli: note: the calibration history could not be brought up to date: " << error << "\n";
    std::vector<StoredEvent> events;
    if (!(serialGiven ? store.EventsOfUnit(serial, events) : store.AllEvents(events))) {
        console.err << "vornel-cli: " << store.Message() << "; vornel-cli log shows the session log\n";
        return EXIT_FILE;
    }
    for (const StoredEvent& event : events) {
        SessionLogEntry entry;
        if (ParseSessionLogLine(event.json, entry)) console.out << FormatLogEntry(entry) << "\n";
    }
    console.out << std::flush;
    if (events.empty())
        console.err << "vornel-cli: history: no events"
                    << (serialGiven ? " of the unit " + EscapedText(serial) : std::string()) << " in " << store.Path()
                    << "\n";
    return EXIT_OK;
}

int RunHistoryRebuild(const std::string& logFolder, CliConsole console) {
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
    if (counts.skipped > 0)
        console.err << "vornel-cli: note: " << counts.skipped
                    << " line(s) of the session log are not whole events (cut short) and were skipped\n";
    console.out << "history: " << HistoryStorePath(logFolder) << " rebuilt from the session log, " << counts.added
                << " event(s)\n"
                << std::flush;
    return EXIT_OK;
}
