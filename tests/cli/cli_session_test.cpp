// vornel-cli's commands against the in-process simulated unit, tick by tick.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "CliFixture.h"
#include "cli/CliMain.h"
#include "files/CalFile.h"
#include "files/Report.h"
#include "link/WireTap.h"
#include "session/LinkTexts.h"
#include "model/unit/Angles.h"

namespace {

// The session's sequencer about to send page `page` (from 0) of a page run.
bool AtPage(const CliSession& s, SequencerState run, int page) {
    // True in the moment between two exchanges, when the page is chosen but its frame has not
    // begun. A fault injected then hits this page's reply. Counting from 0, page 5 is the one the
    // frames and messages call 07, since a record runs from page 02 to page 15.
    const UnitSession& session = s.Session();
    return session.Sequencer().State() == run && session.Sequencer().Page() == page &&
           !session.Shared().Exchange().AwaitingReply();
}

bool Exists(const std::string& path) {
    // The overload with an error code returns false on failure instead of throwing, so a missing
    // folder simply counts as absent.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Replaces the value of `key` in a calibration file written by SaveCalFile.
void EditKey(const std::string& path, const std::string& key, const std::string& value) {
    std::string text = Slurp(path);
    // Takes the first match, so a key that is also the tail of an earlier key would change the
    // wrong line.
    const size_t at = text.find(key + "=");
    // Ends this helper alone, not the calling test, which goes on with the unchanged file.
    ASSERT_NE(at, std::string::npos);
    // Stops before the line end, so the file keeps its own. Without a line end the position is
    // npos, and the replacement runs to the end of the text.
    const size_t end = text.find_first_of("\r\n", at);
    text.replace(at, end - at, key + "=" + value);
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST_F(CliSessionTest, ReadSavesTheUnitsRecordWithItsDate) {
    CalParams unit = SampleRecord();
    // Differs from the fixture's today, so a read that put in the current date would fail the
    // comparison.
    unit.cal_day = 31;
    unit.cal_month = 12;
    unit.cal_year = 2007;
    sim.LoadParams(unit);
    const std::string file = dir.File("unit.cal");

    ASSERT_EQ(Run({"read", file}), EXIT_OK) << err.str();
    EXPECT_TRUE(SameParams(session->Session().Working(), unit));
    EXPECT_EQ(Slurp(file), CalFileText(unit));
    // Fourteen pages, with the percentage cut to a whole number after each: 1 of 14 is 7, 6 of 14
    // is 42, 7 of 14 is 50.
    EXPECT_EQ(out.str(),
              "progress 0\nprogress 7\nprogress 14\nprogress 21\nprogress 28\nprogress 35\nprogress 42\n"
              "progress 50\nprogress 57\nprogress 64\nprogress 71\nprogress 78\nprogress 85\nprogress 92\n"
              "progress 100\nread: saved " +
                  file + "\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(CountFrames("S20CF"), 14);
    // The session object still exists here, so the port was closed by the end of the command and
    // not by a destructor.
    EXPECT_FALSE(session->Link().IsOpen());  // the port is let go at the end
}

TEST_F(CliSessionTest, ReadOfABlankUnitIsSavedWithANote) {
    const std::string file = dir.File("blank.cal");
    ASSERT_EQ(Run({"read", file}), EXIT_OK);
    EXPECT_TRUE(Exists(file));
    // The read succeeds and the file is kept; the note warns that loading it would replace the
    // missing table points.
    EXPECT_NE(err.str().find("note: loading this file would reset: table points"), std::string::npos) << err.str();
}

TEST_F(CliSessionTest, ReadIntoAFolderThatDoesNotExistFailsBeforeTheUnitIsAsked) {
    EXPECT_EQ(Run({"read", dir.File("missing/unit.cal")}), EXIT_FILE);
    // The target file is tried before the port is opened, so the unit is not kept busy with a read
    // that could not be saved.
    EXPECT_EQ(opener.OpenCount(), 0);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos);
}

TEST_F(CliSessionTest, UnitNotReadyRefusesEveryTransferAndSendsNoPage) {
    const std::string file = dir.File("unit.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    const std::vector<std::vector<std::string>> commands = {{"read", dir.File("other.cal")},
                                                            {"write", file},
                                                            {"verify", file},
                                                            {"factory-reset", "--yes"},
                                                            {"zero", "--to", "225.0"}};
    // Two different states count as not ready, and each of the five commands must be refused in
    // both.
    for (int status : {113, 7}) {
        sim.SetStatus(static_cast<uint8_t>(status));
        for (const auto& args : commands) {
            // The frame log grows from run to run, so it is emptied for the counts below to
            // concern one command.
            sim.ClearFrameLog();
            EXPECT_EQ(Run(args), EXIT_NOT_READY) << args[0] << " " << status;
            EXPECT_NE(err.str().find("Vornel is not ready"), std::string::npos) << err.str();
            // Adds up page reads, page writes and reads of the zero offset. A sum of zero rules
            // out all three at once.
            EXPECT_EQ(CountFrames("S20CF") + CountFrames("S204F") + CountFrames("S20C10E"), 0) << args[0];
            // A time-out of one second takes 101 ticks, so a count below 100 shows that the unit's
            // answer, not silence, ended the command.
            EXPECT_LT(ticks, 100) << "refused at the first answer";
        }
    }
    EXPECT_FALSE(Exists(dir.File("other.cal")));
}

TEST_F(CliSessionTest, ServiceStatusCountsAsReadyAndTheRequestSurvivesTheOverrideWrite) {
    sim.LoadParams(SampleRecord());
    // Unlike 113 and 7 in the test before, this state lets the transfer go on, but an extra write
    // is sent first. The pending read must still be there afterwards.
    sim.SetStatus(150);
    ASSERT_EQ(Run({"read", dir.File("unit.cal")}), EXIT_OK) << err.str();
    EXPECT_GE(CountFrames("S20011D"), 1);  // the override write came first
    EXPECT_TRUE(SameParams(session->Session().Working(), SampleRecord()));
}

TEST_F(CliSessionTest, WriteSendsTheFileDatedToday) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    ASSERT_EQ(Run({"write", file, "--new-identity"}), EXIT_OK) << err.str();
    // The expected record is the file's with today's date, 5 March 2007, so any other change made
    // by the write would show.
    CalParams expected = SampleRecord();
    expected.cal_day = 5;
    expected.cal_month = 3;
    expected.cal_year = 2007;
    EXPECT_TRUE(SameParams(sim.Params(), expected));
    EXPECT_NE(out.str().find("progress 100\nwrite: " + file +
                             " written to the unit, dated 05/03/2007, read back and verified\n"),
              std::string::npos)
        << out.str();
    // One write frame for each of the fourteen pages, with no page repeated.
    EXPECT_EQ(CountFrames("S204F"), 14);
    EXPECT_EQ(CountFrames("S20CF"), 28);  // the unit read before the write, and read back after it
}

TEST_F(CliSessionTest, WritePrintsTheFieldsItChangesBeforeWriting) {
    CalParams onUnit = SampleRecord();
    // Four fields differ, each shown in its own way: tenths of a degree, hundredths of a second,
    // percent of full scale and quoted text. Here 10 counts print as 1.0 deg.
    onUnit.point_pos[1] = 10;
    onUnit.time_2 = 20;
    onUnit.switch_0_pos = static_cast<uint16_t>(SampleRecord().switch_0_pos + 25);
    SetText(onUnit.serial_no, "OLD");
    sim.LoadParams(onUnit);
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    ASSERT_EQ(Run({"write", file, "--new-identity"}), EXIT_OK) << err.str();
    const std::string text = out.str();
    // As the read-back names a field: the form's label, the key, the form's units.
    const size_t changes = text.find(
        "Point 2 position [point_pos[1]]: 1.0 -> 0.0 deg\n"
        "Time 1 [time_2]: 0.20 -> 0.50 s\n"
        "RE1 setpoint [switch_0_pos]: 25.7 -> 25.0 % FS\n"
        "Serial no [serial_no]: \"OLD\" -> \"SN17\"\n");
    // One search for the whole block also fixes the order of the lines and that nothing stands
    // between them.
    ASSERT_NE(changes, std::string::npos) << text;
    // Named before a page is written: the first write progress line comes after them.
    EXPECT_LT(changes, text.find("progress 0", text.find("progress 100")));

    // Writing the same file again changes nothing and says so.
    ASSERT_EQ(Run({"write", file}), EXIT_OK) << err.str();
    // The identity option is no longer needed, since the unit now carries the file's serial
    // number. The date also agrees, because both writes fall on the same fixed day.
    EXPECT_NE(out.str().find("write: no field changes"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find(" -> "), std::string::npos) << out.str();
}

// A file is often a template: one that names another unit renames it only when told to.
TEST_F(CliSessionTest, WriteOfAFileNamingAnotherUnitIsRefusedUnlessTheIdentityIsChosen) {
    CalParams onUnit = SampleRecord();
    SetText(onUnit.serial_no, "SN4711");
    // The template holds 50, so this field shows whether the rest of the file was written,
    // whatever happens to the identity.
    onUnit.time_2 = 20;
    CalParams templateRecord = SampleRecord();
    SetText(templateRecord.serial_no, "SN9999");
    SetText(templateRecord.type, "P200");
    const std::string file = dir.File("other.cal");
    ASSERT_EQ(SaveCalFile(file, templateRecord, nullptr), CalFileResult::Ok);
    struct Case {
        const char* option;  // none: refused
        int exit;
        const char* serialAfter;
        const char* typeAfter;
    } cases[] = {
        {nullptr, EXIT_USAGE, "SN4711", "G100"},
        {"--keep-identity", EXIT_OK, "SN4711", "G100"},
        {"--new-identity", EXIT_OK, "SN9999", "P200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "no option");
        // The record is loaded anew for each case, since a successful write changes it.
        sim.LoadParams(onUnit);
        sim.ClearFrameLog();
        std::vector<std::string> args = {"write", file};
        if (c.option) args.push_back(c.option);
        ASSERT_EQ(Run(args), c.exit) << err.str();
        const CalParams held = sim.Params();
        EXPECT_EQ(TextOf(held.serial_no), c.serialAfter);
        EXPECT_EQ(TextOf(held.type), c.typeAfter);
        if (c.option == nullptr) {
            // The unit has to be read to learn its identity, so reads are expected; what must be
            // absent is a write frame.
            EXPECT_EQ(CountFrames("S204F"), 0) << "nothing is written";
            EXPECT_TRUE(SameParams(held, onUnit));
            EXPECT_NE(err.str().find("vornel-cli: write: " + file +
                                     " names another unit (serial no SN9999, type P200) than the one connected "
                                     "(serial no SN4711, type G100); nothing was written. Add --keep-identity"),
                      std::string::npos)
                << err.str();
            EXPECT_EQ(out.str().find(" -> "), std::string::npos) << "no change list: " << out.str();
            // The checks below concern a completed write and do not apply to the refused case.
            continue;
        }
        EXPECT_EQ(held.time_2, 50) << "the rest of the file is written";
        EXPECT_NE(out.str().find("write: the file names serial no SN9999, type P200, the unit serial no SN4711, "
                                 "type G100; "),
                  std::string::npos)
            << out.str();
        // The change list names the identity only where the unit takes the file's.
        const bool renamed = std::string(c.option) == "--new-identity";
        // Compares two truth values: the serial number must be listed with --new-identity and must
        // be absent with --keep-identity.
        EXPECT_EQ(out.str().find("serial_no") != std::string::npos, renamed) << out.str();
        EXPECT_EQ(out.str().find("\"G100\" -> \"P200\"") != std::string::npos, renamed) << out.str();
    }
}

TEST_F(CliSessionTest, AUnitThatStoresAByteWrongFailsTheReadBackNamingTheField) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    struct Case {
        int byte;
        const char* line;
    } cases[] = {
        {193, "Time 0 [time_1]: written 0.10 s, read back 0.11 s\n"},                     // low byte of time_1 (10)
        {216, "Serial no [serial_no]: written \"SN17\", read back \"RN17\"\n"},           // 'S' ^ 1 = 'R'
        {236, "Data of last cal [cal_day]: written 05/03/2007, read back 04/03/2007\n"},  // the date is compared too
    };
    for (const Case& c : cases) {
        // The mask flips the lowest bit of the stored byte: 10 becomes 11, 'S' becomes 'R' and day
        // 5 becomes day 4. The day is today's, because the write dates the record.
        sim.SetMisstoredByte(c.byte, 0x01);
        EXPECT_EQ(Run({"write", file, "--new-identity"}), EXIT_DIFFERENT) << c.byte;
        EXPECT_NE(out.str().find(c.line), std::string::npos) << out.str();
        // One wrong byte must give one differing field.
        EXPECT_NE(out.str().find("write: the unit does not hold what was written: 1 field(s) differ"),
                  std::string::npos)
            << out.str();
        EXPECT_EQ(out.str().find("verified"), std::string::npos);
    }
    // Factory reset is read back the same way.
    sim.SetMisstoredByte(34, 0x01);  // output_error_value, high byte: 384 -> 128
    // The error current is 384, or 0x0180. Flipping the lowest bit of its high byte leaves 0x0080,
    // or 128. At 1/128 mA per count, these are the 3.00 and 1.00 mA in the message.
    EXPECT_EQ(Run({"factory-reset", "--yes"}), EXIT_DIFFERENT);
    EXPECT_NE(out.str().find("Iout ERR [output_error_value]: written 3.00 mA, read back 1.00 mA\n"), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("the unit holds the factory parameters"), std::string::npos) << out.str();
}

TEST_F(CliSessionTest, AReadBackValueTheFormCannotShowIsGivenAsItsCount) {
    CalParams record = SampleRecord();
    record.switch_1_pos = 1350;  // RE2 at 100 % FS, the span's end
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, record, nullptr), CalFileResult::Ok);
    sim.LoadParams(SampleRecord());
    // The low byte of switch_1_pos: 1350 is even, so flipping its lowest bit gives 1351. That lies
    // outside the span and has no percentage, so the message gives the plain count.
    sim.SetMisstoredByte(207, 0x01);  // one count past the end
    EXPECT_EQ(Run({"write", file}), EXIT_DIFFERENT) << err.str();
    EXPECT_NE(out.str().find("RE2 setpoint [switch_1_pos]: written 100.0 % FS, read back count 1351\n"),
              std::string::npos)
        << out.str();
}

TEST_F(CliSessionTest, AByteOutsideTheFieldsStoredWrongFailsTheReadBack) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    struct Case {
        int byte;
        const char* line;
    } cases[] = {
        {33, "page 02, byte 33: written FF, read back FE\n"},    // between the point count and the error current
        {250, "page 15, byte 250: written FF, read back FE\n"},  // after the date
    };
    for (const Case& c : cases) {
        // A page holds 16 bytes, so byte 33 lies in page 02 and byte 250 in page 15. These bytes
        // belong to no field, so comparing the fields alone would not notice FF turning into FE.
        sim.SetMisstoredByte(c.byte, 0x01);
        EXPECT_EQ(Run({"write", file, "--new-identity"}), EXIT_DIFFERENT) << c.byte;
        EXPECT_NE(out.str().find(c.line), std::string::npos) << out.str();
        // Counted as bytes, not as fields, so the message tells the two kinds of difference apart.
        EXPECT_NE(out.str().find("write: the unit does not hold what was written: 1 byte(s) outside the fields "
                                 "differ when read back\n"),
                  std::string::npos)
            << out.str();
        EXPECT_EQ(out.str().find("verified"), std::string::npos) << out.str();
    }
}

