// The measured checks in the calibration record: a table per check (point,
// reference, reading, the expected, reported and metered currents, both
// errors, the tolerance, pass or fail), its verdict and conditions, in text
// and in HTML; "no measured check" where none was taken; every text from the
// user or the unit escaped.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "files/CalRecord.h"
#include "files/RecordChecks.h"
#include "support/SampleChecks.h"

namespace {

// Found and left are the same table and nothing was written, so the records in these tests differ
// only in their checks.
CalRecordInfo InfoWith(const CheckRecords& checks) {
    CalRecordInfo info;
    info.asFound.params = CheckedTable();
    info.asFound.readAt = "2026-12-16 10:00:00 +01:00";
    info.asLeft = CheckedTable();
    info.asLeftSource = AsLeftSource::NothingWritten;
    info.createdAt = "2026-12-16 10:45:00 +01:00";
    info.checks = checks;
    return info;
}

// Blank lines are kept as empty strings, which TextTable needs to find the end of a table.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A plain-text table line cut at its column gaps (two spaces or more).
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t gap = line.find("  ", at);
        // On the last cell gap is npos, and substr then takes the rest of the line. Single spaces
        // don't split, so "3: 50.0" and "FAIL reading" each stay one cell.
        cells.push_back(line.substr(at, gap - at));
        if (gap == std::string::npos) break;
        // With nothing but blanks left this gives npos, which ends the loop without adding an
        // empty cell.
        at = line.find_first_not_of(' ', gap);
    }
    return cells;
}

// The table lines of the text section headed `heading`: its column line first.
std::vector<std::vector<std::string>> TextTable(const std::string& text, const std::string& heading) {
    const std::vector<std::string> lines = Lines(text);
    std::vector<std::vector<std::string>> table;
    // Walks first to the heading and then to the line starting with "Point". If either is missing,
    // the index runs to the end and the table comes back empty, so the size checks in the tests
    // fail instead of an index going out of range.
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != heading) ++i;
    while (i < lines.size() && lines[i].rfind("Point", 0) != 0) ++i;
    // A blank line ends the table. The rule of dashes under the column names is left out.
    for (; i < lines.size() && !lines[i].empty(); ++i)
        if (lines[i].find_first_not_of("- ") != std::string::npos) table.push_back(Cells(lines[i]));
    return table;
}

TEST(CalRecordChecks, TheTextHoldsATablePerCheckWithItsNumbers) {
    const std::string text = CalRecordText(InfoWith({AsFoundSample(), AsLeftSample()}));
    EXPECT_NE(text.find("\nCheck as found : FAIL (3 of 5 points pass), taken 2026-12-16 10:05:00 +01:00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nCheck as left  : PASS (5 of 5 points pass), taken 2026-12-16 10:40:00 +01:00\n"),
              std::string::npos);
    EXPECT_EQ(text.find(NO_MEASURED_CHECK), std::string::npos);

    const auto found = TextTable(text, "Measured check as found");
    ASSERT_EQ(found.size(), 6u) << text;
    EXPECT_EQ(found[0], (std::vector<std::string>{"Point (bar)", "Reference (bar)", "Reading (bar)", "Expected (mA)",
                                                  "Reported (mA)", "Meter (mA)", "Reading error (%)",
                                                  "Current error (%)", "Tolerance (%)", "Result"}));
    // By hand: 51.0 - 50.2 = +0.8 % of 100 bar; the table gives 50.2 bar
    // 4 + 0.502 * 16 = 12.032 mA, so 12.000 mA is -0.2 % of 16 mA.
    EXPECT_EQ(found[3], (std::vector<std::string>{"3: 50.00", "50.20", "51.00", "12.032", "12.000", "-", "+0.8000",
                                                  "-0.2000", "\u00B10.5", "FAIL reading"}));
    // 15.90 mA against 16 mA: -0.625 % of 16 mA.
    EXPECT_EQ(found[4], (std::vector<std::string>{"4: 75.00", "75.00", "75.20", "16.000", "15.900", "-", "+0.2000",
                                                  "-0.6250", "\u00B10.5", "FAIL current"}));
    EXPECT_EQ(found[1].back(), "pass");
    EXPECT_NE(text.find("Verdict        : FAIL (3 of 5 points pass)\n"), std::string::npos);
    EXPECT_NE(text.find("Conditions     : tolerance \u00B10.5 % of the gauge span for the reading, \u00B10.5 % of "
                        "the current span for the current; each point taken once the reading stayed within 0.1 % of "
                        "the span for 2 s; test points 0, 25, 50, 75, 100 % of the span, rising; loop current as the "
                        "unit reported it (no external meter)\n"),
              std::string::npos)
        << text;

    const auto left = TextTable(text, "Measured check as left");
    ASSERT_EQ(left.size(), 6u) << text;
    // The meter's 12.01 mA is judged, the unit's 12.000 kept beside it.
    EXPECT_EQ(left[2], (std::vector<std::string>{"2: 50.00", "50.00", "50.10", "12.000", "12.000", "12.010", "+0.1000",
                                                 "+0.0625", "\u00B10.25 / \u00B10.2", "pass"}));
    EXPECT_EQ(left[4][0], "4: 50.00 down");
    EXPECT_EQ(left[5][0], "5: 0.00 down");
    EXPECT_NE(text.find("rising then falling; loop current read on an external meter"), std::string::npos);
    // The checks follow the parameter table, as found first.
    EXPECT_LT(text.find("RE2 hys"), text.find("Measured check as found"));
    EXPECT_LT(text.find("Measured check as found"), text.find("Measured check as left"));
}

