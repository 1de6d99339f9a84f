/*
 * Turns the command line into one command run and returns the status the process exits with.
 * CliMain parses the arguments, then goes down a chain of tests in which the first match runs and
 * returns; what matches nothing there gets a port opener, a tick source and a session log, and
 * goes to RunUnitCommand. That function drives a CliSession tick by tick until it ends by itself
 * or a stop is requested. RunReportCommand needs no port: it loads a calibration file and writes
 * its report. The stop flag is shared by all of these, read directly for a report and through the
 * tick source for a session.
 */
#include "cli/CliMain.h"

#include "cli/CheckReasons.h"
#include "cli/CliExit.h"
#include "cli/CliOutput.h"
#include "cli/HistoryCommand.h"
#include "cli/PlantCommand.h"
#include "cli/LogCommand.h"
#include "cli/PathPortOpener.h"
#include "cli/PortsCommand.h"
#include "cli/RecordJobCommand.h"
#include "cli/ReferencesCommand.h"
#include "cli/UnitsCommand.h"
#include "files/CalFile.h"
#include "files/ComMapFile.h"
#include "files/Report.h"
#include "files/SessionLog.h"
#include "session/HistoryFeed.h"
#include "link/ports/ComPortTable.h"
#include "model/text/EscapedText.h"
#include "version/Version.h"

// Two ways out: the session ends by itself (Start fails or Tick returns false) and its own
// ExitStatus is returned, or NextTick returns false and the interrupt path below decides the
// status. The opener, ticks, log and history belong to the caller and must outlive the session
// made here.
int RunUnitCommand(const CliOptions& options, PortOpener& opener, TickSource& ticks, CliConsole console, CalDate today,
                   SessionLog* log, HistoryFeed* history) {
    CliSession session(options, opener, console, today);
    session.SetSessionLog(log, history);
    // Lets the session ask about a stop by itself, between the loop's own calls of NextTick.
    session.SetStopCheck([&ticks] { return ticks.StopRequested(); });
    if (session.Start() != EXIT_OK) return session.ExitStatus();
    for (;;) {
        if (!ticks.NextTick()) break;
        if (!session.Tick()) return session.ExitStatus();
    }
    // Stopped: the unit gets the rest of the frame on the wire and answers it
    // before the port closes; a second stop request ends at once.
    if (session.BeginInterrupt()) {
        // The tick is waited for first, so when NextFinishingTick returns false, FinishTick is not
        // called again.
        while (ticks.NextFinishingTick() && session.FinishTick()) {
        }
    }
    // Reached also when BeginInterrupt had nothing to finish.
    return session.Interrupt();
}

int RunReportCommand(const CliOptions& options, CliConsole console, const volatile std::sig_atomic_t* stop) {
    // A null `stop` means that the command cannot be interrupted; the flag is read anew at each
    // call.
    auto stopped = [stop] { return stop != nullptr && *stop != 0; };
    const bool toStandardOutput = IsStandardOutputName(options.reportFile);
    // With the report on standard output, what the command says goes to standard error.
    std::ostream& said = toStandardOutput ? console.err : console.out;
    // Tested before the file is loaded, since a report with nowhere to go fails in any case.
    if (toStandardOutput && console.outClosed) {
        console.err << "vornel-cli: " << MSG_STANDARD_OUTPUT_CLOSED << "\n";
        return EXIT_FILE;
    }
    // Names from the command line, shown on one line as they are (EscapedText).
    const std::string calName = EscapedText(options.calFile);
    const std::string reportName = EscapedText(options.reportFile);
    CalParams record{};
    int bits = 0;
    std::string error;
    bool calibrationFile = false;
    // Ok does not yet mean that the record can be reported: `calibrationFile` and `bits` are
    // separate results, looked at below.
    if (LoadCalFile(options.calFile, record, &bits, &error, &calibrationFile) != CalFileResult::Ok) {
        console.err << "vornel-cli: " << EscapedText(CannotReadText(options.calFile, error)) << "\n";
        return EXIT_FILE;
    }
    if (!calibrationFile) {
        // A report of factory values for some other file would be invented.
        console.err << "vornel-cli: " << EscapedText(NotACalFileText(options.calFile)) << "; no report was written\n";
        return EXIT_FILE_REFUSED;
    }
    // As the window's Load and Report: the repaired record is reported, and the
    // groups that were reset are named.
    if (bits != 0)
        console.err << "vornel-cli: " << calName << ": the load check reset " << CheckReasonText(bits)
                    << " to the default values; the report shows them\n";
    // The last look at the stop flag before the output is opened: a stop seen here leaves an
    // existing report file untouched.
    if (stopped()) {
        console.err << "vornel-cli: interrupted; no report was written\n";
        return EXIT_INTERRUPTED;
    }
    const std::string text = ReportText(record);
    bool written = false;
    if (toStandardOutput) {
        written = WriteToStream(console.out, text, error);
    } else {
        // `output` is gone at the end of this block, before the result is judged. Write runs only
        // if Open succeeded, and `error` then holds the text of whichever of the two failed.
        OutputFile output;
        written = output.Open(options.reportFile, OutputUse::FileOrStream, &error) &&
                  output.Write(text, &error,
                               CliStreamWait(console.err, options.reportFile, options.timeoutSeconds, stopped));
    }
    if (!written) {
        // The stop is asked about before the error is reported, so a write that fails with a stop
        // pending exits with 10, not 6. A stop that comes when the report is already fully written
        // is not looked at, and the status is 0.
        if (stopped()) {
            console.err << "vornel-cli: interrupted while writing " << reportName << "\n";
            return EXIT_INTERRUPTED;
        }
        console.err << "vornel-cli: cannot write " << reportName << (error.empty() ? "" : ": " + EscapedText(error))
                    << "\n";
        return EXIT_FILE;
    }
    said << "report: written " << (toStandardOutput ? "to standard output" : reportName) << "\n" << std::flush;
    return EXIT_OK;
}

