// The calibration record after a read-back that differs: each field named as
// the form and the record's rows name it, its row marked, a memory byte said
// by its place.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "files/CalRecord.h"
#include "model/form/FieldInForm.h"

namespace {

// Fixes the texts and the date on top of the factory defaults, so the cases below know what they
// alter. For three points the upper point is copied from index 1 to index 2 before index 1 is
// overwritten with the middle one; the other order would lose it.
CalParams Written(int points) {
    CalParams p{};
    SetFactoryDefaults(p);
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    SetText(p.units, "bar");
    p.cal_day = 5;
    p.cal_month = 3;
    p.cal_year = 2007;
    if (points == 3) {
        p.no_of_points = 3;
        p.point_pos[2] = p.point_pos[1];
        p.point_reading[2] = p.point_reading[1];
        p.point_current[2] = p.point_current[1];
        p.point_pos[1] = 0;
        p.point_reading[1] = 500;
        p.point_current[1] = 1536;
    }
    return p;
}

// What the core says of a read-back of `back` after `written` was sent.
std::vector<FieldDifference> Described(const CalParams& written, const CalParams& back) {
    // CompareCalParams starts the list, CompareCalDate appends the date's differences to it, and
    // DescribeInForm then completes each entry in place, so it has to run last.
    std::vector<FieldDifference> out = CompareCalParams(written, back);
    CompareCalDate(written, back, out);
    for (FieldDifference& d : out) DescribeInForm(d, written, back);
    return out;
}

// The written set is not stored in the record itself: it enters only through readBackDifferences,
// while found and back become the as-found and as-left parameters.
CalRecordInfo ReadBackInfo(const CalParams& found, const CalParams& written, const CalParams& back) {
    CalRecordInfo info;
    info.asFound.params = found;
    info.asFound.readAt = "2026-12-16 03:37:13 +05:30";
    info.asLeft = back;
    info.asLeftSource = AsLeftSource::ReadBack;
    info.asLeftAt = "2026-12-16 03:40:00 +05:30";
    info.readBackDifferences = Described(written, back);
    return info;
}

// Gives the first line that begins with `start`. Callers end a row's name with a space, so that a
// longer name beginning alike is not taken; a missing line comes back as a text naming it, which
// then shows in the failed expectation.
std::string LineOf(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0) return line;
    return "(no line " + start + ")";
}

}  // namespace

TEST(CalRecordReadBack, EveryFieldTheFormShowsIsNamedAsARowOfTheRecord) {
    // Each case alters one field of a copy, the texts by one letter (SN17 to RN17). With two
    // points, no_of_points - 1 is 1, so the last-point cases touch index 1 and the final case
    // repeats one of them; with three they touch index 2 and the final case reaches the middle
    // point.
    const std::function<void(CalParams&)> stores[] = {
        [](CalParams& p) { p.output_error_value += 1; },
        [](CalParams& p) { p.time_1 += 1; },
        [](CalParams& p) { p.time_2 += 1; },
        [](CalParams& p) { p.sw_pos += 9; },
        [](CalParams& p) { p.sw_hys += 1; },
        [](CalParams& p) { p.switch_0_type = 1; },
        [](CalParams& p) { p.switch_0_pos += 9; },
        [](CalParams& p) { p.switch_0_hys += 1; },
        [](CalParams& p) { p.switch_1_type = 2; },
        [](CalParams& p) { p.switch_1_pos += 9; },
        [](CalParams& p) { p.switch_1_hys += 1; },
        [](CalParams& p) { SetText(p.serial_no, "RN17"); },
        [](CalParams& p) { SetText(p.type, "F100"); },
        [](CalParams& p) { SetText(p.units, "car"); },
        [](CalParams& p) { p.cal_day = 4; },
        [](CalParams& p) { p.cal_month = 2; },
        [](CalParams& p) { p.cal_year = 2006; },
        [](CalParams& p) { p.point_pos[0] += 1; },
        [](CalParams& p) { p.point_reading[0] += 1; },
        [](CalParams& p) { p.point_current[0] += 1; },
        [](CalParams& p) { p.point_pos[p.no_of_points - 1] += 1; },
        [](CalParams& p) { p.point_reading[p.no_of_points - 1] += 1; },
        [](CalParams& p) { p.point_current[p.no_of_points - 1] += 1; },
        [](CalParams& p) { p.point_reading[1] += 1; },
    };
    for (int points : {2, 3}) {
        const CalParams written = Written(points);
        for (std::size_t i = 0; i < std::size(stores); ++i) {
            SCOPED_TRACE(std::to_string(points) + " points, case " + std::to_string(i));
            CalParams back = written;
            stores[i](back);
            const std::vector<FieldDifference> differences = Described(written, back);
            // An empty list would let the loop below pass without checking anything.
            ASSERT_FALSE(differences.empty());
            const std::vector<CalRecordRow> rows = CalRecordRows(written, back);
            for (const FieldDifference& d : differences) {
                EXPECT_FALSE(d.label.empty()) << d.field;
                EXPECT_TRUE(
                    std::any_of(rows.begin(), rows.end(), [&](const CalRecordRow& r) { return r.field == d.label; }))
                    << d.field << " as " << d.label;
            }
        }
    }
}

