// vornel-cli record against the in-process simulated unit, tick by tick.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CliFixture.h"
#include "files/CalFile.h"
#include "files/CalibrationJobs.h"
#include "files/SessionLog.h"
#include "session/HistoryFeed.h"
#include "session/Workstation.h"

namespace {

class CliRecordTest : public CliSessionTest {
protected:
    // The file `vornel-cli read` saved when the unit came in.
    std::string AsFoundFile(const CalParams& found) {
        const std::string file = dir.File("found.cal");
        EXPECT_EQ(SaveCalFile(file, found, nullptr), CalFileResult::Ok);
        return file;
    }
};

CalParams Serviced() {
    CalParams p = SampleRecord();
    p.point_current[1] = 1600;  // 12.50 mA
    p.time_2 = 300;
    p.cal_day = 5;
    p.cal_month = 3;
    p.cal_year = 2007;
    return p;
}

TEST_F(CliRecordTest, TextRecordOfTheAsFoundFileAndTheUnitNow) {
    sim.LoadParams(Serviced());
    const std::string found = AsFoundFile(SampleRecord());
    const std::string record = dir.File("record.txt");

    ASSERT_EQ(Run({"record", "--as-found", found, "-o", record}), EXIT_OK) << err.str();
    EXPECT_EQ(CountFrames("S20CF"), 14);  // the whole memory read once
    EXPECT_NE(out.str().find("progress 100\nrecord: written " + record + "\n"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");

    const std::string text = Slurp(record);
    for (const std::string& expected : std::vector<std::string>{
             "Unit           : type G100, serial no SN17, firmware Vornel 1.0.7\n", "Port           : COM1\n",
             "As found       : from " + found + "\n", "As left        : read from the unit's memory, ",
             "Read-back      : not needed: the as-left set is what the unit's memory returned\n",
             "Tool version   : vornel-cli ", "Changed fields : 2\n"}) {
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
    SessionLog log(folder);
    HistoryFeed feed(folder);
    sessionLog = &log;
    history = &feed;
    const std::string found = AsFoundFile(SampleRecord());
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Run({"record", "--as-found", found, "-o", dir.File("r.txt")}), EXIT_OK) << err.str();

    std::vector<SessionLogEntry> entries;
    ASSERT_EQ(ReadSessionLog(folder, entries, nullptr, nullptr), SessionLogRead::Ok);
    std::vector<const SessionLogEntry*> issued;
    for (const SessionLogEntry& e : entries)
        if (e.event == "record-issued") issued.push_back(&e);
    ASSERT_EQ(issued.size(), 2u);
    const std::string station = feed.StationHere(ThisWorkstation().station);
    std::string name;
    for (char c : station) name += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' ? c : '-';
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SessionLogEntry& e = *issued[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.unit.serial, "SN17");
        EXPECT_EQ(e.line.MemberText("certificate"), "VC-" + name + "-2007-000" + std::to_string(i + 1));
        EXPECT_EQ(e.line.Member("revision")->text, "1");
        EXPECT_EQ(e.line.MemberText("next_due"), "") << "no check left the unit passing";
    }
    std::vector<StoredEvent> events;
    ASSERT_TRUE(feed.UnitEvents("SN17", events));
    const std::vector<CalibrationJob> jobs = FormJobs(events);
    ASSERT_EQ(jobs.size(), 2u);
    for (const CalibrationJob& job : jobs) EXPECT_EQ(job.state, JobState::Closed) << job.id;
    EXPECT_EQ(issued[1]->line.MemberText("job"), jobs[1].id);
    sessionLog = nullptr;
    history = nullptr;
}

TEST_F(CliRecordTest, HtmlToStandardOutputSaysItsResultsOnStandardError) {
    sim.LoadParams(SampleRecord());
    ASSERT_EQ(Run({"record", "--as-found", AsFoundFile(SampleRecord()), "--html"}), EXIT_OK) << err.str();
    const std::string html = out.str();
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u) << html;
    EXPECT_NE(html.find("Changed fields</th><td>0</td>"), std::string::npos);
    EXPECT_EQ(html.find("* changed"), std::string::npos);
    EXPECT_EQ(html.find("progress"), std::string::npos);
    EXPECT_NE(err.str().find("record: written to standard output\n"), std::string::npos) << err.str();
}

TEST_F(CliRecordTest, AnotherUnitsFileIsNoted) {
    struct Case {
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
        SetText(other.*c.field, c.text);
        sim.LoadParams(other);
        const std::string record = dir.File("record.txt");
        ASSERT_EQ(Run({"record", "--as-found", AsFoundFile(SampleRecord()), "-o", record}), EXIT_OK);
        EXPECT_NE(err.str().find(std::string("note: ") + c.note), std::string::npos) << err.str();
        EXPECT_NE(Slurp(record).find(std::string("- ") + c.note), std::string::npos);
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
        text.replace(at, text.find_first_of("\r\n", at) - at, "OUTPUT_ERROR_VALUE=255");
        std::ofstream(repaired, std::ios::binary) << text;
    }
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string message;
    };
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
    EXPECT_EQ(opener.OpenCount(), 0);
}

TEST_F(CliRecordTest, ASilentUnitTimesOutAndWritesNothing) {
    sim.SetSilent(true);
    const std::string record = dir.File("record.txt");
    EXPECT_EQ(Run({"record", "--as-found", AsFoundFile(SampleRecord()), "-o", record, "--timeout", "0.5"}),
              EXIT_NO_ANSWER);
    EXPECT_FALSE(std::ifstream(record).good());
}

TEST(CliRecordArgs, OptionsBelongToRecord) {
    struct Case {
        std::vector<std::string> args;
        ParseOutcome outcome;
    };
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
    EXPECT_EQ(o.outputFile, "-");
    EXPECT_FALSE(o.html);
}

}  // namespace
