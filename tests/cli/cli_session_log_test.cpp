// What vornel-cli writes to the session log, the command stepped tick by tick
// against the simulated unit with the log in a scratch folder: one line per
// event, the read-back result and the changed fields with a write, old and new
// offset with a zero shift; a log that cannot be written is noted once and the
// command ends as it would without it. And `log` prints one unit's history.

#include <gtest/gtest.h>

#include <fstream>

#include "cli/CliSessionLogFixture.h"
#include "files/CalFile.h"
#include "session/Workstation.h"

namespace {

// Runs whole commands against the simulated unit, then reads the session log back and compares
// event names, unit identity and detail texts. Runs within a test add to one log, so later
// expectations include the events of earlier runs. A unit's serial number and type come from
// reading its table, which is why an identification with no read to name it is logged with the
// serial unknown. A loaded file gets its line once the unit has answered. The tests of `log` print
// from the same folder into streams of their own.
TEST_F(CliSessionLogTest, AWriteLogsWhatItFoundWhatItChangedAndWhatItReadBack) {
    CalParams before = SampleRecord();
    // The file holds 10 here, so the write has a changed field to report: 77 -> 10.
    before.time_1 = 77;
    sim.LoadParams(before);
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    // No identity option is needed, because file and unit carry the same serial number and type.
    ASSERT_EQ(RunLogged({"write", file}), EXIT_OK) << err.str();

    const std::vector<SessionLogEntry> entries = Entries();
    EXPECT_EQ(Events(entries), (std::vector<std::string>{"file-loaded", "identified", "read", "written"}));
    // The entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].details, std::vector<std::string>{"path=" + Logged(file)});
    EXPECT_EQ(entries[1].unit.firmware, "Vornel 1.0.7");
    EXPECT_EQ(entries[2].unit.serial, "SN17");
    EXPECT_EQ(entries[2].unit.type, "G100");
    const SessionLogEntry& written = entries[3];
    EXPECT_EQ(written.port, "COM1");
    EXPECT_EQ(written.unit.serial, "SN17");
    EXPECT_TRUE(HasDetail(written, "verified=equal"));
    EXPECT_TRUE(HasDetail(written, "changed=time_1: 77 -> 10"));
    EXPECT_TRUE(HasDetail(written, "file=" + Logged(file)));
}

TEST_F(CliSessionLogTest, AReadBackDifferenceIsLoggedWithTheField) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    // The simulated unit flips the lowest bit of this byte, the low byte of time_1: 10 becomes 11,
    // which the log shows as 0.11 s against 0.10 s.
    sim.SetMisstoredByte(193, 0x01);
    ASSERT_EQ(RunLogged({"write", file, "--new-identity"}), EXIT_DIFFERENT);
    std::vector<SessionLogEntry> entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().event, "written");
    EXPECT_TRUE(HasDetail(entries.back(), "verified=differs"));
    EXPECT_TRUE(HasDetail(entries.back(), "read_back_differences=Time 0 [time_1]: written 0.10 s, read back 0.11 s"));

    ASSERT_EQ(RunLogged({"factory-reset", "--yes", "--no-verify"}), EXIT_OK);
    entries = Entries();
    EXPECT_EQ(entries.back().event, "factory-reset");
    // With --no-verify the log states that nothing was read back, so the entry cannot be taken for
    // a verified one.
    EXPECT_TRUE(HasDetail(entries.back(), "verified=not read back"));
}

