// The as-found record and the marks of the form fields changed against it.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "model/record/AsFound.h"

namespace {

// Time 29 is chosen to show as 0.29, and relay type 1 to show as NO, so the marks expected below
// differ from what the factory values would give.
CalParams Found() {
    CalParams p{};
    SetFactoryDefaults(p);
    p.time_1 = 29;
    p.switch_0_type = 1;
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    SetText(p.units, "bar");
    return p;
}

// The form as a Read leaves it.
FormModel FormOf(CalParams record) {
    FormModel form;
    SetupFormFields(form);
    ParamsIntoForm(form, record);
    return form;
}

// Collects the marks by control id, so the comparisons do not depend on the order in which
// ChangedFields returns them.
std::map<int, std::string> Marks(const FormModel& form, const CalParams& working, const CalParams& found) {
    std::map<int, std::string> out;
    for (const FieldMark& m : ChangedFields(form, working, found)) out[m.id] = m.asFound;
    return out;
}

}  // namespace

TEST(AsFound, KeepsTheRecordWithItsIdentityTimeAndPort) {
    const CalParams found = Found();
    const AsFoundRecord r = MakeAsFound(found, 0, "Vornel 1.0.7", "COM3");
    EXPECT_TRUE(SameParams(r.params, found));
    EXPECT_EQ(r.serialNo, "SN17");
    EXPECT_EQ(r.type, "G100");
    EXPECT_EQ(r.firmware, "Vornel 1.0.7");
    EXPECT_EQ(r.port, "COM3");
    // The text depends on the local time zone, so only its length and its agreement with
    // LocalTimeText are checked, not a fixed value.
    EXPECT_EQ(r.readAt.size(), 26u);  // "2007-03-05 14:02:11 +01:00"
    EXPECT_EQ(r.readAt, LocalTimeText(0));
}

TEST(AsFound, AnUnchangedFormHasNoMarks) {
    const CalParams found = Found();
    EXPECT_TRUE(ChangedFields(FormOf(found), found, found).empty());
}

// The working record stays equal to the found one, so each mark here can come only from the edited
// form. Values are compared, not typed text: 0.290 is still 0.29 and leaves no mark. A relay type
// is shown by three controls, and changing it marks all three with the old type.
TEST(AsFound, EachEditMarksItsOwnControlsWithTheAsFoundValue) {
    const CalParams found = Found();
    struct Case {
        const char* what;
        std::function<void(FormModel&)> edit;
        std::map<int, std::string> marks;
    } cases[] = {
        {"Time 0", [](FormModel& f) { f.Field(ID_TIME0).SetText("0.50"); }, {{ID_TIME0, "0.29"}}},
        {"same value typed differently", [](FormModel& f) { f.Field(ID_TIME0).SetText("0.290"); }, {}},
        {"emptied", [](FormModel& f) { f.Field(ID_IOUT_ERR).SetText(""); }, {{ID_IOUT_ERR, "3.00"}}},
        {"Gauge 0% position", [](FormModel& f) { f.Field(ID_POS0).SetText("220.0"); }, {{ID_POS0, "225.0"}}},
        {"RE2 hys", [](FormModel& f) { f.Field(ID_RE2_HYS).SetText("6.0"); }, {{ID_RE2_HYS, "5.0"}}},
        {"RE1 type",
         [](FormModel& f) { f.Choices().re1Type = RELAY_OFF; },
         {{ID_RE1_NO, "NO"}, {ID_RE1_NC, "NO"}, {ID_RE1_OFF, "NO"}}},
        {"serial no", [](FormModel& f) { f.Choices().serialNo = "SN18"; }, {{ID_SERIAL_NO, "SN17"}}},
        {"units", [](FormModel& f) { f.Choices().units = ""; }, {{ID_UNITS, "bar"}}},
        {"Lin.correction", [](FormModel& f) { f.Choices().linCorrection = true; }, {{ID_LIN_CORRECTION, "2 points"}}},
        {"read-only full scale is never marked", [](FormModel& f) { f.Field(ID_FS_POS).SetText("1.0"); }, {}},
        {"nor the date", [](FormModel& f) { f.Choices().lastCal = "05/03/2007"; }, {}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh form, so one edit cannot add marks to the next case.
        FormModel form = FormOf(found);
        c.edit(form);
        EXPECT_EQ(Marks(form, found, found), c.marks) << c.what;
    }
}

TEST(AsFound, ATableEditedInTheTableWindowMarksLinTable) {
    CalParams found = Found();
    found.no_of_points = 3;
    // The old end point has to be copied to index 2 before index 1 is overwritten. The new middle
    // point sits on the factory line: 1350 tenths past 2250 is position 0, with half the reading,
    // 500, and half the current range, 1536.
    found.point_pos[2] = found.point_pos[1];
    found.point_current[2] = found.point_current[1];
    found.point_reading[2] = found.point_reading[1];
    found.point_pos[1] = 0;
    found.point_current[1] = 1536;
    found.point_reading[1] = 500;
    const FormModel form = FormOf(found);
    EXPECT_TRUE(Marks(form, found, found).empty());
    // The form is not touched here. The table edit reaches ChangedFields only through the working
    // record, and the mark gives the number of points found even though that number did not
    // change.
    CalParams working = found;
    working.point_reading[1] = 510;
    EXPECT_EQ(Marks(form, working, found), (std::map<int, std::string>{{ID_LIN_TABLE, "3 points"}}));
    // A point beyond the table's end is not part of it.
    working = found;
    working.point_reading[5] = 7;
    EXPECT_TRUE(Marks(form, working, found).empty());
}

// Two records can look alike on the form and still differ in what is written. Set point 2925 is
// 675 of 2700 past the start, or 25.0 %; 2926 is 25.04 % and shows the same text. Relay types 255
// and 0 both show OFF. The stored counts differ, so the controls are marked with a value that
// reads the same as the one on display.
TEST(AsFound, AFieldLoadedFromAFileIsMarkedByTheCountWriteSends) {
    CalParams found = Found();
    found.switch_1_type = 255;  // RE2 OFF
    CalParams file = found;
    file.switch_0_pos = static_cast<uint16_t>(found.switch_0_pos + 1);  // the same 0.1 % FS as shown
    file.switch_1_type = 0;                                             // shown OFF as well
    const FormModel form = FormOf(file);
    // Confirms that both texts are equal, so the mark expected next cannot be due to a visible
    // difference.
    ASSERT_EQ(form.Field(ID_RE1_SET).Text(), FormOf(found).Field(ID_RE1_SET).Text());
    EXPECT_EQ(Marks(form, file, found),
              (std::map<int, std::string>{
                  {ID_RE1_SET, "25.0"}, {ID_RE2_NO, "OFF"}, {ID_RE2_NC, "OFF"}, {ID_RE2_OFF, "OFF"}}));
    // The same form loaded from the unit itself marks nothing.
    EXPECT_TRUE(Marks(FormOf(found), found, found).empty());
}