// One count of decimals per column, whatever the numbers: gauge values 2,
// currents 3 (the unit's 1/128 mA steps and the table's exact expectation
// rounded to them), errors 4 with their sign.
TEST(CalRecordChecks, EachColumnHasOneCountOfDecimals) {
    CheckPlan plan;
    plan.points = {0.0, 22.22, 100.0};
    plan.meter = true;
    // 967/128 mA reported (7.5546875), the meter's 7.5; 22.22 bar expects 4 + 0.2222 * 16 = 7.5552 mA.
    const CheckRecord check = JudgedCheck(CheckStage::AsFound, plan,
                                          {{0.0, 0.05, 4.0, std::nullopt, 4.0},
                                           {22.22, 22.25, 967.0 / 128.0, std::nullopt, 7.5},
                                           {100.0, 100.0, 2559.0 / 128.0, 100.0, 19.9921875}},
                                          "2026-12-16 10:05:00 +01:00");
    const auto table = TextTable(CalRecordText(InfoWith({check, std::nullopt})), "Measured check as found");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1], (std::vector<std::string>{"1: 0.00", "0.00", "0.05", "4.000", "4.000", "4.000", "+0.0500",
                                                  "0.0000", "\u00B10.5", "pass"}));
    // (7.5 - 7.5552) / 16 = -0.345 %; 22.25 - 22.22 = +0.03 % of 100 bar.
    EXPECT_EQ(table[2], (std::vector<std::string>{"2: 22.22", "22.22", "22.25", "7.555", "7.555", "7.500", "+0.0300",
                                                  "-0.3450", "\u00B10.5", "pass"}));
    EXPECT_EQ(table[3], (std::vector<std::string>{"3: 100.00", "100.00", "100.00", "20.000", "19.992", "19.992",
                                                  "0.0000", "-0.0488", "\u00B10.5", "pass"}));
}

// A point taken as it stood, or partly from polls outside the span, says so
// in its result, in text and in HTML (and so in the PDF, which draws the rows).
TEST(CalRecordChecks, APointTakenUnsettledOrPartlyOutsideTheSpanSaysSo) {
    CheckRecord found = AsFoundSample();
    found.points[0].outsideShare = 0.25;
    found.points[1].unsettled = true;
    found.points[2].unsettled = true;
    found.points[2].outsideShare = 0.004;
    const std::string text = CalRecordText(InfoWith({found, std::nullopt}));
    const auto table = TextTable(text, "Measured check as found");
    ASSERT_EQ(table.size(), 6u) << text;
    EXPECT_EQ(table[1].back(), "pass (25 % of the polls outside the span)");
    EXPECT_EQ(table[2].back(), "pass (taken unsettled)");
    EXPECT_EQ(table[3].back(), "FAIL reading (taken unsettled; 1 % of the polls outside the span)");
    EXPECT_EQ(table[4].back(), "FAIL current");
    EXPECT_NE(CalRecordHtml(InfoWith({found, std::nullopt})).find("pass (taken unsettled)"), std::string::npos);
}

TEST(CalRecordChecks, ARecordWithoutACheckSaysSo) {
    const std::string none = CalRecordText(InfoWith({}));
    // Matching both summary lines in one string also fixes their order and that nothing stands
    // between them.
    EXPECT_NE(none.find("\nCheck as found : no measured check\nCheck as left  : no measured check\n"),
              std::string::npos)
        << none;
    // The capital M makes this look for the section heading. The "no measured check" of the
    // summary doesn't match it.
    EXPECT_EQ(none.find("Measured check"), std::string::npos);
    const std::string html = CalRecordHtml(InfoWith({}));
    EXPECT_NE(html.find("<tr><th align=\"left\">Check as found</th><td>no measured check</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><th align=\"left\">Check as left</th><td>no measured check</td></tr>"), std::string::npos);
    EXPECT_EQ(html.find("Measured check"), std::string::npos);

    // Only one taken: the other still says it was not.
    const std::string onlyLeft = CalRecordText(InfoWith({std::nullopt, AsLeftSample()}));
    // Each summary line depends on its own check, so the missing one neither hides nor changes the
    // other.
    EXPECT_NE(onlyLeft.find("\nCheck as found : no measured check\nCheck as left  : PASS"), std::string::npos);
    EXPECT_EQ(onlyLeft.find("Measured check as found"), std::string::npos);
    EXPECT_NE(onlyLeft.find("Measured check as left"), std::string::npos);
}

