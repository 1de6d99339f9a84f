#include "cli/LogCommand.h"

#include "cli/CliExit.h"
#include "cli/SystemWords.h"
#include "model/EscapedText.h"

namespace {

std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

}  // namespace

std::string FormatLogEntry(const SessionLogEntry& entry) {
    std::string line = entry.time + "  " + entry.event + "  " + OrDash(entry.port) + "  " +
                       OrDash(entry.unit.firmware) + "  SN " + OrDash(entry.unit.serial);
    for (const std::string& detail : entry.details) line += "  " + detail;
    // The unit's texts, paths and port names as logged: one event, one line.
    return EscapedText(line);
}

int RunLogCommand(const std::string& folder, bool serialGiven, const std::string& serial, CliConsole console) {
    if (folder.empty()) {
        console.err << "vornel-cli: log: no session log folder (" << NoStateFolderWords() << ")\n";
        return EXIT_OK;
    }
    std::vector<SessionLogEntry> entries;
    int skipped = 0;
    std::string error;
    std::vector<std::string> unreadable;
    switch (ReadSessionLog(folder, entries, &skipped, &error, &unreadable)) {
        case SessionLogRead::Missing:
            console.err << "vornel-cli: log: no session log in " << folder << "\n";
            return EXIT_OK;
        case SessionLogRead::Failed:
            console.err << "vornel-cli: cannot read the session log: " << error << "\n";
            return EXIT_FILE;
        case SessionLogRead::Ok:
            break;
    }
    int shown = 0;
    for (const SessionLogEntry& entry : entries) {
        if (serialGiven && entry.unit.serial != serial) continue;
        console.out << FormatLogEntry(entry) << "\n";
        ++shown;
    }
    console.out << std::flush;
    // The generations that could be read are shown; each one that could not is named.
    for (const std::string& problem : unreadable)
        console.err << "vornel-cli: note: a file of the session log cannot be read and was skipped: " << problem
                    << "\n";
    if (skipped > 0)
        console.err << "vornel-cli: note: " << skipped
                    << " line(s) of the session log are not whole events (cut short) and were skipped\n";
    if (shown == 0)
        console.err << "vornel-cli: log: no events" << (serialGiven ? " of the unit " + serial : std::string())
                    << " in " << folder << "\n";
    return EXIT_OK;
}