TEST(CalRecordReadBack, TheRowThatDiffersIsMarkedThoughItsValuesLookAlike) {
    // The relay's set point came back one count off: the form shows 25.0 % FS for both.
    const CalParams found = Written(2);
    CalParams written = found;
    written.time_2 = 300;  // 3.00 s, a change
    CalParams back = written;
    back.switch_0_pos = 2924;
    back.time_2 = 301;
    const CalRecordInfo info = ReadBackInfo(found, written, back);

    const std::string text = CalRecordText(info);
    // The counts are given where both values print alike: 2925 and 2924 both show as 25.0 % FS,
    // while 300 and 301 already differ as 3.00 s and 3.01 s.
    EXPECT_EQ(LineOf(text, "Read-back"),
              "Read-back      : DIFFERS: the unit does not hold what was written (Time 1: written 3.00 s, read back "
              "3.01 s; RE1 setpoint: written 25.0 % FS (count 2925), read back 25.0 % FS (count 2924))");
    const std::string relay = LineOf(text, "RE1 setpoint ");
    EXPECT_NE(relay.find("25.0"), std::string::npos) << relay;
    EXPECT_EQ(relay.substr(relay.size() - std::string(READ_BACK_DIFFERS_MARK).size()), READ_BACK_DIFFERS_MARK) << relay;
    // As found (2925) and as left (2924) are a count apart here, yet the row must not be called
    // changed: both print as 25.0.
    EXPECT_EQ(relay.find("* changed"), std::string::npos) << relay;
    // time_2 is the row Time 1; it differs both from the value found and from the one written, so
    // it bears both marks.
    EXPECT_NE(LineOf(text, "Time 1 ").find("* changed, ! read back differs"), std::string::npos) << text;
    EXPECT_EQ(LineOf(text, "Time 0 ").find("!"), std::string::npos) << text;

    const std::string html = CalRecordHtml(info);
    EXPECT_NE(html.find("<tr class=\"differs\" bgcolor=\"#ffc8c8\"><td>RE1 setpoint</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr class=\"differs\" bgcolor=\"#ffc8c8\"><td>Time 1</td>"), std::string::npos) << html;
    // The plain row tag is 4 characters long, so the two positions agree only if Time 0 stands in
    // a row without class or colour. Were the cell absent, npos on the left and npos + 4, which
    // wraps to 3, on the right would differ too.
    EXPECT_EQ(html.find("<td>Time 0</td>"), html.find("<tr><td>Time 0</td>") + 4) << html;
    EXPECT_NE(html.find("RE1 setpoint: written 25.0 % FS (count 2925), read back 25.0 % FS (count 2924)"),
              std::string::npos);
}

TEST(CalRecordReadBack, AByteOutsideTheFieldsIsSaidAndMarksNoRow) {
    const CalParams written = Written(2);
    // All three sets are the same, so Described finds nothing and the byte put in below is the
    // record's only difference.
    CalRecordInfo info = ReadBackInfo(written, written, written);
    FieldDifference byte{"page 02, byte 33", "FF", "FE"};
    byte.memoryByte = true;
    info.readBackDifferences = {byte};
    const std::string text = CalRecordText(info);
    EXPECT_EQ(LineOf(text, "Read-back"),
              "Read-back      : DIFFERS: the unit does not hold what was written (page 02, byte 33: written FF, read "
              "back FE)");
    EXPECT_EQ(text.find(READ_BACK_DIFFERS_MARK), std::string::npos) << text;
    // Only a read-back marks rows.
    info = ReadBackInfo(written, written, written);
    CalParams back = written;
    back.time_1 = 11;
    info.asLeft = back;
    info.readBackDifferences = Described(written, back);
    // ReadBackInfo set the source to ReadBack; with NotReadBack no row may be marked, whatever
    // readBackDifferences holds.
    info.asLeftSource = AsLeftSource::NotReadBack;
    EXPECT_EQ(CalRecordText(info).find(READ_BACK_DIFFERS_MARK), std::string::npos);
}
