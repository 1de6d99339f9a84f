// CliSession's table of runs: one row per command that talks to the unit.
// Every such command waits for the unit's answer, then reads it (FirstRead),
// then does its row's afterRead; the write, factory reset and zero runs it may
// ask for there end in OnRunDone, the same for every command.
//
// A new command that talks to the unit is a row here (and one in the parser's
// table, CliCommandTable.cpp): its preparation, its read, what follows the
// read, its note when it ends during that read, whether it shows progress, and
// the option that names the file it writes.
#include "cli/CliSession.h"

CommandRun CliSession::RunOf(CliCommand command) {
    static constexpr const char* NOTHING_WRITTEN = "; nothing was written";
    // command, prepare, read, afterRead, freshPoll, readNote, showsProgress, fileOut
    const CommandRun runs[] = {
        {CliCommand::Status, nullptr, FirstRead::Gauge, &CliSession::ShowStatusLine, true, "", false, nullptr},
        {CliCommand::Read, &CliSession::PrepareRead, FirstRead::ForUser, &CliSession::SaveReadRecord, false, "", true,
         &CliOptions::calFile},
        // What the unit holds now, to name what the write changes.
        {CliCommand::Write, &CliSession::PrepareWrite, FirstRead::ForUser, &CliSession::OnPreWriteReadDone, false,
         NOTHING_WRITTEN, true, nullptr},
        {CliCommand::Verify, &CliSession::PrepareVerify, FirstRead::ForUser, &CliSession::CompareWithFile, false, "",
         true, nullptr},
        // The unit's type and serial number (and for 0fs its table).
        {CliCommand::Zero, &CliSession::PrepareZero, FirstRead::Unit, &CliSession::StartZeroRun, true,
         "; the zero offset was not changed", true, nullptr},
        // The unit's type and serial number, before they are erased.
        {CliCommand::FactoryReset, nullptr, FirstRead::Unit, &CliSession::StartFactoryReset, false, NOTHING_WRITTEN,
         true, nullptr},
        {CliCommand::Record, &CliSession::PrepareRecord, FirstRead::ForUser, &CliSession::WriteCalRecord, false, "",
         true, &CliOptions::outputFile},
        // The table the check is judged against.
        {CliCommand::Check, &CliSession::PrepareCheck, FirstRead::Unit, &CliSession::StartCheckRun, false, "", false,
         nullptr},
    };
    for (const CommandRun& run : runs)
        if (run.command == command) return run;
    return {command, nullptr, FirstRead::Unit, nullptr, false, "", false, nullptr};
}