TEST_F(CliSessionTest, NoVerifySkipsTheReadBack) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    // The same faulty byte that fails a verified write. Without the read-back the command cannot
    // notice it and ends with success.
    sim.SetMisstoredByte(193, 0x01);
    ASSERT_EQ(Run({"write", file, "--no-verify", "--new-identity"}), EXIT_OK) << err.str();
    EXPECT_EQ(CountFrames("S20CF"), 14);  // only the read before the write
    EXPECT_NE(out.str().find("dated 05/03/2007 (not read back)\n"), std::string::npos) << out.str();
    // Emptied so that the next count covers the factory reset alone.
    sim.ClearFrameLog();
    ASSERT_EQ(Run({"factory-reset", "--yes", "--no-verify"}), EXIT_OK) << err.str();
    EXPECT_EQ(CountFrames("S20CF"), 14);  // only the read that names the unit before its serial number is erased
    EXPECT_NE(out.str().find("factory-reset: the factory parameters were written (not read back)"), std::string::npos)
        << out.str();
}

TEST_F(CliSessionTest, AFaultDuringTheReadBackRestartsItAsForRead) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    bool injected = false;
    ASSERT_EQ(Run({"write", file, "--new-identity"},
                  [&](CliSession& s) {
                      // Asks for the read-back run as well as the page, because the read before
                      // the write passes through the same sequencer state. The flag keeps it to
                      // one fault, so the repeated read-back can finish.
                      if (!injected && s.Run() == RunKind::ReadBack && AtPage(s, SequencerState::ReadPages, 5)) {
                          sim.InjectFault(SimFault::BadStatus);
                          injected = true;
                      }
                  }),
              EXIT_OK)
        << err.str();
    // Without this a condition that was not met would let the test pass with no fault at all.
    EXPECT_TRUE(injected);
    EXPECT_NE(err.str().find("the transfer starts again"), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("read back and verified"), std::string::npos) << out.str();
    EXPECT_EQ(CountFrames("S20CF20"), 3);  // before, read back, read back again
    EXPECT_EQ(CountFrames("S204F20"), 1);  // the write is not repeated
}

