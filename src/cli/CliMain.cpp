#include "cli/CliMain.h"

#include "cli/CheckReasons.h"
#include "cli/CliExit.h"
#include "cli/PathPortOpener.h"
#include "files/CalFile.h"
#include "files/Report.h"
#include "version/Version.h"

int RunUnitCommand(const CliOptions& options, PortOpener& opener, TickSource& ticks, CliConsole console,
                   CalDate today) {
    CliSession session(options, opener, console, today);
    if (session.Start() != EXIT_OK) return session.ExitStatus();
    for (;;) {
        if (!ticks.NextTick()) return session.Interrupt();
        if (!session.Tick()) return session.ExitStatus();
    }
}

int RunReportCommand(const CliOptions& options, CliConsole console) {
    CalParams record{};
    int bits = 0;
    std::string error;
    if (LoadCalFile(options.calFile, record, &bits, &error) != CalFileResult::Ok) {
        console.err << "vornel-cli: cannot read " << options.calFile << (error.empty() ? "" : ": " + error) << "\n";
        return EXIT_FILE;
    }
    if (bits != 0) {
        console.err << "vornel-cli: " << options.calFile
                    << ": refused, the load check would reset: " << CheckReasonText(bits) << "\n";
        return EXIT_FILE_REFUSED;
    }
    if (!WriteReport(options.reportFile, record, &error)) {
        console.err << "vornel-cli: cannot write " << options.reportFile << (error.empty() ? "" : ": " + error)
                    << "\n";
        return EXIT_FILE;
    }
    console.out << "report: written " << options.reportFile << "\n";
    return EXIT_OK;
}

int CliMain(const std::vector<std::string>& args, CliConsole console, const volatile std::sig_atomic_t* stop) {
    CliOptions options;
    std::string error;
    switch (ParseCliArgs(args, &options, &error)) {
        case ParseOutcome::Help:
            console.out << CliUsage();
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
    if (options.command == CliCommand::Report) return RunReportCommand(options, console);
    const std::unique_ptr<PortOpener> opener = MakePortOpener(options);
    SteadyTicks ticks(stop);
    return RunUnitCommand(options, *opener, ticks, console, LocalToday());
}