int CliMain(const std::vector<std::string>& args, CliConsole console, const volatile std::sig_atomic_t* stop) {
    CliOptions options;
    std::string error;
    // Only Run leaves this switch; the other outcomes return at once, Help and Version with 0 and
    // Error with 1.
    switch (ParseCliArgs(args, &options, &error)) {
        case ParseOutcome::Help:
            console.out << (options.helpCommand == CliCommand::None ? CliUsage()
                                                                    : CliCommandUsage(options.helpCommand));
            return EXIT_OK;
        case ParseOutcome::Version:
            console.out << "vornel-cli " << VORNEL_VERSION << "\n";
            return EXIT_OK;
        case ParseOutcome::Error:
            console.err << "vornel-cli: " << error << " (try --help)\n";
            return EXIT_USAGE;
        case ParseOutcome::Run:
            break;
    }
    // The order of these tests matters: the variants of a command, picked by an option, stand
    // before its plain form. Were the plain history test moved up, `history` with `push` set would
    // print the history instead of pushing. If two variants are set together, the upper one wins:
    // `references` before `driftGiven`, then `push`, then `plant`.
    if (options.command == CliCommand::Report) return RunReportCommand(options, console, stop);
    if (options.command == CliCommand::Record && !options.recordJob.empty())
        return RunRecordOfJob(options, DefaultSessionLogFolder(), console, stop);
    if (options.command == CliCommand::Log && options.verifyLog)
        return RunLogVerify(DefaultSessionLogFolder(), console);
    if (options.command == CliCommand::Log)
        return RunLogCommand(DefaultSessionLogFolder(), options.serialGiven, options.serial, console);
    if (options.command == CliCommand::References)
        return RunReferencesCommand(options, DefaultSessionLogFolder(), IsoDateText(LocalToday()), console);
    if (options.command == CliCommand::History && !options.references.empty())
        return RunReferenceHistory(options, DefaultSessionLogFolder(), console);
    if (options.command == CliCommand::History && options.driftGiven)
        return RunDriftCommand(DefaultSessionLogFolder(), options.driftSerial, console);
    if (options.command == CliCommand::History && options.push)
        return RunHistoryPush(DefaultSessionLogFolder(), console, stop);
    if (options.command == CliCommand::History && options.plant)
        return RunPlantHistory(DefaultSessionLogFolder(), options.serialGiven, options.serial, console);
    if (options.command == CliCommand::Due && options.plant) {
        // Text stays the format unless ParseListFormat stores another one.
        ListFormat format = ListFormat::Text;
        ParseListFormat(options.listFormat, &format);
        return RunPlantDue(DefaultSessionLogFolder(), DateText(LocalToday()), options.withinDays, format, console);
    }
    if (options.command == CliCommand::History)
        return options.rebuild
                   ? RunHistoryRebuild(DefaultSessionLogFolder(), console)
                   : RunHistoryCommand(DefaultSessionLogFolder(), options.serialGiven, options.serial, console);
    if (options.command == CliCommand::Due || options.command == CliCommand::Units)
        return RunHistoryListCommand(options, DefaultSessionLogFolder(), DateText(LocalToday()), console);

    // The COM numbers given to adapters, as the window keeps them.
    ComPortTable table;
    std::string mapPath = DefaultComMapPath();
    ComNumberMap map;
    // An empty default path skips the load without a note. A failed load is no reason to stop
    // either: the command goes on with a note.
    if (!mapPath.empty() && !LoadComMap(mapPath, &map, &error)) {
        console.err << "vornel-cli: note: the COM numbers of adapters are not known: " << EscapedText(error) << "\n";
        mapPath.clear();  // a file we cannot read is not written over
    }
    // Must come before both uses of the table below, the port list and the opener.
    table.SetMap(map);
    if (options.command == CliCommand::Ports) return RunPortsCommand(table, mapPath, console);

    const std::unique_ptr<PortOpener> opener = MakePortOpener(options, table, &error);
    // A null opener is the failure, with its reason in `error`; the command ends with 2 before any
    // session log is set up.
    if (!opener) {
        console.err << "vornel-cli: cannot open the port: " << EscapedText(error) << "\n";
        return EXIT_PORT;
    }
    // These locals outlive the session, which lives inside RunUnitCommand. The failure reports
    // hold `console` by reference, which is valid until this function returns.
    SteadyTicks ticks(stop);
    SessionLog log(DefaultSessionLogFolder());
    // Once: the command itself matters more than its log line.
    log.SetFailureReport([&console](const std::string& message) {
        console.err << "vornel-cli: note: " << message << "; the command goes on without its log\n" << std::flush;
    });
    // Takes its folder from the log, so that both work on the same one.
    HistoryFeed history(log.Folder());
    history.SetFailureReport([&console](const std::string& message) {
        console.err << "vornel-cli: note: " << message << "\n" << std::flush;
    });
    return RunUnitCommand(options, *opener, ticks, console, LocalToday(), &log, &history);
}
