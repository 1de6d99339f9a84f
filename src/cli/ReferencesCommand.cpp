/*
 * Keeps the register of reference standards and lists the checks taken with one of them.
 * RunReferencesCommand loads the register, then lists it or hands it to AddReference or
 * RetireReference. Those two test the request against the loaded entries and change the register
 * only by appending an event to the session log through LogReferenceEvent. RunReferenceHistory
 * works on the history store instead, after bringing it up to date from the log.
 */
#include "cli/ReferencesCommand.h"

#include <vector>

#include "cli/CliExit.h"
#include "cli/SystemWords.h"
#include "files/HistoryImport.h"
#include "files/ReferenceStore.h"
#include "files/SessionLog.h"
#include "model/text/EscapedText.h"
#include "session/HistoryFeed.h"
#include "session/ReferenceChecks.h"
#include "session/Workstation.h"

namespace {

// The event goes to the log, which is the register's source, and on to the history.
bool LogReferenceEvent(const std::string& logFolder, const SessionEvent& event, std::string* error) {
    // The failure report must be set before Append, because the reason for a failed append reaches
    // `failure` only through it. Without a reason, a general message is returned.
    SessionLog log(logFolder);
    std::string failure;
    log.SetFailureReport([&failure](const std::string& message) { failure = message; });
    if (!log.Append(event)) {
        *error = failure.empty() ? "the session log cannot be written" : failure;
        return false;
    }
    // Follows only an event the log has accepted, so the history never gets one from here that the
    // log lacks. The result is true once the log has the event, whatever becomes of this step.
    HistoryFeed history(logFolder);
    history.Follow(log.LastLine());
    return true;
}

int AddReference(const CliOptions& options, const std::string& logFolder,
                 const std::vector<ReferenceStandard>& standards, CliConsole console) {
    ReferenceStandard entry;
    // The list of references must hold at least one ID here; front() on an empty vector is
    // undefined.
    entry.id = options.references.front();
    entry.kind = options.referenceKind;
    entry.serial = options.serial;
    entry.certificate = options.referenceCertificate;
    entry.due = options.referenceDue;
    entry.uncertainty = options.referenceUncertainty;
    // Runs on what the user gave, before values of a known standard are filled in, so a fault is
    // reported against the command's own input.
    const std::string fault = ReferenceEntryFault(entry);
    if (!fault.empty()) {
        console.err << "vornel-cli: references add: " << EscapedText(fault) << "; nothing was entered\n";
        return EXIT_USAGE;
    }
    const ReferenceStandard* known = FindReference(standards, entry.id);
    if (known != nullptr && known->retired) {
        // The first ten characters are the date of the time kept: "2026-12-15T13:45:02Z" prints as
        // "2026-12-15".
        console.err << "vornel-cli: references add: reference " << entry.id << " was retired on "
                    << known->retiredAt.substr(0, 10)
                    << "; a standard taken out of use is not taken back: give it an ID of its own\n";
        return EXIT_USAGE;
    }
    // A standard entered again keeps its kind and serial number unless given anew.
    if (known != nullptr) {
        // The certificate and due date are not carried over like these three, so the new event
        // holds exactly the ones given with this command.
        if (entry.kind.empty()) entry.kind = known->kind;
        if (entry.serial.empty()) entry.serial = known->serial;
        if (entry.uncertainty.empty()) entry.uncertainty = known->uncertainty;
    }
    std::string error;
    if (!LogReferenceEvent(logFolder, ReferenceAddedEvent(entry, ThisWorkstation()), &error)) {
        console.err << "vornel-cli: references add: " << error << "; nothing was entered\n";
        return EXIT_FILE;
    }
    // `known` points into the register as loaded before the event was logged, so it still has the
    // earlier certificate and due date for the "was" part.
    if (known == nullptr) {
        console.out << "references: " << EscapedText(entry.id) << " entered: certificate "
                    << EscapedText(entry.certificate) << ", due " << entry.due << "\n";
    } else {
        console.out << "references: " << EscapedText(entry.id) << ": certificate " << EscapedText(entry.certificate)
                    << ", due " << entry.due << " (was " << EscapedText(known->certificate) << ", due " << known->due
                    << "; checks taken before keep it)\n";
    }
    console.out << std::flush;
    return EXIT_OK;
}

int RetireReference(const CliOptions& options, const std::string& logFolder,
                    const std::vector<ReferenceStandard>& standards, CliConsole console) {
    const std::string& id = options.references.front();
    const ReferenceStandard* known = FindReference(standards, id);
    // Both refusals come before anything is logged, so an unknown or already retired ID leaves no
    // event behind.
    if (known == nullptr) {
        console.err << "vornel-cli: references retire: reference " << EscapedText(id)
                    << " is not in the register (vornel-cli references list)\n";
        return EXIT_USAGE;
    }
    if (known->retired) {
        console.err << "vornel-cli: references retire: reference " << EscapedText(id) << " was retired on "
                    << known->retiredAt.substr(0, 10) << " already\n";
        return EXIT_USAGE;
    }
    std::string error;
    // The event carries just the ID, the reason and the workstation; the standard's other data
    // stay in the events that entered it.
    if (!LogReferenceEvent(logFolder, ReferenceRetiredEvent(id, options.referenceReason, ThisWorkstation()), &error)) {
        console.err << "vornel-cli: references retire: " << error << "; it was not retired\n";
        return EXIT_FILE;
    }
    console.out << "references: " << EscapedText(id) << " retired; the checks taken with it stay in the history\n"
                << std::flush;
    return EXIT_OK;
}

}  // namespace