TEST_F(CliSessionLogTest, ReadAndZeroLogOneLineEach) {
    sim.LoadParams(SampleRecord());
    // Offsets and positions count tenths of a degree. Moving 2300 to 2250 is a shift of -50, or
    // 3550 round the circle; added to 100 it gives 3650, which wraps to 50. Hence 10.0 and 5.0
    // degrees in the log below.
    sim.SetZeroOffset(100);
    sim.SetToolPosition(2300);
    ASSERT_EQ(RunLogged({"read", dir.File("unit.cal")}), EXIT_OK) << err.str();
    EXPECT_EQ(Events(Entries()), (std::vector<std::string>{"identified", "read", "file-saved"}));
    EXPECT_TRUE(HasDetail(Entries().back(), "path=" + Logged(dir.File("unit.cal"))));

    ASSERT_EQ(RunLogged({"zero", "--to", "225"}), EXIT_OK) << err.str();
    const std::vector<SessionLogEntry> entries = Entries();
    // The first three events belong to the read command before. The zero shift adds two: the table
    // read that names the unit gets no event of its own.
    EXPECT_EQ(Events(entries),
              (std::vector<std::string>{"identified", "read", "file-saved", "identified", "zero-shift"}));
    EXPECT_TRUE(HasDetail(entries.back(), "old_offset_deg=10.0"));
    EXPECT_TRUE(HasDetail(entries.back(), "new_offset_deg=5.0"));
}

TEST_F(CliSessionLogTest, ARecordDocumentIsLoggedAsASavedFileUnlessItWentToStandardOutput) {
    sim.LoadParams(SampleRecord());
    const std::string found = dir.File("found.cal");
    ASSERT_EQ(SaveCalFile(found, SampleRecord(), nullptr), CalFileResult::Ok);
    const std::string record = dir.File("record.html");
    ASSERT_EQ(RunLogged({"record", "--as-found", found, "--html", "-o", record}), EXIT_OK) << err.str();
    std::vector<SessionLogEntry> entries = Entries();
    EXPECT_EQ(Events(entries), (std::vector<std::string>{"file-loaded", "identified", "read", "file-saved"}));
    ASSERT_FALSE(entries.empty());
    // The extra detail sets a record document apart from a saved calibration file, which logs its
    // path alone.
    EXPECT_EQ(entries.back().details, (std::vector<std::string>{"path=" + Logged(record), "document=record"}));

    ASSERT_EQ(RunLogged({"record", "--as-found", found, "-o", "-"}), EXIT_OK) << err.str();
    entries = Entries();
    // Four events from the first run and three from this one: file loaded, identified, read.
    // Standard output is no file, so there is no fourth.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries.back().event, "read");
}

TEST_F(CliSessionLogTest, ALogThatCannotBeWrittenIsNotedOnceAndTheCommandEndsAsUsual) {
    // A plain file takes the name of a folder that the log needs, so the log cannot be created.
    std::ofstream(dir.File("state")) << "a file where the folder should be";
    int reports = 0;
    log.SetFailureReport([&](const std::string&) { ++reports; });
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    // The write still succeeds and is verified: a failing log does not change the exit status.
    EXPECT_EQ(RunLogged({"write", file, "--new-identity"}), EXIT_OK) << err.str();
    EXPECT_NE(out.str().find("read back and verified"), std::string::npos) << out.str();
    // The same command logs four events when the log works, yet the failure is reported once.
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(log.Failed());
}

