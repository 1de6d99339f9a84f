/*
 * Tests for the calibration record: two CalParams sets, as found and as left, go in, and display
 * rows, plain text or HTML come out. TwoPoint and Table build raw sets whose numbers convert to
 * values easily worked by hand, and Info wraps two sets with the identity and times that the text
 * and the HTML print. The row tests find rows by field name through RowOf and list the marked ones
 * through ChangedNames, while the text and HTML tests search the output for exact fragments.
 * Wording, field names and column spacing are therefore part of what is pinned down here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "files/CalRecord.h"

namespace {

// Raw units, as the rows show them: positions and readings in tenths, currents in 1/128 mA, times
// in hundredths of a second. So 2250 is 225.0 deg, 1000 is 100.0 bar and 512 / 128 is 4.00 mA.
CalParams TwoPoint() {
    CalParams p{};
    // The defaults go in first so that the values set below win over them.
    SetFactoryDefaults(p);
    p.no_of_points = 2;
    p.point_pos[0] = 2250;
    p.point_reading[0] = 0;
    p.point_current[0] = 512;  // 4.00 mA
    p.point_pos[1] = 1350;
    p.point_reading[1] = 1000;
    p.point_current[1] = 2560;  // 20.00 mA
    p.output_error_value = 384;  // 3.00 mA
    p.time_1 = 150;              // 1.50 s
    p.time_2 = 50;
    p.switch_0_type = 1;  // NO
    p.switch_1_type = NOT_SET_8;  // OFF
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    SetText(p.units, "bar");
    return p;
}

// The middle point takes index 1, so the 100% end that TwoPoint put there is repeated at index 2.
// Positions run from 225.0 up past 360 to 0.0 and on to 135.0, which puts 0.0 deg exactly half
// way, with half the reading and 1536 / 128 = 12.00 mA.
CalParams Table() {
    CalParams p = TwoPoint();
    p.no_of_points = 3;
    p.point_pos[1] = 0;
    p.point_reading[1] = 500;
    p.point_current[1] = 1536;  // 12.00 mA
    p.point_pos[2] = 1350;
    p.point_reading[2] = 1000;
    p.point_current[2] = 2560;
    return p;
}

// Type and serial number are taken from the found set, so the identity line and the rows agree
// unless a test changes one of them later. The notes, the as-found source and the read-back
// differences stay empty; tests that need them fill them in.
CalRecordInfo Info(const CalParams& found, const CalParams& left) {
    CalRecordInfo info;
    info.asFound.params = found;
    info.asFound.readAt = "2026-12-15 09:00:00";
    info.asFound.type = TextOf(found.type);
    info.asFound.serialNo = TextOf(found.serial_no);
    info.asFound.firmware = "Vornel 1.0.7";
    info.asFound.port = "/dev/ttyUSB0";
    info.asLeft = left;
    info.asLeftSource = AsLeftSource::ReadBack;
    info.asLeftAt = "2026-12-15 09:10:00";
    info.createdAt = "2026-12-15 09:11:00";
    info.toolVersion = "vornel-cli 9.8.7";
    return info;
}

// The reference points into rows, so the vector has to outlive it: keep the rows in a named
// variable when the result is used past one statement.
const CalRecordRow& RowOf(const std::vector<CalRecordRow>& rows, const std::string& field) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const CalRecordRow& r) { return r.field == field; });
    if (it == rows.end()) {
        // ADD_FAILURE records the failure but does not leave the function, so a valid reference is
        // still needed. The static row outlives the call, where a local one would dangle.
        ADD_FAILURE() << "no row " << field;
        static const CalRecordRow none{};
        return none;
    }
    return *it;
}

// The names keep the order of the rows, so comparing whole lists checks the row order as well.
std::vector<std::string> ChangedNames(const std::vector<CalRecordRow>& rows) {
    std::vector<std::string> names;
    for (const CalRecordRow& r : rows)
        if (r.changed) names.push_back(r.field);
    return names;
}

TEST(CalRecordRows, BothSetsInEngineeringUnits) {
    CalParams left = TwoPoint();
    left.output_error_value = 448;  // 3.50 mA
    left.time_1 = 200;
    const std::vector<CalRecordRow> rows = CalRecordRows(TwoPoint(), left);

    struct Case {
        const char* field;
        const char* unit;
        const char* found;
        const char* left;
    };
    // The full scale position follows from the two end points: from 225.0 up past 360 to 135.0 is
    // 135.0 - 225.0 + 360.0 = 270.0 deg.
    const Case cases[] = {
        {"Gauge 0% position", "deg", "225.0", "225.0"},
        {"Gauge 100% reading", "bar", "100.0", "100.0"},
        {"Full Scale position", "deg", "270.0", "270.0"},
        {"Iout @ 0%", "mA", "4.00", "4.00"},
        {"Iout ERR", "mA", "3.00", "3.50"},
        {"Time 0", "s", "1.50", "2.00"},
        {"RE1 contact", "", "NO", "NO"},
        {"RE2 contact", "", "OFF", "OFF"},
        {"Type", "", "G100", "G100"},
        {"Lin.correction", "", "off (2 points)", "off (2 points)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const CalRecordRow& row = RowOf(rows, c.field);
        EXPECT_EQ(row.unit, c.unit);
        EXPECT_EQ(row.asFound, c.found);
        EXPECT_EQ(row.asLeft, c.left);
    }
    // The whole list is compared, so a mark on a row that did not change fails here too.
    EXPECT_EQ(ChangedNames(rows), (std::vector<std::string>{"Iout ERR", "Time 0"}));
}

TEST(CalRecordRows, PercentOfFullScaleAndNoResult) {
    CalParams found = TwoPoint();
    found.switch_0_pos = 0;  // 0.0 deg: half way from 225.0 up to 135.0
    found.switch_0_hys = 27;  // 2.7 deg of 270.0
    CalParams left = found;
    left.switch_0_pos = NOT_SET_16;  // no reading: no percentage
    const std::vector<CalRecordRow> rows = CalRecordRows(found, left);
    EXPECT_EQ(RowOf(rows, "RE1 setpoint").unit, "% FS");
    EXPECT_EQ(RowOf(rows, "RE1 setpoint").asFound, "50.0");
    // A value missing on one side only counts as a change: "50.0" against "-".
    EXPECT_EQ(RowOf(rows, "RE1 setpoint").asLeft, "-");
    EXPECT_TRUE(RowOf(rows, "RE1 setpoint").changed);
    // The hysteresis is a width, so it is divided by the span without taking off the 225.0 start:
    // 2.7 / 270.0 is 1.0%.
    EXPECT_EQ(RowOf(rows, "RE1 hys").asFound, "1.0");
    EXPECT_FALSE(RowOf(rows, "RE1 hys").changed);
}

TEST(CalRecordRows, AnAsLeftEqualToTheAsFoundMarksNothing) {
    EXPECT_TRUE(ChangedNames(CalRecordRows(Table(), Table())).empty());
    EXPECT_TRUE(ChangedNames(CalRecordRows(TwoPoint(), TwoPoint())).empty());
    CalRecordInfo info = Info(TwoPoint(), TwoPoint());
    EXPECT_EQ(CalRecordText(info).find("* changed"), std::string::npos);
    EXPECT_NE(CalRecordText(info).find("Changed fields : 0\n"), std::string::npos);
}

TEST(CalRecordRows, TableModeListsEveryPointOfEitherSet) {
    CalParams left = TwoPoint();  // the table cut back to its end points
    const std::vector<CalRecordRow> rows = CalRecordRows(Table(), left);
    EXPECT_EQ(RowOf(rows, "Lin.correction").asFound, "on (3 points)");
    EXPECT_EQ(RowOf(rows, "Point 2 position").asFound, "0.0");
    EXPECT_EQ(RowOf(rows, "Point 2 reading").asFound, "50.0");
    EXPECT_EQ(RowOf(rows, "Point 2 reading").unit, "bar");
    EXPECT_EQ(RowOf(rows, "Point 2 current").asFound, "12.00");
    // Points are paired by index, not by position: index 1 is the middle of the table but the 100%
    // end of the two-point set, so 0.0 stands beside 135.0.
    EXPECT_EQ(RowOf(rows, "Point 2 position").asLeft, "135.0");
    EXPECT_EQ(RowOf(rows, "Point 3 position").asFound, "135.0");
    EXPECT_EQ(RowOf(rows, "Point 3 position").asLeft, "-");
    EXPECT_TRUE(RowOf(rows, "Point 3 current").changed);
    EXPECT_FALSE(RowOf(rows, "Point 1 position").changed);
    // rfind with start 0 is a prefix test. The longer set decides the count: 3 points with a
    // position, reading and current row each make 9.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const CalRecordRow& r) { return r.field.rfind("Point ", 0) == 0; }),
              9);
    // Two-point sets list no table.
    const std::vector<CalRecordRow> plain = CalRecordRows(TwoPoint(), TwoPoint());
    EXPECT_TRUE(std::none_of(plain.begin(), plain.end(), [](const CalRecordRow& r) { return r.field.rfind("Point ", 0) == 0; }));
}

TEST(CalRecordText, HoldsIdentityBothSetsAndTheMarks) {
    CalParams left = TwoPoint();
    // The row for time_2 is named "Time 1", and the one for time_1 "Time 0".
    left.time_2 = 300;
    CalRecordInfo info = Info(TwoPoint(), left);
    const std::string text = CalRecordText(info);
    for (const char* expected :
         {"Unit           : type G100, serial no SN17, firmware Vornel 1.0.7\n", "Port           : /dev/ttyUSB0\n",
          "Tool version   : vornel-cli 9.8.7\n", "Record made    : 2026-12-15 09:11:00\n",
          "As found       : read 2026-12-15 09:00:00\n",
          "As left        : read back from the unit after the write, 2026-12-15 09:10:00\n",
          "Read-back      : verified: the unit holds what was written\n", "Changed fields : 1\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // Columns: field, unit, as found, as left, mark.
    EXPECT_NE(text.find("Time 1               s     0.50            3.00            * changed\n"), std::string::npos) << text;
    // An unchanged row ends right after its as-left value, with no padding where the mark would
    // be.
    EXPECT_NE(text.find("Time 0               s     1.50            1.50\n"), std::string::npos) << text;
}

TEST(CalRecordText, ReadBackAndAsLeftSourcesAreSaid) {
    CalRecordInfo info = Info(TwoPoint(), TwoPoint());
    // A difference is quoted with the raw field name and raw numbers, 50 and 51, not as 0.50 s and
    // 0.51 s.
    info.readBackDifferences = {{"time_2", "50", "51"}};
    EXPECT_EQ(ReadBackText(info),
              "DIFFERS: the unit does not hold what was written (time_2: written 50, read back 51)");
    // The time_2 difference is still in info from here on, yet the read-back line no longer
    // mentions it: the as-left source is decided on before the list of differences.
    info.asLeftSource = AsLeftSource::NothingWritten;
    info.notes = {"The form holds changes that were not written."};
    const std::string text = CalRecordText(info);
    EXPECT_NE(text.find("As left        : nothing was written since the Read: the unit is left as found\n"),
              std::string::npos);
    EXPECT_NE(text.find("Read-back      : none: nothing was written\n"), std::string::npos);
    EXPECT_NE(text.find("\nNotes\n- The form holds changes that were not written.\n"), std::string::npos);
    info.asLeftSource = AsLeftSource::NotReadBack;
    EXPECT_NE(CalRecordText(info).find("As left        : what was written, 2026-12-15 09:10:00 (not read back: unchecked)\n"
                                       "Read-back      : NOT DONE: the write was not read back\n"),
              std::string::npos);
    info.asLeftSource = AsLeftSource::UnitMemory;
    info.asFoundSource = "found.cal";
    EXPECT_NE(CalRecordText(info).find("As found       : read 2026-12-15 09:00:00, from found.cal\n"),
              std::string::npos);
}

TEST(CalRecordEscaping, OddTextsFromTheUnitAndTheUser) {
    struct Case {
        std::string raw;
        std::string html;
        std::string plain;
    };
    // Bytes that form valid UTF-8 pass; others are taken singly as Latin-1. So 0xE4 becomes &#228;
    // in HTML and C3 A4 in plain text, and the cut-off E2 82 becomes two characters, 226 and 130.
    // Each control character turns into one "?", while the printable "[2J" after the escape stays.
    const Case cases[] = {
        {"<b>x</b>", "&lt;b&gt;x&lt;/b&gt;", "<b>x</b>"},
        {"A&B", "A&amp;B", "A&B"},
        {"\"q\" 'r'", "&quot;q&quot; &#39;r&#39;", "\"q\" 'r'"},
        {"\xC3\xA4rger", "\xC3\xA4rger", "\xC3\xA4rger"},       // UTF-8 passes
        {"\xE4rger", "&#228;rger", "\xC3\xA4rger"},             // a Latin-1 byte is its character
        {"a\x1b[2Jb\n", "a?[2Jb?", "a?[2Jb?"},                  // no terminal control, no line break
        {"\xE2\x82", "&#226;&#130;", "\xC3\xA2\xC2\x82"},       // a cut-off sequence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(HtmlEscape(c.raw), c.html);
        CalRecordInfo info = Info(TwoPoint(), TwoPoint());
        info.port = c.raw;
        EXPECT_NE(CalRecordHtml(info).find("<td>" + c.html + "</td>"), std::string::npos);
        EXPECT_NE(CalRecordText(info).find("Port           : " + c.plain + "\n"), std::string::npos);
    }
}

TEST(CalRecordEscaping, EveryTextInTheHtmlIsEscaped) {
    // The rows read these texts from the parameters and the identity line reads them from
    // info.asFound, so markup has to be present on both routes.
    CalParams found = TwoPoint();
    SetText(found.type, "<G&1>");
    SetText(found.serial_no, "\"SN\"");
    SetText(found.units, "<u>");
    CalRecordInfo info = Info(found, TwoPoint());
    info.asFound.type = TextOf(found.type);
    info.asFound.serialNo = TextOf(found.serial_no);
    info.asFound.firmware = "<fw>";
    info.asFoundSource = "dir/<found>.cal";
    info.notes = {"<script>"};
    const std::string html = CalRecordHtml(info);
    // The page's own markup must not hold these strings either: a plain <u> tag in it would fail
    // this loop.
    for (const char* raw : {"<G&1>", "\"SN\"", "<u>", "<fw>", "<found>", "<script>"})
        EXPECT_EQ(html.find(raw), std::string::npos) << raw;
    EXPECT_NE(html.find("type &lt;G&amp;1&gt;, serial no &quot;SN&quot;, firmware &lt;fw&gt;"), std::string::npos);
    // When the two sets differ in their units, the one unit cell shows both, as found first.
    EXPECT_NE(html.find("<td>&lt;u&gt; / bar</td>"), std::string::npos);
    EXPECT_NE(html.find("<li>&lt;script&gt;</li>"), std::string::npos);
}

TEST(CalRecordHtml, MarksChangedRowsAndHoldsBothSets) {
    CalParams left = Table();
    left.point_current[1] = 1600;  // 12.50 mA
    const std::string html = CalRecordHtml(Info(Table(), left));
    // The mark is given as colour and as text, so it does not depend on the colour being shown.
    EXPECT_NE(html.find("<tr class=\"changed\" bgcolor=\"#fff0b3\"><td>Point 2 current</td><td>mA</td>"
                        "<td align=\"right\">12.00</td><td align=\"right\">12.50</td><td>* changed</td></tr>"),
              std::string::npos)
        << html;
    // An unchanged row keeps an empty last cell, so every row here has five columns.
    EXPECT_NE(html.find("<tr><td>Point 2 position</td><td>deg</td><td align=\"right\">0.0</td>"
                        "<td align=\"right\">0.0</td><td></td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
}

}  // namespace