TEST_F(CliSessionTest, WriteRefusesAFileTheLoadCheckWouldRepairAndNamesTheGroups) {
    struct Case {
        const char* key;
        const char* value;
        const char* reason;
    };
    // One bad value for each group the load check knows here. In the first, 21 points are one more
    // than the 20 a table may have.
    const Case cases[] = {
        {"NO_OF_POINTS", "21", "table points"},
        {"POINT_02", "001000 01350 2561", "table values"},
        {"OUTPUT_ERROR_VALUE", "513", "error current"},
        {"TIME_1", "0", "damping"},
        {"SWITCH_1_TYPE", "3", "relays"},
    };
    for (const Case& c : cases) {
        const std::string file = dir.File("bad.cal");
        ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
        // The text is edited after saving, so each case starts from a good file with a single
        // wrong entry.
        EditKey(file, c.key, c.value);
        sim.ClearFrameLog();
        EXPECT_EQ(Run({"write", file}), EXIT_FILE_REFUSED) << c.key;
        EXPECT_NE(err.str().find(std::string("would reset: ") + c.reason), std::string::npos) << err.str();
        // The port stays closed because the file is judged first.
        EXPECT_EQ(opener.OpenCount(), 0) << "the unit is not even asked";
    }
    // Two groups at once are both named.
    const std::string file = dir.File("two.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    EditKey(file, "TIME_2", "2001");
    // Positions count tenths of a degree from 0 to 3599, so 3600 is one past the end.
    EditKey(file, "SWITCH_0_POS", "3600");
    EXPECT_EQ(Run({"write", file}), EXIT_FILE_REFUSED);
    // Both groups appear in one message, separated by a comma, so the check does not stop at the
    // first.
    EXPECT_NE(err.str().find("damping, relays"), std::string::npos) << err.str();
}

TEST_F(CliSessionTest, WriteOfAMissingFileIsAFileError) {
    // The file is read before the port is opened, so a wrong name ends the command without
    // touching the unit.
    EXPECT_EQ(Run({"write", dir.File("none.cal")}), EXIT_FILE);
    EXPECT_NE(err.str().find("cannot read"), std::string::npos);
    EXPECT_EQ(opener.OpenCount(), 0);
}

TEST_F(CliSessionTest, VerifyEqualIgnoresTheDate) {
    CalParams unit = SampleRecord();
    // The unit has a date that the file lacks. As the date says when a record was written and not
    // how the unit behaves, it must not count as a difference.
    unit.cal_day = 1;
    unit.cal_month = 2;
    unit.cal_year = 2003;
    sim.LoadParams(unit);
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    EXPECT_EQ(Run({"verify", file}), EXIT_OK) << out.str() << err.str();
    EXPECT_NE(out.str().find("verify: the unit equals " + file), std::string::npos);
}

TEST_F(CliSessionTest, VerifyPrintsEveryDifferenceWithFileAndUnitValue) {
    CalParams unit = SampleRecord();
    // Four fields are changed, matching the "4 field(s)" in the summary. The 10 counts here appear
    // as 1.0 deg on the unit's side.
    unit.point_pos[1] = 10;
    unit.time_2 = 60;
    unit.switch_0_pos = static_cast<uint16_t>(SampleRecord().switch_0_pos + 25);
    SetText(unit.serial_no, "SN18");
    sim.LoadParams(unit);
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    EXPECT_EQ(Run({"verify", file}), EXIT_DIFFERENT);
    const std::string text = out.str();
    // Searched as one block, so the lines must come in this order and directly after the progress.
    EXPECT_NE(text.find("progress 100\n"
                        "Point 2 position [point_pos[1]]: file 0.0, unit 1.0 deg\n"
                        "Time 1 [time_2]: file 0.50, unit 0.60 s\n"
                        "RE1 setpoint [switch_0_pos]: file 25.0, unit 25.7 % FS\n"
                        "Serial no [serial_no]: file \"SN17\", unit \"SN18\"\n"
                        "verify: 4 field(s) differ from " +
                        file + "\n"),
              std::string::npos)
        << text;
    // Differences are the result of verify, so they go to standard output and leave standard error
    // empty.
    EXPECT_EQ(err.str(), "");
}

TEST_F(CliSessionTest, VerifyRefusesAFileTheCheckWouldRepair) {
    sim.LoadParams(SampleRecord());
    const std::string file = dir.File("bad.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    EditKey(file, "OUTPUT_ERROR_VALUE", "255");
    // Refused by the same load check as write: a comparison with repaired values would not be one
    // with the file.
    EXPECT_EQ(Run({"verify", file}), EXIT_FILE_REFUSED);
}

TEST_F(CliSessionTest, FactoryResetWritesTheFactoryRecord) {
    sim.LoadParams(SampleRecord());
    ASSERT_EQ(Run({"factory-reset", "--yes"}), EXIT_OK) << err.str();
    // Built from the defaults function, so the test follows the factory values if they change.
    CalParams factory{};
    SetFactoryDefaults(factory);
    EXPECT_TRUE(SameParams(sim.Params(), factory));
    EXPECT_NE(out.str().find("factory-reset: the unit holds the factory parameters (read back and verified)"),
              std::string::npos);
    EXPECT_EQ(CountFrames("S20CF"), 28);  // the read that names the unit, and the read-back
}

TEST_F(CliSessionTest, ZeroShiftsThePresentPositionToTheTarget) {
    struct Case {
        std::vector<std::string> args;
        uint16_t live;     // tool position before
        uint16_t offset;   // unit's zero offset before
        uint16_t written;  // zero offset after
    };
    // The written offset is the old one plus target minus position, round a circle of 3600. First
    // case: 2250 - 1000 = 1250. Third: 10.09 is cut to 100 counts, and 100 - 3500 = -3400 wraps to
    // 200.
    const Case cases[] = {
        {{"zero", "--to", "225.0"}, 1000, 0, 1250},
        {{"zero", "--to", "225"}, 2300, 100, 50},   // a shift of 3550 added to 100
        {{"zero", "--to", "10.09"}, 3500, 0, 200},  // digits past the first decimal are cut
        {{"zero", "--to", "359.9"}, 0, 0, 3599},
    };
    for (const Case& c : cases) {
        sim.SetZeroOffset(c.offset);
        sim.SetToolPosition(c.live);
        ASSERT_EQ(Run(c.args), EXIT_OK) << c.args[2] << err.str();
        EXPECT_EQ(sim.ZeroOffset(), c.written) << c.args[2];
        // A fixed angle needs no table: the one read names the unit for the session log.
        EXPECT_EQ(CountFrames("S20CF"), 14) << c.args[2];
        // Emptied after each case, so the count of fourteen reads holds for one command.
        sim.ClearFrameLog();
    }
}

TEST_F(CliSessionTest, ZeroToZeroFsReadsTheUnitsTableThenUsesAFreshPosition) {
    CalParams unit = SampleRecord();
    // Differs from the 2250 of the sample record, so the target can only have come from the table
    // read in this run.
    unit.point_pos[0] = 2000;
    sim.LoadParams(unit);
    sim.SetToolPosition(500);
    ASSERT_EQ(Run({"zero", "--to", "0fs"},
                  [&](CliSession& s) {
                      // The pointer moves while the table is read: the shift must use where it is now.
                      if (s.Phase() == CliPhase::WaitFreshPoll && sim.ZeroOffset() == 0) sim.SetToolPosition(700);
                  }),
              EXIT_OK)
        << err.str();
    EXPECT_EQ(CountFrames("S20CF"), 14);
    // The shift runs from 700, where the pointer went during the read, to 2000. Had the earlier
    // position 500 been used, offset and message would both differ.
    EXPECT_EQ(sim.ZeroOffset(), AngleDiff(700, 2000));
    EXPECT_NE(out.str().find("zero: the position 70.0 deg now reads 200.0 deg"), std::string::npos) << out.str();
}

TEST_F(CliSessionTest, ZeroToZeroFsOfAFileUsesTheFilesTable) {
    CalParams fromFile = SampleRecord();
    fromFile.point_pos[0] = 3000;
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, fromFile, nullptr), CalFileResult::Ok);
    sim.LoadParams(SampleRecord());  // point_pos[0] 2250 in the unit: not used
    sim.SetToolPosition(1000);
    ASSERT_EQ(Run({"zero", "--to", "0fs", "--file", file}), EXIT_OK) << err.str();
    EXPECT_EQ(CountFrames("S20CF"), 14);  // the read that names the unit; its table is not used
    // From 1000 to the file's 3000 is 2000. The unit's own 2250 would have given 1250.
    EXPECT_EQ(sim.ZeroOffset(), 2000);
}