TEST_F(CliSessionLogTest, LogPrintsOneUnitsHistory) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    ASSERT_EQ(RunLogged({"write", file, "--new-identity"}), EXIT_OK) << err.str();
    CalParams other = SampleRecord();
    SetText(other.serial_no, "SN18");
    // Overwrites the same file with another serial number, so the second write renames the unit
    // from SN17 to SN18.
    ASSERT_EQ(SaveCalFile(file, other, nullptr), CalFileResult::Ok);
    ASSERT_EQ(RunLogged({"write", file, "--new-identity"}), EXIT_OK) << err.str();

    std::ostringstream logOut, logErr;
    EXPECT_EQ(RunLogCommand(folder, true, "SN18", CliConsole{logOut, logErr, false}), EXIT_OK);
    const std::string text = logOut.str();
    // The second write's read still finds SN17; only the write makes it SN18.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    // Who wrote it, and on which computer: the system's names.
    const Workstation by = ThisWorkstation();
    EXPECT_NE(text.find("  written  COM1  Vornel 1.0.7  SN SN18  user=" + by.user + "  station=" + by.station +
                        "  file=" + Logged(file)),
              std::string::npos)
        << text;

    std::ostringstream allOut, allErr;
    EXPECT_EQ(RunLogCommand(folder, false, "", CliConsole{allOut, allErr, false}), EXIT_OK);
    const std::string all = allOut.str();
    // Two writes with four events each: file loaded, identified, read and written.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 8) << all;

    std::ostringstream noneOut, noneErr;
    // An unknown serial number is no failure. Standard output stays empty and the note goes to
    // standard error.
    EXPECT_EQ(RunLogCommand(folder, true, "SN99", CliConsole{noneOut, noneErr, false}), EXIT_OK);
    EXPECT_EQ(noneOut.str(), "");
    EXPECT_NE(noneErr.str().find("no events of the unit SN99"), std::string::npos) << noneErr.str();

    std::ostringstream missingOut, missingErr;
    // A folder without a log is treated the same way: a note and a successful end.
    EXPECT_EQ(RunLogCommand(dir.File("nothing"), false, "", CliConsole{missingOut, missingErr, false}), EXIT_OK);
    EXPECT_NE(missingErr.str().find("no session log in"), std::string::npos);
}

TEST_F(CliSessionLogTest, LogSerialShowsTheUnitsWholeHistory) {
    sim.LoadParams(SampleRecord());
    sim.SetToolPosition(2300);
    ASSERT_EQ(RunLogged({"read", dir.File("unit.cal")}), EXIT_OK) << err.str();
    ASSERT_EQ(RunLogged({"status"}), EXIT_OK) << err.str();
    ASSERT_EQ(RunLogged({"zero", "--to", "225"}), EXIT_OK) << err.str();
    ASSERT_EQ(RunLogged({"factory-reset", "--yes"}), EXIT_OK) << err.str();

    std::vector<SessionLogEntry> entries = Entries();
    // status reads the table for the gauge reading: no read of its own, and its
    // connection names no unit.
    EXPECT_EQ(Events(entries), (std::vector<std::string>{"identified", "read", "file-saved", "identified", "identified",
                                                         "zero-shift", "identified", "factory-reset"}));
    ASSERT_EQ(entries.size(), 8u);
    // Copied, not referenced, because the erase below moves the later entries down over this
    // place.
    const SessionLogEntry status = entries[3];
    EXPECT_EQ(status.unit.serial, "");
    EXPECT_EQ(status.unit.type, "");
    EXPECT_EQ(status.unit.firmware, "Vornel 1.0.7");
    EXPECT_TRUE(HasDetail(status, "identity=serial unknown")) << status.event;
    // With the status entry gone, the loop can ask for the full identity in each of the seven that
    // remain.
    entries.erase(entries.begin() + 3);
    for (const SessionLogEntry& e : entries) {
        EXPECT_EQ(e.unit.serial, "SN17") << e.event;
        EXPECT_EQ(e.unit.type, "G100") << e.event;
        EXPECT_EQ(e.unit.firmware, "Vornel 1.0.7") << e.event;
        EXPECT_FALSE(HasDetail(e, "identity=serial unknown")) << e.event;
    }
    // The unit has lost its serial number by now, yet the factory-reset entry above still carries
    // SN17, since the command read the table before erasing it.
    EXPECT_EQ(sim.Params().serial_no[0], '\0') << "the factory reset erased the serial number";

    std::ostringstream logOut, logErr;
    EXPECT_EQ(RunLogCommand(folder, true, "SN17", CliConsole{logOut, logErr, false}), EXIT_OK);
    // Choosing by serial number leaves out the status connection, which names no unit, and keeps
    // the other seven in order.
    EXPECT_EQ(PrintedEvents(logOut.str()), Events(entries)) << logOut.str();
}

