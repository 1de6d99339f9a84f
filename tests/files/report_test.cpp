/*
 * Checks the calibration report as text and as a file. Most tests start from a factory record,
 * change a few fields, pass it to ReportText and compare single lines, the table rows or the whole
 * text. CrLf, LineOf and Rows do the cutting and counting, and they rely on the report ending its
 * lines with CR LF. The last test goes through WriteReport and looks at what is left on disk after
 * a success and after failures. The locale test changes state of the whole process and has to put
 * it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "TempDir.h"
#include "files/Report.h"
#include "model/unit/Angles.h"
#include "support/SampleRecords.h"

namespace {

CalParams FactoryG100() {
    CalParams p = FactoryRecord();
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    p.cal_day = 5;
    p.cal_month = 3;
    p.cal_year = 2007;
    return p;
}

// Lets expected text be written with plain newlines. The input must not hold CR LF already, or its
// line ends would get a second CR.
std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The line of a report that starts with `label`, without its line end.
std::string LineOf(const std::string& report, const std::string& label) {
    // The line end before the label ties the match to the start of a line, so a label inside
    // another line is not found. The report's very first line cannot be found this way either.
    const std::size_t at = report.find("\r\n" + label);
    if (at == std::string::npos) return "<missing " + label + ">";
    const std::size_t start = at + 2;
    // If no line end follows, the length wraps to a huge count and substr stops at the end of the
    // report.
    return report.substr(start, report.find("\r\n", start) - start);
}

// A table row holds " deg" followed by two tabs exactly once, after the pointer position, so
// counting that piece counts the rows.
std::size_t Rows(const std::string& report) {
    std::size_t n = 0;
    for (std::size_t at = report.find(" deg\t\t"); at != std::string::npos; at = report.find(" deg\t\t", at + 1)) ++n;
    return n;
}

TEST(Report, FactoryRecordByteForByte) {
    // The record has no unit text: the "Gauge units" line stays empty, while the table rows fall
    // back to the word "units". The date is printed day first, 5 March 2007 as 05/03/2007.
    const std::string expected = CrLf(
        "\n\n\n\n\n\n\t\t\t\tVornel Calibration Report\n\t\t\t\t**************************\n\n\n\n"
        "Date of calibration : \t\t\t\t\t05/03/2007\n\n"
        "Serial no :           \t\t\t\t\tSN17\n\n"
        "Type :                \t\t\t\t\tG100\n\n"
        "Gauge units :         \t\t\t\t\t\n\n"
        "\n\nOutput\n******\n\n"
        "Output @   0% FS :    \t\t\t\t\t 4.00 mA\n\n"
        "Output @ 100% FS :    \t\t\t\t\t20.00 mA\n\n"
        "Output @ error    :    \t\t\t\t\t 3.00 mA\n\n"
        "\n\nDamping\n*******\n\n"
        "Damping time 1 :       \t\t\t\t\t0.100 s\n\n"
        "Damping time sw @ :    \t\t\t\t\t20.0 %FS\n\n"
        "Damping time sw hys :  \t\t\t\t\t 5.0 %FS\n\n"
        "Damping time 2 :       \t\t\t\t\t0.100 s\n\n"
        "\n\nRelays\n******\n\n"
        "Relay 1 contact type : \t\t\t\t\tNC\n\n"
        "Relay 1 sw @ :         \t\t\t\t\t25.0 %FS\n\n"
        "Relay 1 sw hys :       \t\t\t\t\t 5.0 %FS\n\n"
        "Relay 2 contact type : \t\t\t\t\tNO\n\n"
        "Relay 2 sw @ :         \t\t\t\t\t75.0 %FS\n\n"
        "Relay 2 sw hys :       \t\t\t\t\t 5.0 %FS\n\n"
        "\n\nCalibration table\n*****************\n\nGauge reading\t\tPointer position\tOutput current\n"
        "--------------------------------------------------------------\n\n"
        "  0.0 units \t\t225.0 deg\t\t 4.0 mA\n"
        "100.0 units \t\t135.0 deg\t\t20.0 mA\n");
    EXPECT_EQ(ReportText(FactoryG100()), expected);
    EXPECT_EQ(DefaultReportName(FactoryG100()), "G100-SN17");
}

TEST(Report, DateUnitsAndContactTypes) {
    CalParams p = FactoryG100();
    p.cal_day = NOT_SET_8;
    p.cal_month = NOT_SET_8;
    p.cal_year = NOT_SET_16;
    SetText(p.units, "bar");
    // Both 0 and 255 must read as OFF, not just one of them.
    p.switch_0_type = 0;
    p.switch_1_type = 255;
    const std::string r = ReportText(p);
    EXPECT_EQ(LineOf(r, "Date of calibration"), "Date of calibration : \t\t\t\t\t");
    EXPECT_EQ(LineOf(r, "Gauge units"), "Gauge units :         \t\t\t\t\tbar");
    EXPECT_EQ(LineOf(r, "Relay 1 contact type"), "Relay 1 contact type : \t\t\t\t\tOFF");
    EXPECT_EQ(LineOf(r, "Relay 2 contact type"), "Relay 2 contact type : \t\t\t\t\tOFF");
    EXPECT_EQ(LineOf(r, "  0.0"), "  0.0 bar \t\t225.0 deg\t\t 4.0 mA");

    p.cal_day = 32;  // an impossible day prints no date
    p.cal_month = 3;
    EXPECT_EQ(LineOf(ReportText(p), "Date of calibration"), "Date of calibration : \t\t\t\t\t");
}

TEST(Report, PercentOfSpanWithNegativeReadings) {
    CalParams p = FactoryRecord();
    p.point_reading[0] = -200;
    p.point_reading[1] = 1200;
    // Readings are in tenths and the span runs from -200 to 1200, which is 1400 counts. 500 lies
    // 700 above the start, so it is 50 %. Dividing by the top reading alone would give a different
    // figure.
    p.switch_0_pos = ReadingToPos(p, 500);  // 50 % FS
    const std::string r = ReportText(p);
    EXPECT_EQ(LineOf(r, "Relay 1 sw @"), "Relay 1 sw @ :         \t\t\t\t\t50.0 %FS");
    EXPECT_EQ(LineOf(r, "-20.0"), "-20.0 units \t\t225.0 deg\t\t 4.0 mA");
}

TEST(Report, TableRowsStopAtTheCountOrTheFirstEmptyPoint) {
    CalParams full = FactoryRecord();
    full.no_of_points = 20;
    for (int i = 0; i < MAX_POINTS; ++i) {
        // From 190.0 degrees the positions climb in steps of 17.0 and wrap at a full turn: point
        // 10 is 3600 % 3600 = 0. A position of 0 is a valid point and must not end the table.
        full.point_pos[i] = static_cast<uint16_t>((1900 + 170 * i) % 3600);
        full.point_current[i] = static_cast<uint16_t>(512 + 100 * i);
        full.point_reading[i] = static_cast<int16_t>(50 * i);
    }
    EXPECT_EQ(Rows(ReportText(full)), 20u);

    CalParams gap = full;
    gap.no_of_points = 5;
    // The count says five, but the point at index 3 is empty, so only indexes 0 to 2 are printed.
    // The point at index 4 is set and still does not appear.
    gap.point_pos[3] = NOT_SET_16;
    EXPECT_EQ(Rows(ReportText(gap)), 3u);

    CalParams many = full;
    many.no_of_points = 255;  // never reads past the table
    EXPECT_EQ(Rows(ReportText(many)), 20u);
}

// Every count a table row can hold prints as the C formats print it, ties included.
TEST(Report, TableRowsMatchTheCFormatsForEveryCount) {
    CalParams p = FactoryRecord();
    p.no_of_points = MAX_POINTS;
    for (int first = 0; first < 65536; first += MAX_POINTS) {
        for (int i = 0; i < MAX_POINTS; ++i) {
            // The mask keeps the last table in range when MAX_POINTS does not divide 65536: counts
            // past 65535 start again at 0. Shifting by 32768 below takes the readings through the
            // whole signed range.
            const int v = (first + i) & 0xFFFF;
            p.point_current[i] = static_cast<uint16_t>(v);
            p.point_reading[i] = static_cast<int16_t>(v - 32768);
            p.point_pos[i] = static_cast<uint16_t>(v % 3600);
        }
        std::string expected;
        for (int i = 0; i < MAX_POINTS; ++i) {
            char row[128];
            // Currents are divided by 128, which is exact in binary, so real ties occur: count 32
            // is 0.25 mA, halfway between 0.2 and 0.3.
            std::snprintf(row, sizeof row, "%5.1f %s \t\t%5.1f deg\t\t%4.1f mA\r\n", p.point_reading[i] * 0.1, "units",
                          p.point_pos[i] * 0.1, p.point_current[i] / 128.0);
            expected += row;
        }
        const std::string r = ReportText(p);
        // The table is the last part of the report, so its rows are compared with the end of the
        // text.
        ASSERT_EQ(r.substr(r.size() - expected.size()), expected) << "counts from " << first;
    }
    // 383 gives 2.9921875 mA, printed as 2.99, and 3.830 s. 0xFFFF is printed as an ordinary
    // number in these two fields: 511.99 mA and 655.350 s.
    for (uint16_t v : {uint16_t{0}, uint16_t{1}, uint16_t{64}, uint16_t{383}, uint16_t{0xFFFF}}) {
        p.output_error_value = v;
        p.time_1 = v;
        char error[64], time[64];
        std::snprintf(error, sizeof error, "%5.2f mA", v / 128.0);
        std::snprintf(time, sizeof time, "%5.3f s", v * 0.01);
        const std::string r = ReportText(p);
        EXPECT_EQ(LineOf(r, "Output @ error"), std::string("Output @ error    :    \t\t\t\t\t") + error);
        EXPECT_EQ(LineOf(r, "Damping time 1"), std::string("Damping time 1 :       \t\t\t\t\t") + time);
    }
}

// A decimal comma in the user's locale must not reach the report.
TEST(Report, DecimalPointInAnyLocale) {
    // Taken before the locale is changed, as the text to compare with.
    const std::string reference = ReportText(FactoryG100());
    const char* chosen = nullptr;
    // The same locale goes by different names on different systems, and setlocale returns null for
    // one it does not have. The first that works stays active.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
    const std::string inLocale = ReportText(FactoryG100());
    // The locale belongs to the process, so it is reset before the comparison and before any later
    // test runs.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(inLocale, reference) << chosen;
}

TEST(Report, PercentValuesWithoutResultStayEmpty) {
    CalParams flat = FactoryRecord();
    // The first reading is 0 as well, so the span is 0. Switch points are a share of that span and
    // have no value, while the hysteresis is a share of the full-scale angle and fails in the next
    // record instead.
    flat.point_reading[1] = 0;  // span 0
    CalParams noAngle = FactoryRecord();
    noAngle.point_pos[1] = noAngle.point_pos[0];  // full-scale angle 0
    CalParams outside = FactoryRecord();
    // The pointer runs from 225.0 up through zero to 135.0 degrees. 180.0 lies in the part it
    // never sweeps, so it matches no reading.
    outside.sw_pos = 1800;  // outside the table
    outside.switch_1_pos = NOT_SET_16;
    CalParams noTable = FactoryRecord();
    noTable.no_of_points = 0;

    struct Case {
        const char* what;
        CalParams p;
        std::vector<std::string> emptyLines;
    };
    // The labels keep their trailing spaces, because each line must equal the label plus five
    // tabs, with nothing after them.
    const Case cases[] = {
        {"span 0", flat, {"Damping time sw @ :    ", "Relay 1 sw @ :         ", "Relay 2 sw @ :         "}},
        {"angle 0", noAngle, {"Damping time sw hys :  ", "Relay 1 sw hys :       ", "Relay 2 sw hys :       "}},
        {"outside", outside, {"Damping time sw @ :    ", "Relay 2 sw @ :         "}},
        {"no table", noTable, {"Damping time sw @ :    ", "Relay 1 sw @ :         ", "Damping time sw hys :  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string r = ReportText(c.p);
        for (const char* bad : {"inf", "nan", "INF", "NAN"}) EXPECT_EQ(r.find(bad), std::string::npos) << bad;
        for (const std::string& label : c.emptyLines) EXPECT_EQ(LineOf(r, label), label + "\t\t\t\t\t");
    }
    // One value outside the table must not empty the others: relay 1 in the same record still
    // prints.
    EXPECT_EQ(LineOf(ReportText(outside), "Relay 1 sw @"), "Relay 1 sw @ :         \t\t\t\t\t25.0 %FS");
}

TEST(Report, WriteReplacesTheFileOrKeepsTheOldOne) {
    TempDir dir;
    const std::string path = dir.File("G100-SN17.txt");
    WriteBytes(path, "old report");
    std::string error;
    ASSERT_TRUE(WriteReport(path, FactoryG100(), &error)) << error;
    EXPECT_EQ(ReadBytes(path), ReportText(FactoryG100()));

    // The folder "none" does not exist, so the file cannot be created, and the error has to name
    // the path.
    const std::string missing = dir.File("none/r.txt");
    EXPECT_FALSE(WriteReport(missing, FactoryG100(), &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    {
        // The report is longer than 100 bytes, so writing fails partway through. The limit ends
        // with this block, before the file is read again.
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Active());
        // A different record is written here, so that any part of it reaching the old file would
        // show in the comparison below.
        EXPECT_FALSE(WriteReport(path, FactoryRecord(), &error));
    }
    EXPECT_EQ(ReadBytes(path), ReportText(FactoryG100()));
    // Only the report itself remains: the failed writes left no temporary file behind.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

}  // namespace