TEST_F(CliSessionTest, ZeroRefusals) {
    // No target in sight while online.
    sim.SetNoTarget(true);
    // The unit is online and answers, so the refusal comes from the pointer and not from the line.
    EXPECT_EQ(Run({"zero", "--to", "225.0"}), EXIT_ZERO_REFUSED);
    EXPECT_NE(err.str().find("Invalid pointer position! Possibly the target is missing"), std::string::npos)
        << err.str();
    // Cleared so that the next refusal can only come from the table, as no record was loaded into
    // the unit.
    sim.SetNoTarget(false);
    // A blank unit has no 0 % FS position.
    EXPECT_EQ(Run({"zero", "--to", "0fs"}), EXIT_ZERO_REFUSED);
    EXPECT_NE(err.str().find("no 0% FS position"), std::string::npos) << err.str();
    // Neither refusal may send the write of the zero offset.
    EXPECT_EQ(CountFrames("S20410E"), 0);
    EXPECT_EQ(sim.ZeroOffset(), 0);
}

TEST_F(CliSessionTest, AFailedZeroWriteIsRepeatedWithTheSameOffsetNotShiftedTwice) {
    sim.SetToolPosition(1000);
    bool injected = false;
    ASSERT_EQ(Run({"zero", "--to", "225.0"},
                  [&](CliSession& s) {
                      // Waits until the write is due but not yet sent, so the lost reply is the
                      // one to the write and not to the offset read before it.
                      if (!injected && s.Session().Sequencer().State() == SequencerState::WriteZero &&
                          !s.Session().Shared().Exchange().AwaitingReply()) {
                          sim.InjectFault(SimFault::NoReply);
                          injected = true;
                      }
                  }),
              EXIT_OK)
        << err.str();
    // The write goes out twice, but the offset was read once. The sum 0 + 1250 was therefore
    // worked out once, and the repeat carries the same value instead of adding a second shift.
    EXPECT_EQ(CountFrames("S20410E"), 2);
    EXPECT_EQ(CountFrames("S20C10E"), 1);
    EXPECT_EQ(sim.ZeroOffset(), 1250);
    EXPECT_NE(err.str().find("Offline"), std::string::npos);
}

