/*
 * Issues the record of a closed job again from the calibration history. ClosedJobRecord fills a
 * CalRecordInfo from the store, which is rendered whole as HTML or text and then written to
 * standard output or to a file or stream. The output is opened only once the bytes are ready, so a
 * job that cannot be found leaves an existing file untouched.
 */
#include "cli/RecordJobCommand.h"

#include "cli/CliExit.h"
#include "cli/CliOutput.h"
#include "cli/HistoryCommand.h"
#include "files/CalRecord.h"
#include "files/FileAccess.h"
#include "model/text/EscapedText.h"
#include "session/ClosedJobRecord.h"
#include "session/HistoryFeed.h"

int RunRecordOfJob(const CliOptions& options, const std::string& logFolder, CliConsole console,
                   const volatile std::sig_atomic_t* stop) {
    auto stopped = [stop] { return stop != nullptr && *stop != 0; };
    const bool toStandardOutput = IsStandardOutputName(options.outputFile);
    // With the record on standard output, what the command says goes to standard error.
    std::ostream& said = toStandardOutput ? console.err : console.out;
    // Tested before the history is opened, since the record would have nowhere to go.
    if (toStandardOutput && console.outClosed) {
        console.err << "vornel-cli: " << MSG_STANDARD_OUTPUT_CLOSED << "\n";
        return EXIT_FILE;
    }
    HistoryStore store(HistoryOptionsHere());
    if (!OpenHistoryForCommand(logFolder, "record", store, console)) return EXIT_FILE;
    CalRecordInfo info;
    std::string why;
    // The first pair of failures comes from the job asked for and is a usage error; the second
    // comes from what the history holds and is a file error.
    switch (ClosedJobRecord(store, options.recordJob, info, &why)) {
        case ClosedJobRecordResult::Ok:
            break;
        case ClosedJobRecordResult::NoSuchJob:
        case ClosedJobRecordResult::NotClosed:
            console.err << "vornel-cli: record: " << why << "; nothing was written\n";
            return EXIT_USAGE;
        case ClosedJobRecordResult::Unreadable:
        case ClosedJobRecordResult::NotKept:
            console.err << "vornel-cli: record: " << why << "; nothing was written\n";
            return EXIT_FILE;
    }
    const std::string bytes = options.html ? CalRecordHtml(info) : CalRecordText(info);
    const std::string name = EscapedText(options.outputFile);
    std::string error;
    bool written = false;
    if (toStandardOutput) {
        written = WriteToStream(console.out, bytes, error);
    } else {
        OutputFile output;
        // Write is not tried when Open fails, so `error` keeps the reason from Open.
        written = output.Open(options.outputFile, OutputUse::FileOrStream, &error) &&
                  output.Write(bytes, &error,
                               CliStreamWait(console.err, options.outputFile, options.timeoutSeconds, stopped));
    }
    if (!written) {
        // The stop flag is looked at only after a failed write. A record that was written
        // completely counts as success even if the flag was set meanwhile.
        if (stopped()) {
            console.err << "vornel-cli: interrupted while writing " << name << "\n";
            return EXIT_INTERRUPTED;
        }
        console.err << "vornel-cli: cannot write " << name << (error.empty() ? "" : ": " + EscapedText(error)) << "\n";
        return EXIT_FILE;
    }
    // The certificate is optional in the record, so the message may carry an empty number.
    const std::string certificate = info.certificate ? info.certificate->number : std::string();
    said << "record: " << EscapedText(certificate) << " of job " << EscapedText(options.recordJob)
         << " issued again, written " << (toStandardOutput ? std::string("to standard output") : name) << "\n"
         << std::flush;
    return EXIT_OK;
}