TEST_F(CliSessionLogTest, AnIdentificationNoReadNamedSaysTheSerialIsUnknown) {
    // The unit falls silent once the read has begun: identified, never named.
    sim.LoadParams(SampleRecord());
    // Waiting for the transfer phase lets the identification through, so the log gets the firmware
    // but no serial number.
    const auto silenceInTheRead = [&](CliSession& s) {
        if (s.Phase() == CliPhase::Transfer) sim.SetSilent(true);
    };
    ASSERT_EQ(RunLogged({"zero", "--to", "225", "--timeout", "1"}, silenceInTheRead), EXIT_NO_ANSWER) << err.str();
    const std::vector<SessionLogEntry> entries = Entries();
    // (The command gives up before a time-out of the read would count as a fault.)
    ASSERT_EQ(Events(entries), std::vector<std::string>{"identified"});
    for (const SessionLogEntry& e : entries) {
        EXPECT_EQ(e.unit.firmware, "Vornel 1.0.7");
        EXPECT_EQ(e.unit.serial, "");
        EXPECT_TRUE(HasDetail(e, "identity=serial unknown")) << e.event;
    }
}

TEST_F(CliSessionLogTest, FilesAreLoggedWithAbsolutePaths) {
    sim.LoadParams(SampleRecord());
    // A named local, so it lives until the test ends and the relative names below are resolved
    // while it exists.
    ScopedWorkingFolder here(dir.File(""));
    ASSERT_TRUE(here.Ok());
    char folderNow[4096];
    ASSERT_NE(::getcwd(folderNow, sizeof folderNow), nullptr);  // the folder as the system names it
    ASSERT_EQ(RunLogged({"read", "found.cal"}), EXIT_OK) << err.str();
    // The "./" must not show up in the log: the expected path below is the same as for plain
    // "found.cal".
    ASSERT_EQ(RunLogged({"record", "--as-found", "./found.cal", "-o", "record.txt"}), EXIT_OK) << err.str();
    ASSERT_EQ(RunLogged({"write", "found.cal", "--no-verify"}), EXIT_OK) << err.str();
    std::vector<std::string> paths;
    // Gathers path= from loaded and saved files and file= from the write, each with its event
    // name, so one comparison covers order and paths over three commands.
    for (const SessionLogEntry& e : Entries())
        for (const std::string& d : e.details)
            if (d.rfind("path=", 0) == 0 || d.rfind("file=", 0) == 0) paths.push_back(e.event + " " + d);
    const std::string found = Logged(std::string(folderNow) + "/found.cal");
    EXPECT_EQ(paths, (std::vector<std::string>{"file-saved path=" + found, "file-loaded path=" + found,
                                               "file-saved path=" + Logged(std::string(folderNow) + "/record.txt"),
                                               "file-loaded path=" + found, "written file=" + found}));
}

TEST_F(CliSessionLogTest, AFileLoadedForACommandThatNeverReachedTheUnitIsNotLogged) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    opener.SetAvailable(false);  // the port cannot be opened
    // The file itself is good and could be loaded. It is the closed port that keeps its event out
    // of the log.
    ASSERT_EQ(RunLogged({"write", file}), EXIT_PORT);
    ASSERT_EQ(RunLogged({"verify", file}), EXIT_PORT);
    // Nothing answers on the port.
    opener.SetAvailable(true);
    sim.SetSilent(true);
    ASSERT_EQ(RunLogged({"write", file, "--timeout", "1"}), EXIT_NO_ANSWER);
    std::vector<SessionLogEntry> entries;
    // Missing, not empty: after three failed commands the log does not exist yet.
    EXPECT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Missing) << "no line at all";

    // With the unit there, the file goes in with what was done.
    sim.SetSilent(false);
    ASSERT_EQ(RunLogged({"write", file, "--new-identity"}), EXIT_OK) << err.str();
    // The loads of the three failed commands are not added afterwards; these four events belong to
    // the last run.
    EXPECT_EQ(Events(Entries()), (std::vector<std::string>{"file-loaded", "identified", "read", "written"}));
}

}  // namespace