TEST_F(CliSessionTest, ABadReplyInTheMiddleOfAReadStartsItAgainAndItCompletes) {
    sim.LoadParams(SampleRecord());
    bool injected = false;
    ASSERT_EQ(Run({"read", dir.File("unit.cal")},
                  [&](CliSession& s) {
                      // Page index 7 is well inside the run, so pages already received are at
                      // stake.
                      if (!injected && AtPage(s, SequencerState::ReadPages, 7)) {
                          sim.InjectFault(SimFault::BadStatus);
                          injected = true;
                      }
                  }),
              EXIT_OK);
    // Asking the first page a second time shows that the read starts over instead of going on from
    // the page that failed.
    EXPECT_EQ(CountFrames("S20CF20"), 2);  // page 2 asked twice
    EXPECT_TRUE(SameParams(session->Session().Working(), SampleRecord()));
    EXPECT_NE(err.str().find("the transfer starts again"), std::string::npos);
}

TEST_F(CliSessionTest, ASilentUnitEndsWithTheTimeOut) {
    sim.SetSilent(true);
    // A tick is 10 ms, so one second is 100 ticks and the command gives up on the next one.
    EXPECT_EQ(Run({"status", "--timeout", "1"}), EXIT_NO_ANSWER);
    EXPECT_EQ(ticks, 101);  // more than 100 ticks without a good reply
    EXPECT_NE(err.str().find("the unit is not answering (no good reply for 1 s)"), std::string::npos) << err.str();

    // Longer than the link's own 500-step time-out: it goes offline and polls again meanwhile.
    EXPECT_EQ(Run({"read", dir.File("unit.cal"), "--timeout", "7.5"}), EXIT_NO_ANSWER);
    EXPECT_EQ(ticks, 751);
    // The file is written after a complete read, so giving up leaves no partial one behind.
    EXPECT_FALSE(Exists(dir.File("unit.cal")));
}

TEST_F(CliSessionTest, AUnitFallingSilentDuringAWriteTimesOutAndSaysTheWriteIsIncomplete) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    EXPECT_EQ(Run({"write", file, "--timeout", "2", "--new-identity"},
                  [&](CliSession& s) {
                      // The read before the write shows progress too, so the kind of run is asked
                      // as well. With fourteen pages, 30 percent is passed after the fifth, at 35.
                      if (s.Run() == RunKind::Write && s.Shown().progress >= 30) sim.SetSilent(true);
                  }),
              EXIT_NO_ANSWER);
    // Some pages are already in the unit, which the message has to say besides reporting the
    // silence.
    EXPECT_NE(err.str().find("the write did not complete"), std::string::npos) << err.str();
}

TEST_F(CliSessionTest, APulledLineDuringAWriteEndsAtOnceWithLineLost) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    // -1 marks that the line is still up; afterwards it holds the tick of the hang-up, so the line
    // is cut once.
    long pulledAt = -1;
    EXPECT_EQ(Run({"write", file, "--new-identity"},
                  [&](CliSession& s) {
                      if (pulledAt < 0 && s.Run() == RunKind::Write && s.Shown().progress >= 30) {
                          sim.HangUp();
                          pulledAt = ticks;
                      }
                  }),
              EXIT_LINE_LOST);
    // A lost line is known at once and must not wait for the time-out that a silent unit needs.
    EXPECT_LE(ticks - pulledAt, 2);
    EXPECT_EQ(opener.OpenCount(), 1) << "no reconnect";
    EXPECT_NE(err.str().find("the line to the unit was lost"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("the write did not complete"), std::string::npos);
}

