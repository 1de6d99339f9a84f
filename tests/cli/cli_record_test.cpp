// vornel-cli record against the in-process simulated unit, tick by tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CliFixture.h"
#include "files/CalFile.h"
#include "files/CalibrationJobs.h"
#include "files/SessionLog.h"
#include "cli/LogCommand.h"
#include "cli/RecordJobCommand.h"
#include "session/HistoryFeed.h"
#include "session/Workstation.h"

namespace {

// Adds only the as-found file to the session fixture. No set is loaded into the simulated unit
// here, so a test that reads the unit's values loads them itself, often a different set from the
// one in the file.
class CliRecordTest : public CliSessionTest {
protected:
    // The file `vornel-cli read` saved when the unit came in.
    std::string AsFoundFile(const CalParams& found) {
        // The name is fixed, so a second call in the same test replaces the first file.
        const std::string file = dir.File("found.cal");
        EXPECT_EQ(SaveCalFile(file, found, nullptr), CalFileResult::Ok);
        return file;
    }
};

// The unit as it is after service: the sample set with one current, one time and the calibration
// date altered. The first two count as changed fields; the date does not, because the as-found
// file holds none to compare with.
CalParams Serviced() {
    CalParams p = SampleRecord();
    // Index 1 is the record's "Point 2", and 1600 / 128 = 12.50, so the field counts in steps of
    // 1/128 mA.
    p.point_current[1] = 1600;  // 12.50 mA
    // Counts hundredths of a second: 300 is printed as 3.00 s, in the row the record labels "Time
    // 1".
    p.time_2 = 300;
    p.cal_day = 5;
    p.cal_month = 3;
    p.cal_year = 2007;
    return p;
}

TEST_F(CliRecordTest, TextRecordOfTheAsFoundFileAndTheUnitNow) {
    // The unit gets the serviced set and the file the plain sample, so the as-found column comes
    // from the file and the as-left column from the unit.
    sim.LoadParams(Serviced());
    const std::string found = AsFoundFile(SampleRecord());
    const std::string record = dir.File("record.txt");

    ASSERT_EQ(Run({"record", "--as-found", found, "-o", record}), EXIT_OK) << err.str();
    EXPECT_EQ(CountFrames("S20CF"), 14);  // the whole memory read once
    EXPECT_NE(out.str().find("progress 100\nrecord: written " + record + "\n"), std::string::npos) << out.str();
    // With -o naming a file, progress and the result line go to standard output and standard error
    // stays empty. The HTML test below covers the opposite arrangement.
    EXPECT_EQ(err.str(), "");

    const std::string text = Slurp(record);
    // An entry ending in a line break pins its whole line. The as-left and tool version entries
    // stop early because the rest, a time or a version, varies between runs.
    for (const std::string& expected : std::vector<std::string>{
             "Unit           : type G100, serial no SN17, firmware Vornel 1.0.7\n", "Port           : COM1\n",
             "As found       : from " + found + "\n", "As left        : read from the unit's memory, ",
             "Read-back      : not needed: the as-left set is what the unit's memory returned\n",
             "Tool version   : vornel-cli ", "Changed fields : 2\n",
             // No session log: no history, so no number.
             "Certificate    : none: no calibration history on this station, so no number\n",
             "Job            : none: no calibration history on this station\n",
             "Reference standards\n-------------------\nnone named by the record's measured checks\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_NE(text.find("Point 2 current      mA    12.00            12.50          * changed\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Time 1               s     0.50             3.00           * changed\n"), std::string::npos)
        << text;
    // The file holds no date: not marked as a change.
    EXPECT_NE(text.find("Data of last cal           not in the file  05/03/2007\n"), std::string::npos) << text;
}

// Each record issued closes the unit's open job with the station's next
// certificate number of the year, logged as "record-issued".
TEST_F(CliRecordTest, EachRecordClosesTheUnitsJobUnderTheNextCertificateNumber) {
    sim.LoadParams(Serviced());
    const std::string folder = dir.File("state/vornel");
    // The log and the feed share one folder: what the command writes through the log is what the
    // feed later reads back as history.
    SessionLog log(folder);
    HistoryFeed feed(folder);
    // The fixture keeps plain pointers to these two locals, so both are set to null before the
    // test returns; otherwise they would dangle once log and feed are destroyed.
    sessionLog = &log;
    history = &feed;
    const std::string found = AsFoundFile(SampleRecord());
    // Both passes write the same r.txt, as only the log entries matter here. The first record
    // closes its job, so the second run belongs to a new job and takes a new number.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Run({"record", "--as-found", found, "-o", dir.File("r.txt")}), EXIT_OK) << err.str();

    std::vector<SessionLogEntry> entries;
    ASSERT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
    // Holds pointers into entries, which must therefore not grow or be reassigned while issued is
    // in use.
    std::vector<const SessionLogEntry*> issued;
    for (const SessionLogEntry& e : entries)
        if (e.event == "record-issued") issued.push_back(&e);
    ASSERT_EQ(issued.size(), 2u);
    const std::string station = feed.StationHere(ThisWorkstation().station);
    std::string name;
    // Builds the station part of the number: a character that is neither a letter, a digit nor a
    // hyphen becomes a hyphen, so "BENCH 3" would give "BENCH-3". The cast is needed because
    // isalnum is undefined for negative char values.
    for (char c : station) name += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' ? c : '-';
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SessionLogEntry& e = *issued[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.unit.serial, "SN17");
        // The counter has four digits: the first pass expects 0001 and the second 0002. The fixed
        // "000" prefix holds only while the number has one digit.
        EXPECT_EQ(e.line.MemberText("certificate"), "VC-" + name + "-2007-000" + std::to_string(i + 1));
        // Both are revision 1, because the second record is a new certificate and not a revision
        // of the first.
        EXPECT_EQ(e.line.Member("revision")->text, "1");
        EXPECT_EQ(e.line.MemberText("next_due"), "") << "no check left the unit passing";
    }
    std::vector<StoredEvent> events;
    ASSERT_TRUE(feed.UnitEvents("SN17", events));
    // Jobs are worked out from the unit's events, in the order they were begun, so jobs[1] is the
    // one that the second issued entry must name.
    const std::vector<CalibrationJob> jobs = FormJobs(events);
    ASSERT_EQ(jobs.size(), 2u);
    for (const CalibrationJob& job : jobs) EXPECT_EQ(job.state, JobState::Closed) << job.id;
    EXPECT_EQ(issued[1]->line.MemberText("job"), jobs[1].id);
    sessionLog = nullptr;
    history = nullptr;
}

// The record names the job's last event before it with its digest, as the
// next line of the log does; record --job makes it again, byte for byte.
TEST_F(CliRecordTest, AClosedJobsRecordIsIssuedAgainByteForByteWithoutTheUnit) {
    sim.LoadParams(Serviced());
    const std::string folder = dir.File("state/vornel");
    SessionLog log(folder);
    HistoryFeed feed(folder);
    sessionLog = &log;
    history = &feed;
    const std::string found = AsFoundFile(SampleRecord());
    // The order matters further down: r1.txt belongs to jobs[0] and r2.html to jobs[1].
    const std::string first[] = {dir.File("r1.txt"), dir.File("r2.html")};
    ASSERT_EQ(Run({"record", "--as-found", found, "-o", first[0]}), EXIT_OK) << err.str();
    ASSERT_EQ(Run({"record", "--as-found", found, "--html", "-o", first[1]}), EXIT_OK) << err.str();
    // Detached before the records are made again, so the reissue has only the folder to work from.
    sessionLog = nullptr;
    history = nullptr;

    std::vector<StoredEvent> events;
    ASSERT_TRUE(feed.UnitEvents("SN17", events));
    const std::vector<CalibrationJob> jobs = FormJobs(events);
    ASSERT_EQ(jobs.size(), 2u);
    // Parses the arguments and calls RunRecordOfJob directly, bypassing the fixture's Run. Both
    // streams are emptied first, so each check on them sees the output of the latest call alone.
    const auto again = [&](const std::vector<std::string>& args) {
        CliOptions o;
        std::string error;
        EXPECT_EQ(ParseCliArgs(args, &o, &error), ParseOutcome::Run) << error;
        out.str("");
        err.str("");
        return RunRecordOfJob(o, folder, CliConsole{out, err, false}, nullptr);
    };
    // Taken after the two original runs, which did talk to the unit; the count must be unchanged
    // after both reissues.
    const int frames = CountFrames("");
    const std::string copies[] = {dir.File("again1.txt"), dir.File("again2.html")};
    ASSERT_EQ(again({"record", "--job", jobs[0].id, "-o", copies[0]}), EXIT_OK) << err.str();
    EXPECT_NE(out.str().find(" of job " + jobs[0].id + " issued again, written " + copies[0]), std::string::npos)
        << out.str();
    // Asks for HTML again because the copy is compared with r2.html; the format comes from the
    // options of this call.
    ASSERT_EQ(again({"record", "--job", jobs[1].id, "--html", "-o", copies[1]}), EXIT_OK) << err.str();
    EXPECT_EQ(Slurp(copies[0]), Slurp(first[0]));
    EXPECT_EQ(Slurp(copies[1]), Slurp(first[1]));
    EXPECT_EQ(CountFrames(""), frames) << "the unit is not asked";

    // The digest printed is the one the chain names after the job's last event.
    std::vector<SessionLogEntry> entries;
    ASSERT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
    const std::string text = Slurp(first[0]);
    const std::size_t at = text.find("Last event     : event ");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    // stoll stops at the first character that is not a digit, so "12, SHA-256 ..." yields 12.
    const std::int64_t seq = std::stoll(line.substr(std::string("Last event     : event ").size()));
    bool matched = false;
    // Stops one entry short of the end because an entry's digest is stored in the one after it, as
    // prev_sha256. Three values must agree: the digest printed in the record, the one in the next
    // entry, and the one computed afresh from the entry's text.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i].seq != seq) continue;
        const std::string digest = entries[i + 1].line.MemberText("prev_sha256");
        EXPECT_EQ(line, "Last event     : event " + std::to_string(seq) + ", SHA-256 " + digest);
        EXPECT_EQ(digest, SessionLogDigest(entries[i].text));
        matched = true;
    }
    // Without this flag the loop would pass silently if no entry had the printed number.
    EXPECT_TRUE(matched) << text;
    // vornel-cli log says the record is kept rather than print what it was made from.
    for (const SessionLogEntry& e : entries) {
        if (e.event != "record-issued") continue;
        const std::string shown = FormatLogEntry(e);
        EXPECT_NE(shown.find("  record=kept (vornel-cli record --job)"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("image="), std::string::npos) << shown;
    }
    // It is the job's last event but the record's own (the file saved, the issue).
    const std::vector<std::int64_t>& own = jobs[0].events;
    ASSERT_NE(std::find(own.begin(), own.end(), seq), own.end());
    for (const SessionLogEntry& e : entries) {
        // Looks only at later entries of the same job. The saving of the file and the issue itself
        // may follow the event named in the record; anything else would mean that the record named
        // too early an event.
        if (e.seq > seq && std::find(own.begin(), own.end(), e.seq) != own.end()) {
            EXPECT_TRUE(e.event == "file-saved" || e.event == "record-issued") << e.event;
        }
    }
    EXPECT_NE(text.find("Certificate    : " + jobs[0].records[0].certificate + ", revision 1\n"), std::string::npos)
        << text;

    // A job that does not exist, or whose record was never issued, is refused and nothing is written.
    sim.LoadParams(Serviced());
    // The log is attached again so that this read is logged and starts a job that has no record
    // yet. It is detached straight afterwards, as the calls below use the folder.
    sessionLog = &log;
    history = &feed;
    ASSERT_EQ(Run({"read", dir.File("open.cal")}), EXIT_OK) << err.str();
    sessionLog = nullptr;
    history = nullptr;
    std::optional<CalibrationJob> open;
    ASSERT_TRUE(feed.OpenJob("", {"G100", "", "SN17"}, open));
    ASSERT_TRUE(open);
    // The first id matches no job, and the second is a real job without an issued record. Both are
    // usage errors, and the output file must not even be created.
    for (const std::string& id : {std::string("NOWHERE:1"), open->id}) {
        EXPECT_EQ(again({"record", "--job", id, "-o", dir.File("none.txt")}), EXIT_USAGE) << id;
        EXPECT_NE(err.str().find("nothing was written"), std::string::npos) << err.str();
        EXPECT_FALSE(std::ifstream(dir.File("none.txt")).good());
    }
}

TEST_F(CliRecordTest, HtmlToStandardOutputSaysItsResultsOnStandardError) {
    sim.LoadParams(SampleRecord());
    ASSERT_EQ(Run({"record", "--as-found", AsFoundFile(SampleRecord()), "--html"}), EXIT_OK) << err.str();
    const std::string html = out.str();
    // rfind with position 0 tests only the start of the string, so nothing may come before the
    // document type. Any progress or result line on standard output would spoil the HTML, which is
    // why those are looked for on standard error or required to be absent.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u) << html;
    EXPECT_NE(html.find("Changed fields</th><td>0</td>"), std::string::npos);
    EXPECT_EQ(html.find("* changed"), std::string::npos);
    EXPECT_EQ(html.find("progress"), std::string::npos);
    EXPECT_NE(err.str().find("record: written to standard output\n"), std::string::npos) << err.str();
}

TEST_F(CliRecordTest, AnotherUnitsFileIsNoted) {
    struct Case {
        // A pointer to a char array member lets one table cover both fields. It compiles only
        // while serial_no and type have the same array size.
        char (CalParams::*field)[SERIAL_NO_LEN + 1];
        const char* text;
        const char* note;
    } const cases[] = {
        {&CalParams::serial_no, "SN99", "The unit's serial no (SN99) is not the as-found file's (SN17)"},
        {&CalParams::type, "G200", "The unit's type (G200) is not the as-found file's (G100)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        CalParams other = SampleRecord();
        // The member access c.field binds tighter than .*, so this selects from other the field
        // that the case names.
        SetText(other.*c.field, c.text);
        sim.LoadParams(other);
        const std::string record = dir.File("record.txt");
        // Unlike a check of another unit, an as-found file of another unit does not stop the
        // command: the record is written with a note in it, and the note is repeated on standard
        // error.
        ASSERT_EQ(Run({"record", "--as-found", AsFoundFile(SampleRecord()), "-o", record}), EXIT_OK);
        EXPECT_NE(err.str().find(std::string("note: ") + c.note), std::string::npos) << err.str();
        EXPECT_NE(Slurp(record).find(std::string("- ") + c.note), std::string::npos);
        // Searches again from just past the first hit to show that only the altered field gives a
        // note.
        const std::size_t first = err.str().find("is not the as-found file's");
        EXPECT_EQ(err.str().find("is not the as-found file's", first + 1), std::string::npos) << "one note";
    }
}

TEST_F(CliRecordTest, FileFaultsEndTheCommandBeforeTheUnitIsAsked) {
    sim.LoadParams(SampleRecord());
    const std::string found = AsFoundFile(SampleRecord());
    const std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    const std::string repaired = dir.File("repaired.cal");
    ASSERT_EQ(SaveCalFile(repaired, SampleRecord(), nullptr), CalFileResult::Ok);
    {
        std::string text = Slurp(repaired);
        const std::size_t at = text.find("OUTPUT_ERROR_VALUE=");
        ASSERT_NE(at, std::string::npos);
        // Replaces from the key up to, but not including, the line ending, so the rest of the file
        // stays as saved. The file still parses, but its value is one the load check would reset,
        // which has its own exit code, EXIT_FILE_REFUSED.
        text.replace(at, text.find_first_of("\r\n", at) - at, "OUTPUT_ERROR_VALUE=255");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is used.
        std::ofstream(repaired, std::ios::binary) << text;
    }
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string message;
    };
    // Faults of the output path are tried along with those of the as-found file: a missing parent
    // folder and a folder in place of a file must both be found before the port is opened.
    const Case cases[] = {
        {{"record", "--as-found", dir.File("missing.cal")}, EXIT_FILE, "cannot read"},
        {{"record", "--as-found", folder}, EXIT_FILE, "cannot read"},
        {{"record", "--as-found", repaired}, EXIT_FILE_REFUSED, "refused, the load check would reset"},
        {{"record", "--as-found", found, "-o", dir.File("no/such/folder.txt")}, EXIT_FILE, "cannot write"},
        {{"record", "--as-found", found, "-o", folder}, EXIT_FILE, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(Run(c.args), c.exit);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // Counts over all five runs, so not one of them may have opened the port.
    EXPECT_EQ(opener.OpenCount(), 0);
}

TEST_F(CliRecordTest, ASilentUnitTimesOutAndWritesNothing) {
    sim.SetSilent(true);
    const std::string record = dir.File("record.txt");
    // The short timeout keeps the test quick. The record path is given so that the check below can
    // show that no file, not even an empty one, is left behind.
    EXPECT_EQ(Run({"record", "--as-found", AsFoundFile(SampleRecord()), "-o", record, "--timeout", "0.5"}),
              EXIT_NO_ANSWER);
    EXPECT_FALSE(std::ifstream(record).good());
}

TEST(CliRecordArgs, OptionsBelongToRecord) {
    struct Case {
        std::vector<std::string> args;
        ParseOutcome outcome;
    };
    // The cases fix which options go together. A normal record needs both --as-found and a port;
    // --job needs neither and refuses --as-found and --check. A lone hyphen is a valid value for
    // -o, while --html is a switch and takes none.
    const Case cases[] = {
        {{"record", "--as-found", "f.cal", "--port", "COM1"}, ParseOutcome::Run},
        {{"record", "--as-found=f.cal", "--html", "-o", "-", "--port", "COM1"}, ParseOutcome::Run},
        {{"record", "--as-found", "f.cal", "--output", "r.html", "--port", "COM1"}, ParseOutcome::Run},
        {{"record", "--port", "COM1"}, ParseOutcome::Error},       // no as-found
        {{"record", "--as-found", "f.cal"}, ParseOutcome::Error},  // no port
        {{"record", "--as-found", "f.cal", "-o", "--port", "COM1"}, ParseOutcome::Error},
        {{"record", "--as-found", "f.cal", "x", "--port", "COM1"}, ParseOutcome::Error},
        {{"read", "f.cal", "--html", "--port", "COM1"}, ParseOutcome::Error},
        {{"read", "f.cal", "-o", "x", "--port", "COM1"}, ParseOutcome::Error},
        {{"record", "--as-found", "f.cal", "--html=1", "--port", "COM1"}, ParseOutcome::Error},
        {{"record", "--job", "BENCH-3:12", "--html", "-o", "r.html"}, ParseOutcome::Run},  // no unit, no port
        {{"record", "--job", "BENCH-3:12", "--as-found", "f.cal"}, ParseOutcome::Error},
        {{"record", "--job", "BENCH-3:12", "--check", "c.json"}, ParseOutcome::Error},
        {{"record", "--job"}, ParseOutcome::Error},
        {{"history", "--job", "BENCH-3:12"}, ParseOutcome::Error},
    };
    for (const Case& c : cases) {
        CliOptions o;
        std::string error;
        EXPECT_EQ(ParseCliArgs(c.args, &o, &error), c.outcome) << testing::PrintToString(c.args) << " " << error;
    }
    CliOptions o;
    std::string error;
    ASSERT_EQ(ParseCliArgs({"record", "--as-found", "f.cal", "--port", "COM1"}, &o, &error), ParseOutcome::Run);
    EXPECT_EQ(o.command, CliCommand::Record);
    EXPECT_EQ(o.asFoundFile, "f.cal");
    // The default is the same hyphen that "-o -" gives, so leaving out -o sends the record to
    // standard output.
    EXPECT_EQ(o.outputFile, "-");
    EXPECT_FALSE(o.html);
}

}  // namespace