int RunReferencesCommand(const CliOptions& options, const std::string& logFolder, const std::string& today,
                         CliConsole console) {
    if (logFolder.empty()) {
        console.err << "vornel-cli: references: no register (" << NoStateFolderWords() << ")\n";
        return EXIT_FILE;
    }
    std::vector<ReferenceStandard> standards;
    std::string error;
    // Loaded for every action, since adding and retiring must know the present entries. A register
    // that cannot be read therefore stops them before they write.
    if (!LoadReferenceRegister(logFolder, HistoryOptionsHere(), standards, &error)) {
        console.err << "vornel-cli: references: " << error << "\n";
        return EXIT_FILE;
    }
    switch (options.referencesAction) {
        case ReferencesAction::Add:
            return AddReference(options, logFolder, standards, console);
        case ReferencesAction::Retire:
            return RetireReference(options, logFolder, standards, console);
        case ReferencesAction::List:
            break;
    }
    // No entry is filtered out, so retired standards that the register holds are listed too.
    for (const ReferenceStandard& standard : standards)
        console.out << EscapedText(ReferenceLine(standard, today)) << "\n";
    console.out << std::flush;
    if (standards.empty())
        console.err << "vornel-cli: references: the register is empty (vornel-cli references add ID --certificate C "
                       "--due YYYY-MM-DD enters a standard)\n";
    return EXIT_OK;
}

// Lists the checks taken with one standard, optionally from a given date; needs an ID in
// options.references.
int RunReferenceHistory(const CliOptions& options, const std::string& logFolder, CliConsole console) {
    if (logFolder.empty()) {
        console.err << "vornel-cli: history: no calibration history (" << NoStateFolderWords() << ")\n";
        return EXIT_FILE;
    }
    const std::string& id = options.references.front();
    HistoryStore store(HistoryOptionsHere());
    if (!store.Open(HistoryStorePath(logFolder))) {
        console.err << "vornel-cli: " << store.Message() << "; vornel-cli log shows the session log\n";
        return EXIT_FILE;
    }
    std::string error;
    // A failed catch-up is only a note: the checks already in the store are still listed, though
    // the latest ones from the log may be absent.
    if (!CatchUpFromLog(store, logFolder, nullptr, &error))
        console.err << "vornel-cli: note: the calibration history could not be brought up to date: " << error << "\n";
    std::vector<ReferenceCheckRow> checks;
    if (!ReferenceCheckRows(store, id, options.since, checks, &error)) {
        console.err << "vornel-cli: " << error << "; vornel-cli log shows the session log\n";
        return EXIT_FILE;
    }
    for (const ReferenceCheckRow& check : checks) console.out << ReferenceCheckLine(check) << "\n";
    console.out << std::flush;
    // Finding no check is a success, told on standard error so that standard output stays empty
    // for a script.
    if (checks.empty())
        console.err << "vornel-cli: history: no check was taken with reference " << EscapedText(id)
                    << (options.since.empty() ? std::string() : " since " + options.since) << "\n";
    return EXIT_OK;
}