TEST_F(CliSessionTest, APortThatCannotBeOpenedIsReported) {
    opener.SetAvailable(false);
    // The port fails at the start, so its own exit status is given instead of the one for a unit
    // that does not answer.
    EXPECT_EQ(Run({"status"}), EXIT_PORT);
    EXPECT_NE(err.str().find("cannot open the port"), std::string::npos) << err.str();
}

TEST_F(CliSessionTest, StatusPrintsTheLiveValuesWithTheGaugeFromTheUnitsTable) {
    sim.LoadParams(SampleRecord());
    sim.SetToolPosition(1000);
    ASSERT_EQ(Run({"status"}), EXIT_OK) << err.str();
    EXPECT_EQ(CountFrames("S2083F0"), 1);
    EXPECT_EQ(CountFrames("S20CF"), 14);
    char expected[160];
    // The expected text uses the simulated unit's own current, at 1/128 mA per count, and the same
    // table function as the gauge. Position 1000 is the 100.0 deg in the format.
    std::snprintf(expected, sizeof expected,
                  "Status: Online  FW Ver: Vornel 1.0.7  Pointer pos: 100.0 deg  Gauge: %.1f %s  Output: %.2f mA\n",
                  PosToReading(SampleRecord(), 1000) * 0.1, SampleRecord().units, sim.OutputCurrent() * 0.0078125);
    EXPECT_EQ(out.str(), expected);  // no progress lines for status

    // Whatever the unit's state, status reports it and succeeds; a unit that
    // cannot be read is shown without the gauge reading.
    sim.ClearFrameLog();
    sim.SetStatus(113);
    sim.SetNoTarget(true);
    // Without a target the pointer shows "Error", and in this busy state the table is not asked
    // for, so the gauge shows a dash. Status still succeeds, because it reports the state and does
    // not judge it.
    ASSERT_EQ(Run({"status"}), EXIT_OK);
    // Searching backwards from position 0 tests for a prefix, so the output current at the end of
    // the line is left open.
    EXPECT_EQ(out.str().rfind("Status: Busy  FW Ver: Vornel 1.0.7  Pointer pos: Error  Gauge: -  Output: ", 0), 0u)
        << out.str();
    EXPECT_EQ(CountFrames("S20CF"), 0);
    // Service: no identification follows the poll, so no firmware is shown.
    sim.SetStatus(150);
    sim.SetNoTarget(false);
    ASSERT_EQ(Run({"status"}), EXIT_OK);
    // In service the table is read, so the gauge has a value although the firmware is unknown.
    EXPECT_EQ(out.str().rfind("Status: Service  FW Ver: -  Pointer pos: 100.0 deg  Gauge: ", 0), 0u) << out.str();
}

TEST_F(CliSessionTest, WatchPrintsEveryPollUntilStoppedAndThenSucceeds) {
    sim.LoadParams(SampleRecord());
    sim.SetToolPosition(1000);
    SimTicks source(sim, 800);  // the table read, then polls
    int polls = 0;
    // Kept up to date on each tick, so after the stop it holds the number of polls sent, including
    // a last one that may have had no reply yet.
    source.onTick = [&](long) { polls = CountFrames("S208600"); };
    const int status = RunUnitCommand(Options({"status", "--watch"}), opener, source, CliConsole{out, err, false},
                                      today);
    // Being stopped is the normal end of a watch, so it counts as success and not as interrupted.
    EXPECT_EQ(status, EXIT_OK);
    const std::string text = out.str();
    const long lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_GE(lines, 5);
    EXPECT_GE(lines, polls - 2);  // one line per completed poll after the table read
    // More lines than polls would mean that some reply was printed twice.
    EXPECT_LE(lines, polls);
    // Each line says when it was seen, and each value its unit.
    const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d  Status: Online  FW Ver: Vornel 1\.0\.7  )"
                             R"(Pointer pos: \d+\.\d deg  Gauge: -?\d+\.\d bar  Output: \d+\.\d\d mA)");
    std::istringstream shown(text);
    // Each line is matched as a whole, so a missing unit or time zone in any of them fails.
    for (std::string line; std::getline(shown, line);) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
}

TEST_F(CliSessionTest, WatchGoesOnThroughSilenceAndTheTimeOutIsForTheFirstAnswerOnly) {
    sim.LoadParams(SampleRecord());
    sim.SetToolPosition(1000);
    // Another unit may answer after the silence: its own table gives the gauge.
    CalParams other = SampleRecord();
    // A different unit text shows in the output which table the gauge reading came from.
    SetText(other.units, "psi");
    // Silent for 30 s from 5 s on, well past the time-out: Offline lines, then Online ones again.
    SimTicks later(sim, 6000);
    // Ticks of 10 ms: silent from 5 s, another record loaded at 20 s while nothing can be heard,
    // and answering again from 35 s.
    later.onTick = [&](long n) {
        if (n == 500) sim.SetSilent(true);
        if (n == 2000) sim.LoadParams(other);
        if (n == 3500) sim.SetSilent(false);
    };
    // The time-out of 6 s is far shorter than the 30 s of silence, so the watch would end early if
    // the time-out still applied after the first answer.
    EXPECT_EQ(RunUnitCommand(Options({"status", "--watch", "--timeout", "6"}), opener, later,
                             CliConsole{out, err, false}, today),
              EXIT_OK)
        << err.str();
    const std::string text = out.str();
    const size_t offline = text.find("  Status: Offline  FW Ver: -  Pointer pos: -  Gauge: -  Output: -\n");
    ASSERT_NE(offline, std::string::npos) << text;
    // Online lines must come before the first Offline line, so the watch had really begun when the
    // unit fell silent.
    EXPECT_LT(text.find("  Status: Online  "), offline);
    const size_t again = text.find("  Status: Online  ", offline);
    ASSERT_NE(again, std::string::npos) << "watched again: " << text;
    EXPECT_NE(text.find(" psi  Output: ", again), std::string::npos) << text;
    // From the first Offline line on no reading in bar may appear, so the old table was dropped
    // and not used until the new one arrived.
    EXPECT_EQ(text.find(" bar  Output: ", offline), std::string::npos) << "no reading from the old table: " << text;
    EXPECT_EQ(err.str(), "");

    // A unit that never answers: the time-out ends the watch before it began.
    out.str("");
    sim.SetSilent(true);
    SimTicks never(sim, 6000);
    EXPECT_EQ(RunUnitCommand(Options({"status", "--watch", "--timeout", "2"}), opener, never,
                             CliConsole{out, err, false}, today),
              EXIT_NO_ANSWER);
    // Two seconds are about 200 ticks, so the command ended by itself long before the 6000 the
    // source would allow.
    EXPECT_LE(never.count, 300);
    EXPECT_NE(err.str().find("the unit is not answering (no good reply for 2 s)"), std::string::npos) << err.str();
}

