/*
 * Exercises saving, loading, checking and naming of calibration records against real files. Most
 * tests use a fixture that owns a temporary folder and one path in it. The load tests take the
 * text CalFileText gives for a known record, change an entry or two with Replace, and pass the
 * result through LoadText, which writes it to the path and loads it. They then compare the repair
 * bits and the record's values. The save tests work the other way and compare the bytes on disk
 * with the expected text, also after a save that fails. The closing tests need no file and look at
 * CheckCalParams, the default names and the message texts.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "TempDir.h"
#include "files/CalFile.h"
#include "files/IniFile.h"
#include "files/Report.h"
#include "support/SampleRecords.h"

namespace {

// The three-point record of the worked example.
// A section as the store writes it: header CR LF, entries split by CR, last CR LF.
std::string Section(const std::string& name, const std::vector<std::string>& lines) {
    // Builds the expected text by hand rather than through the code under test. The entries A=1
    // and B=2 in section S give "[S]", CR LF, "A=1", CR, "B=2", CR LF. An empty list gives the
    // header line alone.
    std::string s = "[" + name + "]\r\n";
    for (std::size_t i = 0; i < lines.size(); ++i) s += lines[i] + (i + 1 < lines.size() ? "\r" : "\r\n");
    return s;
}

// Changes the first match only. If `from` is absent, the test is marked as failed and the text
// comes back unchanged, so a case can't pass merely because its edit no longer applies.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class CalFileTest : public ::testing::Test {
protected:
    // Has to be declared before path: members are initialised in declaration order, and path is
    // built from dir.
    TempDir dir;
    std::string path = dir.File("unit.cal");

    // Writes the bytes to the fixture's path and loads them into a record that already holds other
    // values. Expects Ok even for damaged content, because repairs are reported through `bits` and
    // not through the result.
    CalParams LoadText(const std::string& bytes, int& bits) {
        WriteBytes(path, bytes);
        CalParams p = FactoryRecord();
        // A real date goes in first, so the DateNotSet check below proves that the load cleared
        // it. The file itself carries no date.
        p.cal_day = 5; p.cal_month = 3; p.cal_year = 2007;
        // -1 is no valid set of bits, so a load that forgot to write them would show up.
        bits = -1;
        std::string error;
        EXPECT_EQ(LoadCalFile(path, p, &bits, &error), CalFileResult::Ok) << error;
        EXPECT_TRUE(DateNotSet(p));
        return p;
    }
};

TEST_F(CalFileTest, WorkedExampleByteForByte) {
    std::vector<std::string> table = {"POINT_00=000000 02250 0512", "POINT_01=000500 00000 1536",
                                      "POINT_02=001000 01350 2560"};
    // All twenty points are written whatever the count says. The 17 unused ones, 03 to 19, have
    // every bit set: 0xFFFF is 65535 for position and current, and -1 for the signed reading. The
    // sign comes on top of the six digits, and 65535 outgrows the four digits that currents are
    // padded to.
    for (int i = 3; i < 20; ++i) table.push_back("POINT_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=-000001 65535 65535");
    table.push_back("NO_OF_POINTS=3");
    table.push_back("OUTPUT_ERROR_VALUE=384");
    const std::string expected =
        Section("HEADER", {"INFO=Vornel calibration file", "VERSION=0.2.0"}) + Section("CAL_TABLE", table) +
        Section("SWITCH", {"SWITCH_0_TYPE=2", "SWITCH_0_POS=2925", "SWITCH_0_HYS=135", "SWITCH_1_TYPE=1",
                           "SWITCH_1_POS=675", "SWITCH_1_HYS=135"}) +
        Section("FILTER", {"TIME_1=10", "TIME_2=50", "SW_POS=2790", "SW_HYS=135"}) +
        Section("MISC", {"SERIAL_NO=SN17", "TYPE=G100", "UNITS=bar"});

    std::string error;
    // The file on disk and the text from CalFileText must both equal the same literal, which lets
    // the later tests use CalFileText as their starting point.
    ASSERT_EQ(SaveCalFile(path, SampleRecord(), &error), CalFileResult::Ok) << error;
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(CalFileText(SampleRecord()), expected);
    EXPECT_EQ(DefaultCalFileName(SampleRecord()), "G100-SN17");
}

TEST_F(CalFileTest, SaveThenLoadGivesTheRecordBackWithoutDate) {
    std::vector<CalParams> records = {FactoryRecord(), SampleRecord()};
    CalParams full = SampleRecord();
    full.no_of_points = 20;
    for (int i = 0; i < MAX_POINTS; ++i) {
        // Positions wrap at 3600: point 9 is at 1900 + 1530 = 3430 and point 10 at 3600 % 3600 =
        // 0. A table that passes through zero must therefore survive unchanged.
        full.point_pos[i] = static_cast<uint16_t>((1900 + 170 * i) % 3600);
        // Currents run from 512 to 512 + 98 * 19 = 2374, under the limit of 2560. Readings run
        // from -10000, the lowest allowed, to -10000 + 1050 * 19 = 9950.
        full.point_current[i] = static_cast<uint16_t>(512 + 98 * i);
        full.point_reading[i] = static_cast<int16_t>(-10000 + 1050 * i);
    }
    // From here on the values sit on the edges of their ranges: 512 is the highest error value,
    // 2000 and 1 are the longest and shortest times, 0 and 3599 the ends for positions and
    // hystereses. None of them may be repaired.
    full.output_error_value = 512;
    full.time_1 = 2000;
    full.time_2 = 1;
    full.sw_pos = 0; full.sw_hys = 3599;
    full.switch_0_type = 255; full.switch_0_pos = 3599; full.switch_0_hys = 0;
    full.switch_1_type = 0;   full.switch_1_pos = 1;    full.switch_1_hys = 3599;
    SetText(full.serial_no, " A=B;[C] ");  // ten characters, blanks and delimiters kept
    // The literal is split because a hex escape takes every hex digit that follows. Written in one
    // piece, the C would become part of the escape.
    SetText(full.type, "\xB0" "C type");
    SetText(full.units, "mmH2O!");
    full.cal_day = 5; full.cal_month = 3; full.cal_year = 2007;
    records.push_back(full);
    CalParams noTexts = FactoryRecord();
    // 256 is the lowest error value that is accepted; the record above covers the highest.
    noTexts.output_error_value = 256;
    records.push_back(noTexts);

    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(SaveCalFile(path, records[i], nullptr), CalFileResult::Ok);
        // Starts from the factory record, so a field that the load skipped would keep its factory
        // value and differ from a record that holds something else there.
        CalParams loaded = FactoryRecord();
        int bits = -1;
        ASSERT_EQ(LoadCalFile(path, loaded, &bits, nullptr), CalFileResult::Ok);
        EXPECT_EQ(bits, 0) << "record " << i;
        CalParams expected = records[i];
        // The date is the one part that doesn't make the round trip: the file has no entry for it,
        // so a loaded record has it marked as not set.
        expected.cal_day = NOT_SET_8; expected.cal_month = NOT_SET_8; expected.cal_year = NOT_SET_16;
        EXPECT_TRUE(SameParams(loaded, expected)) << "record " << i;
    }
}

TEST_F(CalFileTest, LoadRepairsEachGroupWithItsBit) {
    const std::string base = CalFileText(SampleRecord());
    // Each case holds a complete file text, the exact bits expected and a check on the loaded
    // record. Comparing all the bits also shows that no other group was touched.
    struct Case {
        const char* what;
        std::string text;
        int bits;
        std::function<void(const CalParams&)> check;
    };
    // A bad count and a bad point end in the same place: the whole table is replaced by the two
    // default points, and point 2 reads as unused.
    const auto defaultTable = [](const CalParams& p) {
        EXPECT_EQ(p.no_of_points, 2);
        EXPECT_EQ(p.point_pos[0], 2250); EXPECT_EQ(p.point_pos[1], 1350); EXPECT_EQ(p.point_pos[2], 0xFFFF);
        EXPECT_EQ(p.point_reading[2], -1); EXPECT_EQ(p.point_current[2], 0xFFFF);
    };
    // The cases sit just outside or on the limits: 2 to 20 points, currents up to 2560, positions
    // up to 3599, readings from -10000, error values 256 to 512, times 1 to 2000. A point beyond
    // the count isn't judged, so a malformed POINT_03 sets no bit and reads as unused. In the
    // filter group a bad time is replaced alone: TIME_1=0 becomes 10 while TIME_2 stays 50. Switch
    // position and hysteresis are reset as a pair, which is why the hysteresis case also changes
    // the position to 100 and expects 2790 back.
    const Case cases[] = {
        {"valid file", base, 0, [](const CalParams& p) { EXPECT_EQ(p.no_of_points, 3); }},
        {"21 points", Replace(base, "NO_OF_POINTS=3", "NO_OF_POINTS=21"), 0x01, defaultTable},
        {"1 point", Replace(base, "NO_OF_POINTS=3", "NO_OF_POINTS=1"), 0x01, defaultTable},
        {"current 2561", Replace(base, "POINT_02=001000 01350 2560", "POINT_02=001000 01350 2561"), 0x02, defaultTable},
        {"position 3600", Replace(base, "POINT_01=000500 00000", "POINT_01=000500 03600"), 0x02, defaultTable},
        {"reading -10001", Replace(base, "POINT_00=000000", "POINT_00=-10001"), 0x02, defaultTable},
        {"two numbers", Replace(base, "POINT_01=000500 00000 1536", "POINT_01=000500 00000"), 0x02, defaultTable},
        {"bad point above the count", Replace(base, "POINT_03=-000001 65535 65535", "POINT_03=1 2"), 0,
         [](const CalParams& p) { EXPECT_EQ(p.no_of_points, 3); EXPECT_EQ(p.point_pos[3], 0xFFFF); }},
        {"error 256", Replace(base, "OUTPUT_ERROR_VALUE=384", "OUTPUT_ERROR_VALUE=256"), 0,
         [](const CalParams& p) { EXPECT_EQ(p.output_error_value, 256); }},
        {"error 512", Replace(base, "OUTPUT_ERROR_VALUE=384", "OUTPUT_ERROR_VALUE=512"), 0,
         [](const CalParams& p) { EXPECT_EQ(p.output_error_value, 512); }},
        {"error 255", Replace(base, "OUTPUT_ERROR_VALUE=384", "OUTPUT_ERROR_VALUE=255"), 0x04,
         [](const CalParams& p) { EXPECT_EQ(p.output_error_value, 384); }},
        {"error 513", Replace(base, "OUTPUT_ERROR_VALUE=384", "OUTPUT_ERROR_VALUE=513"), 0x04,
         [](const CalParams& p) { EXPECT_EQ(p.output_error_value, 384); }},
        {"time 1 of 0", Replace(base, "TIME_1=10", "TIME_1=0"), 0x08,
         [](const CalParams& p) { EXPECT_EQ(p.time_1, 10); EXPECT_EQ(p.time_2, 50); }},
        {"time 1 of 2000", Replace(base, "TIME_1=10", "TIME_1=2000"), 0,
         [](const CalParams& p) { EXPECT_EQ(p.time_1, 2000); }},
        {"time 1 not a number", Replace(base, "TIME_1=10", "TIME_1=abc"), 0x08,
         [](const CalParams& p) { EXPECT_EQ(p.time_1, 10); }},
        {"time 2 of 2001", Replace(base, "TIME_2=50", "TIME_2=2001"), 0x08,
         [](const CalParams& p) { EXPECT_EQ(p.time_2, 10); }},
        {"switch hysteresis 3600", Replace(Replace(base, "SW_HYS=135", "SW_HYS=3600"), "SW_POS=2790", "SW_POS=100"), 0x08,
         [](const CalParams& p) { EXPECT_EQ(p.sw_pos, 2790); EXPECT_EQ(p.sw_hys, 135); }},
        {"relay 2 type 3", Replace(base, "SWITCH_1_TYPE=1", "SWITCH_1_TYPE=3"), 0x10,
         [](const CalParams& p) {
             // Only relay 2 is repaired. Relay 1 keeps its type 2, although both relays share the
             // one bit.
             EXPECT_EQ(p.switch_1_type, 1); EXPECT_EQ(p.switch_1_pos, 675); EXPECT_EQ(p.switch_1_hys, 135);
             EXPECT_EQ(p.switch_0_type, 2);
         }},
        {"relay 1 position 3600", Replace(Replace(base, "SWITCH_0_POS=2925", "SWITCH_0_POS=3600"), "SWITCH_0_TYPE=2", "SWITCH_0_TYPE=1"), 0x10,
         [](const CalParams& p) {
             // The type was changed to 1, which is valid but not relay 1's default of 2. Finding 1
             // here shows that a bad position doesn't reset the type.
             EXPECT_EQ(p.switch_0_type, 1); EXPECT_EQ(p.switch_0_pos, 2925); EXPECT_EQ(p.switch_0_hys, 135);
         }},
        {"relay types missing", Replace(Replace(base, "SWITCH_0_TYPE=2\r", ""), "SWITCH_1_TYPE=1\r", ""), 0,
         [](const CalParams& p) { EXPECT_EQ(p.switch_0_type, 255); EXPECT_EQ(p.switch_1_type, 255); }},
        {"only MISC", Section("MISC", {"SERIAL_NO=SN17", "TYPE=G100", "UNITS=bar"}), 0x01 | 0x04 | 0x08 | 0x10,
         [&](const CalParams& p) {
             // With the table, filter and switch sections gone, four bits are set: 0x01 + 0x04 +
             // 0x08 + 0x10 = 0x1D, as for the empty file. 0x02 stays clear because the count is
             // repaired first, and that already puts valid points in the table.
             defaultTable(p);
             EXPECT_EQ(p.output_error_value, 384);
             EXPECT_EQ(p.time_1, 10); EXPECT_EQ(p.time_2, 10); EXPECT_EQ(p.sw_pos, 2790); EXPECT_EQ(p.sw_hys, 135);
             // A missing type loads as 255 and is no error, while the missing position and
             // hysteresis get their defaults.
             EXPECT_EQ(p.switch_0_type, 255); EXPECT_EQ(p.switch_0_pos, 2925); EXPECT_EQ(p.switch_0_hys, 135);
             EXPECT_EQ(p.switch_1_type, 255); EXPECT_EQ(p.switch_1_pos, 675); EXPECT_EQ(p.switch_1_hys, 135);
             EXPECT_EQ(TextOf(p.serial_no), "SN17"); EXPECT_EQ(TextOf(p.units), "bar");
         }},
        {"empty file", "", 0x1D, [](const CalParams& p) { EXPECT_EQ(TextOf(p.serial_no), ""); EXPECT_EQ(TextOf(p.type), ""); }},
        {"lower case names", Section("cal_table", {"point_00=000000 02250 0512", "point_01=001000 01350 2560",
                                                   "no_of_points=2", "output_error_value=300"}) +
                                 Section("filter", {"time_1=7", "Time_2=8", "sw_pos=2790", "sw_hys=135"}) +
                                 Section("switch", {"switch_0_pos=2925", "switch_0_hys=135", "switch_1_pos=675", "switch_1_hys=135"}) +
                                 Section("misc", {"serial_no=sn"}),
         0, [](const CalParams& p) {
             // Section and key names match in any case. The values differ from the defaults (error
             // value 300 and not 384, times 7 and 8 and not 10), so they can only have come from
             // the file. The absent HEADER section and relay types set no bit.
             EXPECT_EQ(p.no_of_points, 2); EXPECT_EQ(p.point_reading[1], 1000); EXPECT_EQ(p.output_error_value, 300);
             EXPECT_EQ(p.time_1, 7); EXPECT_EQ(p.time_2, 8); EXPECT_EQ(TextOf(p.serial_no), "sn");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int bits = -1;
        // The load has to come first, since it fills `bits` and gives the record that the case's
        // own check looks at.
        const CalParams p = LoadText(c.text, bits);
        EXPECT_EQ(bits, c.bits);
        c.check(p);
    }
}

// Two ways of reading numbers meet here. Single values follow the prefix rules of %i, so a leading
// 0 means octal and 0x means hex. The numbers of a point are padded with zeros and must be read as
// decimal: as octal, 0512 would be 330.
TEST_F(CalFileTest, CountIsReadWithPercentIAndPointsAlwaysDecimal) {
    std::string text = CalFileText(FactoryRecord());
    // 000010 must give 10, where octal would give 8. Text after the third number is ignored.
    text = Replace(text, "POINT_00=000000 02250 0512", "POINT_00=000010 02250 0512 trailing text");
    // Leading blanks, a plus sign, a tab and repeated spaces are all accepted between and before
    // the numbers.
    text = Replace(text, "POINT_01=001000 01350 2560", "POINT_01=  +010\t01350  02560");
    // The count below covers eight points, so points 2 to 7 need valid values. Left unused, they
    // would fail the point check and the whole table would be reset.
    for (int i = 2; i < 8; ++i) {
        const std::string key = "POINT_0" + std::to_string(i) + "=";
        text = Replace(text, key + "-000001 65535 65535", key + "000100 0" + std::to_string(1400 + i) + " 1024");
    }
    // 010 is octal for 8. Read as decimal it would be 10, which would take in the unused points 8
    // and 9 and set a repair bit.
    text = Replace(text, "NO_OF_POINTS=2", "NO_OF_POINTS=010");
    // 0x87 is 8 * 16 + 7 = 135, also the default. The zero in `bits` is what shows that the value
    // was read and not repaired.
    text = Replace(text, "SW_HYS=135", "SW_HYS=0x87");
    int bits = -1;
    const CalParams p = LoadText(text, bits);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(p.no_of_points, 8);
    EXPECT_EQ(p.point_reading[0], 10);
    EXPECT_EQ(p.point_pos[0], 2250);
    EXPECT_EQ(p.point_reading[1], 10);
    EXPECT_EQ(p.point_current[1], 2560);
    EXPECT_EQ(p.point_pos[7], 1407);
    EXPECT_EQ(p.sw_hys, 135);
}

// Values are cut to the width of their field before the ranges are checked. Checked first, each of
// these numbers would be out of range and set a bit.
TEST_F(CalFileTest, NumbersKeepTheirLowBits) {
    std::string text = CalFileText(FactoryRecord());
    text = Replace(text, "POINT_01=001000 01350 2560", "POINT_01=66536 66886 67096");  // 1000 1350 1560 + 65536
    // The count keeps eight bits: 258 - 256 = 2.
    text = Replace(text, "NO_OF_POINTS=2", "NO_OF_POINTS=258");
    // Times keep sixteen bits: 65546 - 65536 = 10.
    text = Replace(text, "TIME_1=10", "TIME_1=65546");
    int bits = -1;
    const CalParams p = LoadText(text, bits);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(p.point_reading[1], 1000);
    EXPECT_EQ(p.point_pos[1], 1350);
    EXPECT_EQ(p.point_current[1], 1560);
    EXPECT_EQ(p.no_of_points, 2);
    EXPECT_EQ(p.time_1, 10);
}

TEST_F(CalFileTest, LongTextsAreCutToTheirFields) {
    std::string text = CalFileText(SampleRecord());
    // Sixteen characters for a field of ten. The type has eleven for ten, and the units eight for
    // six. Cutting a text sets no repair bit.
    text = Replace(text, "SERIAL_NO=SN17", "SERIAL_NO=ABCDEFGHIJKLMNOP");
    text = Replace(text, "TYPE=G100", "TYPE=0123456789X");
    text = Replace(text, "UNITS=bar", "UNITS=millibar");
    int bits = -1;
    const CalParams p = LoadText(text, bits);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(TextOf(p.serial_no), "ABCDEFGHIJ");
    EXPECT_EQ(TextOf(p.type), "0123456789");
    EXPECT_EQ(TextOf(p.units), "millib");
    EXPECT_EQ(p.cal_day, NOT_SET_8);  // nothing ran past the units into the date
}

TEST_F(CalFileTest, LineEndsInTextsNeverAddLinesOrKeys) {
    CalParams p = SampleRecord();
    // Written as it stands, this text would end its own line and start a second TYPE entry. With
    // CR and LF dropped, the rest joins up as "SNTYPE=X".
    SetText(p.serial_no, "SN\r\nTYPE=X");
    SetText(p.type, "G1\rUNITS=");
    SetText(p.units, "b\nr");
    const char withNul[] = {'A', 'B', '\0', 'C', 'D', '\0'};
    CalParams q = SampleRecord();
    // Copies all six bytes, NULs included, over the start of the field. The text ends at the first
    // NUL, so "CD" must not reach the file.
    std::copy(std::begin(withNul), std::end(withNul), q.serial_no);

    ASSERT_EQ(SaveCalFile(path, p, nullptr), CalFileResult::Ok);
    EXPECT_NE(ReadBytes(path).find(Section("MISC", {"SERIAL_NO=SNTYPE=X", "TYPE=G1UNITS=", "UNITS=br"})),
              std::string::npos);
    // Reads the file back through IniFile to show that the structure held as well as the bytes:
    // five sections, with exactly three keys in the last.
    IniFile ini;
    ini.SetPath(path);
    ASSERT_TRUE(ini.Load());
    ASSERT_EQ(ini.Sections().size(), 5u);
    EXPECT_EQ(ini.Sections()[4].m_keys, (std::vector<std::string>{"SERIAL_NO", "TYPE", "UNITS"}));

    EXPECT_EQ(CalFileText(q), Replace(CalFileText(SampleRecord()), "SERIAL_NO=SN17", "SERIAL_NO=AB"));
}

TEST_F(CalFileTest, UnitTextsLoseOnlyTheirLineEnds) {
    // A unit's texts may hold any byte: CR and LF go, everything after them stays.
    CalParams p = SampleRecord();
    SetText(p.serial_no, "AB\rCD\nEF");
    SetText(p.type, "\r\nG1\r00\n");
    SetText(p.units, "k\rg\n/m");
    ASSERT_EQ(SaveCalFile(path, p, nullptr), CalFileResult::Ok);
    EXPECT_NE(ReadBytes(path).find(Section("MISC", {"SERIAL_NO=ABCDEF", "TYPE=G100", "UNITS=kg/m"})),
              std::string::npos)
        << ReadBytes(path);
    // Starts from an all-zero record, so the texts compared below can only come from the file.
    CalParams loaded{};
    int bits = -1;
    ASSERT_EQ(LoadCalFile(path, loaded, &bits, nullptr), CalFileResult::Ok);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(TextOf(loaded.serial_no), "ABCDEF");
    EXPECT_EQ(TextOf(loaded.type), "G100");
    EXPECT_EQ(TextOf(loaded.units), "kg/m");
}

TEST_F(CalFileTest, OnlyARegularFileLoadsAndStreamsTakeASave) {
    ASSERT_EQ(mkfifo(dir.File("fifo.cal").c_str(), 0644), 0);
    // Neither target can be read like a file: opening a FIFO for reading waits for a writer, and
    // /dev/zero never ends. The load has to refuse them by kind, also when a link leads there.
    ASSERT_EQ(symlink("/dev/zero", dir.File("zero.cal").c_str()), 0);
    for (const std::string& target : {dir.File("fifo.cal"), dir.File("zero.cal")}) {
        CalParams p = SampleRecord();
        const CalParams before = p;
        int bits = 77;
        std::string error;
        EXPECT_EQ(LoadCalFile(target, p, &bits, &error), CalFileResult::CannotOpen) << target;
        EXPECT_TRUE(SameParams(p, before));
        EXPECT_NE(error.find("\"" + target + "\": it is a "), std::string::npos) << error;
    }
    // Saved into the FIFO while something reads it: the reader gets the file's bytes.
    const int reader = open(dir.File("fifo.cal").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The reader has to be open already, as opening a FIFO for writing waits for one. Nothing
    // reads until the save returns, so the whole text has to fit in the pipe's buffer.
    ASSERT_EQ(SaveCalFile(dir.File("fifo.cal"), SampleRecord(), nullptr), CalFileResult::Ok);
    char buffer[4096];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    close(reader);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), CalFileText(SampleRecord()));
    struct stat st;
    // Checks the name itself, without following links: the save must write into the FIFO and not
    // put a regular file in its place.
    ASSERT_EQ(lstat(dir.File("fifo.cal").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(CalFileTest, LoadOfAFileThatCannotBeOpenedLeavesTheRecord) {
    ASSERT_EQ(mkdir(dir.File("folder.cal").c_str(), 0755), 0);
    // A missing file, a folder and an empty path must all fail in the same way.
    for (const std::string& target : {dir.File("missing.cal"), dir.File("folder.cal"), std::string()}) {
        CalParams p = SampleRecord();
        // A successful load clears the date, so a day that is set shows that a failed one leaves
        // even that alone.
        p.cal_day = 5;
        const CalParams before = p;
        // An arbitrary marker: a failed load must not write the bits either.
        int bits = 77;
        std::string error;
        EXPECT_EQ(LoadCalFile(target, p, &bits, &error), CalFileResult::CannotOpen) << target;
        EXPECT_TRUE(SameParams(p, before));
        EXPECT_EQ(bits, 77);
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(CalFileTest, SaveReplacesTheWholeOldFile) {
    // MISC exists in both texts, so a save that merged would keep EXTRA and the OTHER section.
    WriteBytes(path, "[MISC]\r\nEXTRA=1\r\n[OTHER]\r\nK=V\r\n");
    ASSERT_EQ(SaveCalFile(path, SampleRecord(), nullptr), CalFileResult::Ok);
    EXPECT_EQ(ReadBytes(path), CalFileText(SampleRecord()));
}

TEST_F(CalFileTest, AFailedSaveReportsAndKeepsTheOldFile) {
    const std::string plain = dir.File("plain");
    WriteBytes(plain, "x");
    // Three ways for a save to fail: the folder doesn't exist, a regular file stands where a
    // folder is needed, and the target is itself a folder.
    for (const std::string& target : {dir.File("no/folder/unit.cal"), plain + "/unit.cal", dir.Path()}) {
        std::string error;
        EXPECT_EQ(SaveCalFile(target, SampleRecord(), &error), CalFileResult::CannotWrite) << target;
        EXPECT_NE(error.find(target), std::string::npos) << error;
    }

    // The old content is the factory record, which differs from the sample being saved, so a
    // partly replaced file would be noticed.
    const std::string old = CalFileText(FactoryRecord());
    WriteBytes(path, old);
    std::string error;
    {
        // The guard ignores SIGXFSZ, so going over the limit makes the write fail instead of
        // ending the process. The inner scope lifts the limit again before the checks below.
        FileSizeLimit limit(512);  // the new file is larger than this
        ASSERT_TRUE(limit.Active());
        EXPECT_EQ(SaveCalFile(path, SampleRecord(), &error), CalFileResult::CannotWrite);
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.EntryCount(), 2u);  // the old file and "plain"; no temporary file left
}

// One record goes through all the steps, and each step relies on the one before having repaired it
// back to the factory values.
TEST(CheckCalParams, LaterTestsSeeEarlierRepairs) {
    CalParams p = FactoryRecord();
    EXPECT_EQ(CheckCalParams(p), 0);

    p.no_of_points = 0;
    p.point_current[0] = 9999;  // would fail the point test, but the table is reset first
    EXPECT_EQ(CheckCalParams(p), CHECK_TABLE_POINTS);
    EXPECT_TRUE(SameParams(p, FactoryRecord()));

    // Two bad values in one relay still give the single relay bit, and both return to their
    // defaults.
    p.switch_0_type = 7;
    p.switch_0_pos = 4000;
    EXPECT_EQ(CheckCalParams(p), CHECK_RELAYS);
    EXPECT_EQ(p.switch_0_type, 2);
    EXPECT_EQ(p.switch_0_pos, 2925);

    // 10001 is one above the highest reading. Three groups fail at once, and their bits are
    // combined.
    p.point_reading[1] = 10001;
    p.time_2 = 0;
    p.output_error_value = 0xFFFF;
    EXPECT_EQ(CheckCalParams(p), CHECK_TABLE_VALUES | CHECK_DAMPING | CHECK_ERROR_CURRENT);
    EXPECT_TRUE(SameParams(p, FactoryRecord()));
}

TEST(CalFileNames, DefaultNamesReplaceReservedCharacters) {
    struct Case { const char* type; const char* serial; const char* name; };
    // The dot is replaced as well, while blanks and hyphens stay. Each reserved character gives
    // one underscore, so the seven in the type give seven. Two empty texts leave only the hyphen
    // between them.
    const Case cases[] = {{"G100", "SN17", "G100-SN17"}, {"A/B", "1.2", "A_B-1_2"}, {"", "", "-"},
                          {"\\:*<>|?", "\"^./x", "_______-____x"}, {"a-b c", "", "a-b c-"}};
    for (const Case& c : cases) {
        CalParams p = FactoryRecord();
        SetText(p.type, c.type);
        SetText(p.serial_no, c.serial);
        EXPECT_EQ(DefaultCalFileName(p), c.name);
        EXPECT_EQ(DefaultReportName(p), c.name);
    }
}

TEST(CalFileMessages, TextsAsTheUserSeesThem) {
    EXPECT_STREQ(MSG_DATA_INCONSISTENT, "Some data were incosistent!!\nThey have been reset to the default values");
    EXPECT_STREQ(MSG_CANNOT_OPEN, "Cannot open the selected file");
    EXPECT_STREQ(MSG_ALREADY_EXISTS, "File already existst\nDo you want to overwrite it?");
}

}  // namespace