TEST(CalRecordChecks, TheHtmlHoldsTheSameTableWithFailingRowsMarked) {
    const std::string html = CalRecordHtml(InfoWith({AsFoundSample(), AsLeftSample()}));
    EXPECT_NE(html.find("<h3 class=\"check\">Measured check as found</h3>"), std::string::npos);
    EXPECT_NE(html.find("<h3>Measured check as left</h3>"), std::string::npos);
    EXPECT_NE(html.find("<tr><th align=\"left\">Verdict</th><td>FAIL (3 of 5 points pass)</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr class=\"fails\" bgcolor=\"#ffc8c8\"><td align=\"right\">3: 50.00</td><td align=\"right\">"
                        "50.20</td><td align=\"right\">51.00</td><td align=\"right\">12.032</td><td align=\"right\">"
                        "12.000</td><td align=\"right\">-</td><td align=\"right\">+0.8000</td><td align=\"right\">"
                        "-0.2000</td><td align=\"right\">\u00B10.5</td><td class=\"result\">FAIL reading</td></tr>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<tr><td align=\"right\">2: 25.00</td>"), std::string::npos);
    // Headings in two lines, each word whole; two tolerances one over the other.
    EXPECT_NE(html.find("<th align=\"right\">Reference<br>(bar)</th><th align=\"right\">Reading<br>(bar)</th>"),
              std::string::npos);
    EXPECT_NE(html.find("<th align=\"right\">Reading<br>error (%)</th>"), std::string::npos);
    EXPECT_NE(html.find("<th align=\"left\">Result</th>"), std::string::npos);
    EXPECT_NE(html.find("<td align=\"right\">\u00B10.25 /<br>\u00B10.2</td>"), std::string::npos);
    // Two failing rows, both in the as-found check.
    std::size_t fails = 0;
    for (std::size_t at = html.find("class=\"fails\""); at != std::string::npos;
         at = html.find("class=\"fails\"", at + 1))
        ++fails;
    EXPECT_EQ(fails, 2u);
    EXPECT_LT(html.find(">Measured check as found"), html.find("</body>"));
}

TEST(CalRecordChecks, TextsFromTheUserAndTheUnitAreEscaped) {
    CheckPlan plan;
    plan.points = {0.0, 100.0};
    plan.meter = true;
    CheckRecord check = JudgedCheck(CheckStage::AsFound, plan,
                                    {{0.0, 0.0, 4.0, std::nullopt, 4.0}, {100.0, 100.0, 20.0}}, "<script>&\x1b[2J");
    check.points[1].message = "no <meter> & \"value\"";
    CalRecordInfo info = InfoWith({check, std::nullopt});
    SetText(info.asFound.params.units, "<b>");

    const std::string html = CalRecordHtml(info);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<meter>"), std::string::npos);
    EXPECT_NE(html.find("<td>&lt;script&gt;&amp;?[2J</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<th align=\"right\">Point<br>(&lt;b&gt;)</th>"), std::string::npos);
    EXPECT_NE(html.find("no verdict: no &lt;meter&gt; &amp; &quot;value&quot;</td>"), std::string::npos);

    const std::string text = CalRecordText(info);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_NE(text.find("Taken          : <script>&?[2J\n"), std::string::npos) << text;
    const auto table = TextTable(text, "Measured check as found");
    ASSERT_EQ(table.size(), 3u) << text;
    EXPECT_EQ(table[0][0], "Point (<b>)");
    // No verdict: no expectation, no errors; what was taken stays.
    EXPECT_EQ(table[2], (std::vector<std::string>{"2: 100.00", "100.00", "100.00", "-", "20.000", "-", "-", "-",
                                                  "\u00B10.5", "no verdict: no <meter> & \"value\""}));
    EXPECT_NE(text.find("Check as found : FAIL (1 of 2 points pass)"), std::string::npos);
}

}  // namespace

// The standards a check was taken with, as they stood then, in its section;
// one used past its due date marked there and in the summary. A check with
// none keeps the record it always had.
TEST(CalRecordChecksReferences, TheStandardsUsedAreNamedAndAnOverdueOneMarked) {
    CheckRecord found = AsFoundSample();
    const std::string before = CalRecordText(InfoWith({found, std::nullopt}));
    found.references = {{"PR-07", "pressure reference", "8841", "C-1", "2027-03-31", "0.02 % FS", false},
                        {"CM-2", "current meter", "", "K-7", "2026-12-01", "", true}};
    const std::string text = CalRecordText(InfoWith({found, std::nullopt}));
    EXPECT_NE(text.find("References     : PR-07 (pressure reference, serial 8841, certificate C-1, due 2027-03-31, "
                        "0.02 % FS); CM-2 (current meter, certificate K-7, due 2026-12-01, USED OVERDUE)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Check as found : FAIL (3 of 5 points pass), taken 2026-12-16 10:05:00 +01:00, with a "
                        "reference standard past its due date\n"),
              std::string::npos)
        << text;
    const std::string html = CalRecordHtml(InfoWith({found, std::nullopt}));
    EXPECT_NE(html.find("<tr><th align=\"left\">References</th><td>PR-07 (pressure reference, serial 8841"),
              std::string::npos)
        << html;
    found.references.clear();
    EXPECT_EQ(CalRecordText(InfoWith({found, std::nullopt})), before);
}