TEST_F(CliSessionTest, AUnitFallingSilentAfterItsFirstAnswerIsWaitedForNotWorkedOn) {
    sim.LoadParams(SampleRecord());
    struct Case {
        std::vector<std::string> args;
    } cases[] = {{{"read", dir.File("unit.cal")}}, {{"factory-reset", "--yes"}}, {{"status"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The case before left the unit silent, so it has to speak again for the first answer to
        // arrive.
        sim.SetSilent(false);
        sim.ClearFrameLog();
        std::vector<std::string> args = c.args;
        // Eight seconds outlast the link's own 500-step time-out, so the link goes offline while
        // the command is still waiting.
        args.insert(args.end(), {"--timeout", "8"});
        // Silent once the first status reply is in: the identification goes unanswered.
        EXPECT_EQ(Run(args,
                      [&](CliSession& s) {
                          if (s.Phase() == CliPhase::WaitAnswer && s.Shown().status == "Online") sim.SetSilent(true);
                      }),
                  EXIT_NO_ANSWER)
            << err.str();
        EXPECT_EQ(CountFrames("S20CF"), 0) << "nothing read from a quiet line";
        EXPECT_NE(err.str().find("the unit is not answering"), std::string::npos) << err.str();
        // Not even a progress line: the transfer had not begun.
        EXPECT_EQ(out.str(), "");
    }
    sim.SetSilent(false);
}

TEST_F(CliSessionTest, InterruptedWriteSaysSo) {
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    SimTicks source(sim, 600);  // stopped mid-write (after the read before it)
    // The same stop that ends a watch with success is an interruption here, because the write was
    // cut short.
    EXPECT_EQ(
        RunUnitCommand(Options({"write", file, "--new-identity"}), opener, source, CliConsole{out, err, false}, today),
        EXIT_INTERRUPTED);
    EXPECT_NE(err.str().find("interrupted; the write did not complete"), std::string::npos) << err.str();
}

TEST_F(CliSessionTest, ProgressBarOnATerminal) {
    sim.LoadParams(SampleRecord());
    // Built directly so that the console can be marked as a terminal, which turns the progress
    // lines into a bar.
    session = std::make_unique<CliSession>(Options({"read", dir.File("unit.cal")}), opener, CliConsole{out, err, true},
                                           today);
    ASSERT_EQ(session->Start(), EXIT_OK);
    while (session->Tick()) sim.Advance(TICK_MS);
    ASSERT_EQ(session->ExitStatus(), EXIT_OK);
    const std::string text = out.str();
    // Six of fourteen pages are 42 percent, and 42 percent of the 20 places is 8 marks. The
    // carriage return draws over the previous bar, and the escape sequence clears what is left of
    // a longer line.
    EXPECT_NE(text.find("\r[########            ]  42% Transmitting 06\x1b[K"), std::string::npos) << text;
    // The finished bar ends with a line break, so the result starts on a line of its own.
    EXPECT_NE(text.find("\r[####################] 100% done\x1b[K\nread: saved"), std::string::npos) << text;
    EXPECT_EQ(text.find("progress"), std::string::npos);
}

TEST(CliReport, WritesTheReportOfAFileRepairedAsTheWindowDoes) {
    CliTempDir dir;
    std::ostringstream out, err;
    const std::string file = dir.File("g100.cal");
    ASSERT_EQ(SaveCalFile(file, SampleRecord(), nullptr), CalFileResult::Ok);
    CliOptions o;
    std::string error;
    ASSERT_EQ(ParseCliArgs({"report", file, dir.File("g100.txt")}, &o, &error), ParseOutcome::Run) << error;
    ASSERT_EQ(RunReportCommand(o, CliConsole{out, err, false}), EXIT_OK) << err.str();
    // The expected record has its date removed, so the report of a saved file shows no calibration
    // date.
    EXPECT_EQ(Slurp(dir.File("g100.txt")), ReportText(WithoutDate(SampleRecord())));

    ASSERT_EQ(ParseCliArgs({"report", dir.File("none.cal"), dir.File("x.txt")}, &o, &error), ParseOutcome::Run);
    // A missing input and an output folder that does not exist give the same exit status.
    EXPECT_EQ(RunReportCommand(o, CliConsole{out, err, false}), EXIT_FILE);
    ASSERT_EQ(ParseCliArgs({"report", file, dir.File("no/such/dir.txt")}, &o, &error), ParseOutcome::Run);
    EXPECT_EQ(RunReportCommand(o, CliConsole{out, err, false}), EXIT_FILE);

    // A file the load check repairs: the window's Load would show the repaired
    // record and its Report print it; so does report, naming what was reset.
    EditKey(file, "NO_OF_POINTS", "1");
    EditKey(file, "TIME_1", "0");
    // The failures above left their messages here, and the texts below are compared whole.
    err.str("");
    out.str("");
    ASSERT_EQ(ParseCliArgs({"report", file, dir.File("repaired.txt")}, &o, &error), ParseOutcome::Run);
    EXPECT_EQ(RunReportCommand(o, CliConsole{out, err, false}), EXIT_OK) << err.str();
    CalParams repaired{};
    int bits = 0;
    ASSERT_EQ(LoadCalFile(file, repaired, &bits, nullptr), CalFileResult::Ok);
    // One bit for each repaired group. It makes sure that exactly the two edited entries were
    // reset before the reports are compared.
    ASSERT_EQ(bits, CHECK_TABLE_POINTS | CHECK_DAMPING);
    EXPECT_EQ(Slurp(dir.File("repaired.txt")), ReportText(repaired));
    // The repair is told on standard error and the written file on standard output, and the
    // command still succeeds.
    EXPECT_EQ(err.str(), "vornel-cli: " + file +
                             ": the load check reset table points (number of points outside 2 to 20), damping to "
                             "the default values; the report shows them\n");
    EXPECT_EQ(out.str(), "report: written " + dir.File("repaired.txt") + "\n");
}

TEST_F(CliSessionTest, TracePrintsEachFrameAndReplyOnStandardError) {
    sim.LoadParams(SampleRecord());
    ASSERT_EQ(Run({"status", "--trace"}), EXIT_OK) << err.str();
    // Copied because the later runs write to the same stream.
    const std::string trace = err.str();
    // A prefix test that fixes order and times: the port opens, the opening text goes out at once
    // and the first status frame follows 0.130 s later.
    EXPECT_EQ(trace.rfind("     0.000  port            opened\n"
                          "     0.000  init            sent        J0280\n"
                          "     0.130  status          sent        S208600R07P?\n",
                          0),
              0u)
        << trace;
    EXPECT_NE(trace.find("  status          good        A2052"), std::string::npos) << trace;
    // Line breaks inside a reply are shown as a backslash and an n, so each reply stays on one
    // line of the trace.
    EXPECT_NE(trace.find("  ident           good        A2002010007\\n19\\n\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("  read page 15    good"), std::string::npos) << trace;
    EXPECT_NE(trace.find("  port            closed\n"), std::string::npos) << trace;
    // Results stay on standard output, unchanged.
    EXPECT_EQ(out.str().rfind("Status: Online  FW Ver: Vornel 1.0.7", 0), 0u) << out.str();

    // A fault is named where it happens; without --trace nothing of it is printed.
    sim.InjectFault(SimFault::Garbled);
    // One garbled reply does not end the command: it asks again and succeeds, and the trace still
    // names the fault.
    ASSERT_EQ(Run({"status", "--trace"}), EXIT_OK) << err.str();
    EXPECT_NE(err.str().find("  status          garbled     "), std::string::npos) << err.str();
    sim.InjectFault(SimFault::Garbled);
    ASSERT_EQ(Run({"status"}), EXIT_OK);
    // The same fault without --trace leaves standard error empty, since the command recovered.
    EXPECT_EQ(err.str(), "");
}

// A signal at any tick of read, check and status --watch: the frame on the
// wire goes out whole and its reply is collected before the port closes. The
// command then ends as interrupted (status --watch: done, as documented).
TEST_F(CliSessionTest, AStopAtAnyTickFinishesTheFrameInFlightAndAwaitsItsReply) {
    sim.LoadParams(SampleRecord());
    const std::string points = dir.File("points.csv");
    std::ofstream(points) << "target,reference\n0,0\n50,50\n100,100\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        long firstStop, lastStop;  // ticks while the command runs
    };
    // The ranges limit the stops to ticks at which the command is still at work. The trace is on
    // because the last reply is looked up in it.
    const Case cases[] = {
        {"read", {"read", dir.File("unit.cal"), "--trace"}, EXIT_INTERRUPTED, 1, 240},
        {"check",
         {"check", "--points-file", points, "--settle", "0.5s", "-o", dir.File("check.json"), "--trace"},
         EXIT_INTERRUPTED,
         1,
         400},
        {"status --watch", {"status", "--watch", "--trace"}, EXIT_OK, 1, 400},
    };
    for (const Case& c : cases) {
        // Steps of three keep the run short: ticks 1 to 238 give 80 stops for the read, and 1 to
        // 400 give 134 for each of the others.
        for (long stopAt = c.firstStop; stopAt <= c.lastStop; stopAt += 3) {
            SCOPED_TRACE(std::string(c.name) + ", stopped at tick " + std::to_string(stopAt));
            // The frame log spans the whole test, so the frames of this run are those after this
            // count.
            const size_t framesBefore = sim.FrameLog().size();
            WireTapOpener tap(opener);
            SimTicks source(sim, stopAt);
            err.str("");
            const int status = RunUnitCommand(Options(c.args), tap, source, CliConsole{out, err, false}, today,
                                              nullptr);
            EXPECT_EQ(status, c.status) << err.str();
            const std::vector<std::string> taken(sim.FrameLog().begin() + static_cast<long>(framesBefore),
                                                 sim.FrameLog().end());
            // Compares the bytes put on the wire with the frames the unit took. A frame cut short
            // would leave bytes that match none of them.
            EXPECT_TRUE(OnlyWholeFrames(tap.Written(), taken)) << tap.Written();
            // The reply of the last frame was judged before the port closed.
            if (!taken.empty()) {
                EXPECT_NE(LineAfterLastSent(err.str()).find("  good  "), std::string::npos) << err.str();
            }
            // The wind-down is the frame's rest and its reply, not a new poll.
            EXPECT_LT(source.finishing, 40);
            // The watch ends with success when stopped, so the message is asked of the other two
            // commands.
            if (c.status == EXIT_INTERRUPTED) {
                EXPECT_NE(err.str().find("vornel-cli: interrupted"), std::string::npos) << err.str();
            }
        }
    }
}

// A second signal while the frame in flight is finished ends the command at
// once, cutting the frame, still as interrupted.
TEST_F(CliSessionTest, ASecondStopEndsAtOnce) {
    sim.LoadParams(SampleRecord());
    // -1 stands for no second stop, 0 for one at the same moment and 3 for one three ticks later.
    for (const long secondStopAfter : {-1L, 0L, 3L}) {
        SCOPED_TRACE("second stop after " + std::to_string(secondStopAfter) + " ticks");
        WireTapOpener tap(opener);
        SimTicks source(sim, 5000);
        source.secondStopAfter = secondStopAfter;
        // Stopped four characters into a page read frame ("S20C...").
        source.stopWhen = [&tap] {
            const std::string& wire = tap.Written();
            const size_t start = wire.rfind('S');
            // Looks at the last 'S' on the wire and fires when exactly four characters of a page
            // read are out, so the frame is certainly unfinished.
            return start != std::string::npos && wire.compare(start, 4, "S20C") == 0 && wire.size() - start == 4;
        };
        const size_t framesBefore = sim.FrameLog().size();
        const int status = RunUnitCommand(Options({"read", dir.File("unit.cal")}), tap, source,
                                          CliConsole{out, err, false}, today, nullptr);
        // The exit status is the same with and without a second stop; what differs is whether the
        // frame is completed.
        EXPECT_EQ(status, EXIT_INTERRUPTED);
        const std::vector<std::string> taken(sim.FrameLog().begin() + static_cast<long>(framesBefore),
                                             sim.FrameLog().end());
        const std::string& wire = tap.Written();
        const size_t cut = wire.rfind('S');
        if (secondStopAfter < 0) {
            // Without a second stop the frame begun must be complete on the wire.
            EXPECT_TRUE(OnlyWholeFrames(wire, taken)) << wire;
        } else {
            EXPECT_EQ(source.finishing, secondStopAfter);
            // One character goes out per tick, so the cut frame holds the four from the first stop
            // plus one for each tick waited: 4 for a stop at once, 7 after three ticks.
            EXPECT_EQ(wire.size() - cut, 4u + static_cast<size_t>(secondStopAfter)) << wire;
        }
    }
}
