#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "model/form/LinTableEditor.h"
#include "support/SampleRecords.h"

namespace {

// Answers the editor's questions from a script and records everything asked.
class ScriptedTableDialogs : public TableDialogs {
public:
    // A question with no answer left fails the test and counts as No, so tests that expect silence
    // need only leave the script empty.
    bool AskYes(const char* question) override {
        questions.emplace_back(question);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question;
            return false;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void ShowError(const char* message) override { errors.emplace_back(message); }

    // Answers are used up from the front, while questions and errors pile up for the whole test.
    // Later checks therefore count from the start of the test, not from the last call.
    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
};

class LinTableEditorTest : public ::testing::Test {
protected:
    std::string Text(int row, TableColumn column) { return fields.Field(row, column).Text(); }
    // Leaving the field is part of typing here: FocusLost brings the value into bounds and
    // reformats it, so "80" reads back as "80.0". The record is not touched yet.
    void Type(int row, TableColumn column, const std::string& text) {
        fields.Field(row, column).SetText(text);
        fields.Field(row, column).FocusLost();
    }

    // The editor works on these two objects, so they must be declared before it to be constructed
    // first and destroyed last.
    NumericTableFields fields;
    ScriptedTableDialogs dialogs;
    LinTableEditor editor{fields, dialogs};
};

TEST_F(LinTableEditorTest, DefaultTableShowsTwoRowsAndPasses) {
    EXPECT_EQ(editor.Load(FactoryRecord()), "02");
    EXPECT_EQ(Text(0, TableColumn::Position), "225.0");
    EXPECT_EQ(Text(0, TableColumn::Reading), "0.0");
    EXPECT_EQ(Text(0, TableColumn::Current), "4.00");
    EXPECT_EQ(Text(1, TableColumn::Position), "135.0");
    EXPECT_EQ(Text(1, TableColumn::Reading), "100.0");
    EXPECT_EQ(Text(1, TableColumn::Current), "20.00");
    EXPECT_TRUE(fields.RowEnabled(0));
    EXPECT_TRUE(fields.RowEnabled(1));
    for (int row = 2; row < MAX_POINTS; ++row) {
        EXPECT_FALSE(fields.RowEnabled(row)) << row;
        for (int c = 0; c < TABLE_COLUMNS; ++c) EXPECT_EQ(Text(row, static_cast<TableColumn>(c)), "") << row;
    }
    EXPECT_TRUE(editor.OnOk());
    EXPECT_TRUE(dialogs.errors.empty());
    // Going from record to text and back must lose nothing, or pressing OK on an untouched table
    // would alter the calibration.
    EXPECT_TRUE(SameParams(editor.Params(), FactoryRecord()));
}

TEST_F(LinTableEditorTest, TwoToFivePointsSpacesEvenly) {
    editor.Load(FactoryRecord());
    dialogs.answers = {true};
    EXPECT_EQ(editor.OnPointsFocusLost("5"), "05");
    ASSERT_EQ(dialogs.questions, std::vector<std::string>{LINTAB_QUESTION_NEW_TABLE});
    // The pointer runs from 225.0 up through 0.0 to 135.0, a span of 1350 - 2250 + 3600 = 2700
    // tenths. Four equal steps of 675 give 2250, 2925, 3600, 4275 and 4950, and the last three
    // wrap by 3600 to 0, 675 and 1350.
    const char* pos[] = {"225.0", "292.5", "0.0", "67.5", "135.0"};
    const char* reading[] = {"0.0", "25.0", "50.0", "75.0", "100.0"};
    const char* current[] = {"4.00", "8.00", "12.00", "16.00", "20.00"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(i, TableColumn::Position), pos[i]) << i;
        EXPECT_EQ(Text(i, TableColumn::Reading), reading[i]) << i;
        EXPECT_EQ(Text(i, TableColumn::Current), current[i]) << i;
        EXPECT_TRUE(fields.RowEnabled(i));
    }
    EXPECT_FALSE(fields.RowEnabled(5));
    EXPECT_EQ(editor.Params().no_of_points, 5);
    // The wrapped position is a real 0, which must stay distinct from the NOT_SET_16 mark in the
    // unused row after the last point.
    EXPECT_EQ(editor.Params().point_pos[2], 0);
    EXPECT_EQ(editor.Params().point_pos[5], NOT_SET_16);
    EXPECT_TRUE(editor.OnOk());
}

TEST_F(LinTableEditorTest, ShrinkingKeepsFirstAndOldLastPoint) {
    editor.Load(TableRecord({2250, 2925, 0, 675, 1350}, {0, 250, 500, 750, 1000}, {512, 1024, 1536, 2048, 2560}));
    Type(4, TableColumn::Reading, "90");  // an edit not yet in the record travels along
    dialogs.answers = {true};
    EXPECT_EQ(editor.OnPointsFocusLost("03"), "03");
    const CalParams& p = editor.Params();
    // The old fifth point becomes the third, and the middle one is spaced anew between the ends:
    // position (2250 + 1350) / 2 = 1800 would lie on the wrong side, so the wrapped span of 2700
    // gives 2250 + 1350 = 3600, stored as 0. The reading is (0 + 900) / 2 = 450 with the typed 90
    // as the end, and the current (512 + 2560) / 2 = 1536.
    EXPECT_EQ(p.no_of_points, 3);
    EXPECT_EQ(p.point_pos[1], 0);
    EXPECT_EQ(p.point_pos[2], 1350);
    EXPECT_EQ(p.point_reading[1], 450);
    EXPECT_EQ(p.point_reading[2], 900);
    EXPECT_EQ(p.point_current[1], 1536);
    // Rows past the new count are reset to the unset marks, so no old points stay behind in the
    // record.
    EXPECT_EQ(p.point_pos[3], NOT_SET_16);
    EXPECT_EQ(p.point_reading[3], NOT_SET_READING);
    EXPECT_FALSE(fields.RowEnabled(3));
    EXPECT_EQ(Text(3, TableColumn::Position), "");
}

TEST_F(LinTableEditorTest, PointCountTextIsClampedAndEmptyKeepsCount) {
    editor.Load(FactoryRecord());
    // 1 and 0 count as 2: nothing to rebuild, no question, the field shows 02.
    EXPECT_EQ(editor.OnPointsFocusLost("1"), "02");
    EXPECT_EQ(editor.OnPointsFocusLost("0"), "02");
    // Left empty: the present number stays.
    EXPECT_EQ(editor.OnPointsFocusLost(""), "02");
    EXPECT_TRUE(dialogs.questions.empty());

    dialogs.answers = {true};
    EXPECT_EQ(editor.OnPointsFocusLost("99"), "20");
    EXPECT_EQ(editor.Params().no_of_points, 20);
    EXPECT_TRUE(fields.RowEnabled(19));
    // The old last point moves to the new last row, here from row 1 to row 19.
    EXPECT_EQ(Text(19, TableColumn::Position), "135.0");

    dialogs.answers = {true};
    EXPECT_EQ(editor.OnPointsFocusLost("8"), "08");
    EXPECT_EQ(editor.OnPointsFocusLost("08"), "08");  // unchanged: no second question
    EXPECT_EQ(dialogs.questions.size(), 2u);
}

TEST(PointCountText, ParsesLeadingDigits) {
    struct Case {
        const char* text;
        int present;
        int expected;
    };
    const Case cases[] = {{"08", 5, 8},  {"8", 5, 8}, {"1", 5, 2},  {"0", 5, 2},  {"99", 5, 20},
                          {"20", 5, 20}, {"", 5, 5},  {"", 12, 12}, {"21", 3, 20}};
    for (const Case& c : cases) EXPECT_EQ(PointCountFromText(c.text, c.present), c.expected) << c.text;
}

TEST_F(LinTableEditorTest, DecliningTheRebuildKeepsTableAndNumber) {
    editor.Load(FactoryRecord());
    Type(1, TableColumn::Reading, "80");
    dialogs.answers = {false};  // No and Cancel alike
    // The return value is what the count field should show next, so after a refusal it goes back
    // to the old number and not to the typed 5.
    EXPECT_EQ(editor.OnPointsFocusLost("5"), "02");
    EXPECT_EQ(editor.Params().no_of_points, 2);
    EXPECT_FALSE(fields.RowEnabled(2));
    EXPECT_EQ(Text(1, TableColumn::Reading), "80.0");  // what the user typed stays
    EXPECT_EQ(Text(1, TableColumn::Position), "135.0");
}

TEST_F(LinTableEditorTest, RecordOutsideTwoToTwentyPointsIsBroughtIn) {
    CalParams one = FactoryRecord();
    one.no_of_points = 1;
    EXPECT_EQ(editor.Load(one), "02");
    EXPECT_EQ(editor.Params().no_of_points, 2);
    EXPECT_TRUE(fields.RowEnabled(1));
    // Only the count was wrong in this record; its second point is still filled in, so the table
    // passes once the count is 2.
    EXPECT_TRUE(editor.OnOk());

    CalParams many = FactoryRecord();
    many.no_of_points = 25;
    // Too many points are cut to the 20 rows that exist, without asking. OnOk is not tried here.
    EXPECT_EQ(editor.Load(many), "20");
    EXPECT_EQ(editor.Params().no_of_points, 20);
}

TEST(CheckTable, CodesInOrder) {
    struct Case {
        const char* what;
        std::vector<uint16_t> pos;
        std::vector<int16_t> reading;
        std::vector<uint16_t> current;
        int code;
    };
    // Positions may fall once, where the pointer passes 0.0, and must then stay below the start:
    // 3000 to 500 is fine when the table began at 2250, while 200 to 150 after a start at 100 is
    // not. From 1700 to 1900 the travel passes 1800, which is refused even though the values rise.
    // Readings and outputs may rise or fall, but must do so strictly.
    const Case cases[] = {
        {"default", {2250, 1350}, {0, 1000}, {512, 2560}, TABLE_OK},
        {"through 0.0 deg", {2250, 3000, 500, 1350}, {0, 100, 200, 300}, {512, 1000, 2000, 2560}, TABLE_OK},
        {"past the start", {100, 200, 150}, {0, 1, 2}, {512, 600, 700}, TABLE_POS_PAST_START},
        {"two descents", {3000, 100, 50}, {0, 1, 2}, {512, 600, 700}, TABLE_POS_TWO_DESCENTS},
        {"equal positions", {100, 100}, {0, 1}, {512, 600}, TABLE_POS_EQUAL},
        {"crosses 180 deg", {1700, 1900}, {0, 1}, {512, 600}, TABLE_FS_CROSSES_180},
        {"readings flat", {100, 200, 300, 400}, {0, 500, 500, 1000}, {512, 600, 700, 800}, TABLE_READING_TREND},
        {"readings up and down", {100, 200, 300}, {0, 500, 200}, {512, 600, 700}, TABLE_READING_TREND},
        {"readings falling", {100, 200, 300}, {1000, 500, 0}, {512, 600, 700}, TABLE_OK},
        {"negative readings", {100, 200, 300}, {-500, -200, 300}, {512, 600, 700}, TABLE_OK},
        {"empty output", {100, 200, 300}, {0, 1, 2}, {512, 0, 700}, TABLE_OUTPUT_MISSING},
        {"empty output beats trend", {100, 200, 300, 400}, {0, 1, 2, 3}, {512, 900, 600, 0}, TABLE_OUTPUT_MISSING},
        {"outputs up and down", {100, 200, 300}, {0, 1, 2}, {512, 900, 600}, TABLE_OUTPUT_TREND},
        {"outputs flat", {100, 200, 300}, {0, 1, 2}, {512, 512, 600}, TABLE_OUTPUT_TREND},
        {"outputs falling", {100, 200, 300}, {0, 1, 2}, {2560, 1536, 512}, TABLE_OK},
    };
    for (const Case& c : cases) {
        // The code reports one finding only. The output 512, 900, 600, 0 breaks the trend as well,
        // yet the missing value is named first because it is the more direct cause.
        const int code = CheckTable(TableRecord(c.pos, c.reading, c.current));
        EXPECT_EQ(code, c.code) << c.what;
    }
}

// The texts are compared character for character, line breaks and punctuation included, so any
// rewording has to be made here too. TABLE_OK gives an empty string and not a null pointer.
TEST(CheckTable, MessagesAreTheUnitTexts) {
    EXPECT_STREQ(CheckTableMessage(TABLE_POS_EQUAL),
                 "Pointer position values must have increasing trend!!\nEqual values are not allowed!");
    EXPECT_STREQ(CheckTableMessage(TABLE_POS_TWO_DESCENTS),
                 "Only one pointer revolution is allowed!!\nPosition data must have increasing trend "
                 "only!\nAnticlockwise direction only!");
    EXPECT_STREQ(CheckTableMessage(TABLE_POS_PAST_START),
                 "Only one pointer revolution is allowed!!\nPlease, check the data");
    EXPECT_STREQ(CheckTableMessage(TABLE_FS_CROSSES_180),
                 "FS must be within one revolution (pointer position 0% FS and 100% must be within 180.0deg "
                 "and 179.9deg)!!\nZero point cal may be wrong. Do the zero calibration!");
    EXPECT_STREQ(CheckTableMessage(TABLE_READING_TREND),
                 "Gauge radings can have positive or negative trend only!!\nPlease, check the data");
    EXPECT_STREQ(CheckTableMessage(TABLE_OUTPUT_MISSING),
                 "All output current values must be entered!!\nPlease, check the data");
    EXPECT_STREQ(CheckTableMessage(TABLE_OUTPUT_TREND),
                 "Output current values can have positive or negative trend only!!\nPlease, check the data");
    EXPECT_STREQ(CheckTableMessage(TABLE_OK), "");
}

TEST_F(LinTableEditorTest, OkRefusesWithMessageAndKeepsFields) {
    editor.Load(TableRecord({100, 200, 300}, {0, 500, 1000}, {512, 1536, 2560}));
    fields.Field(1, TableColumn::Current).ClearText(true);
    // The fields are read into the record before the check, so a refused OK still leaves the new
    // values there. The fields keep their text for the user to correct.
    EXPECT_FALSE(editor.OnOk());
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], CheckTableMessage(TABLE_OUTPUT_MISSING));
    EXPECT_EQ(Text(1, TableColumn::Current), "");
    EXPECT_EQ(editor.Params().point_current[1], 0);  // the empty field was taken as 0

    Type(1, TableColumn::Current, "12");
    // Position 10.0 is stored as 100, equal to the first point. Returning exactly to the start
    // already counts as going past it.
    Type(2, TableColumn::Position, "10");
    EXPECT_FALSE(editor.OnOk());
    EXPECT_EQ(dialogs.errors.back(), CheckTableMessage(TABLE_POS_PAST_START));
}

TEST_F(LinTableEditorTest, FieldsToRecordTruncates) {
    editor.Load(FactoryRecord());
    Type(0, TableColumn::Position, "12.3");
    Type(0, TableColumn::Reading, "-12.3");
    Type(0, TableColumn::Current, "5.6");
    // Works on a copy, so the editor's own record stays as loaded.
    CalParams p = editor.Params();
    FieldsToTable(fields, p);
    // Positions and readings are scaled by 10 and the reading keeps its sign. The current is
    // scaled by 128 and gets a half added before the fraction is cut: 5.6 x 128 = 716.8 becomes
    // 717.3, then 717.
    EXPECT_EQ(p.point_pos[0], 123);
    EXPECT_EQ(p.point_reading[0], -123);
    EXPECT_EQ(p.point_current[0], 717);  // 716.8 + 0.5
    EXPECT_EQ(p.point_pos[2], NOT_SET_16);
}

TEST_F(LinTableEditorTest, RecalculateMakesOutputsLinearInReadings) {
    editor.Load(TableRecord({100, 200, 300, 400}, {100, 200, 600, 1100}, {512, 1024, 1536, 2560}));
    dialogs.answers = {true};
    editor.OnRecalculate();
    EXPECT_EQ(dialogs.questions, std::vector<std::string>{LINTAB_QUESTION_RECALCULATE});
    // Outputs follow the readings between the two end points. Reading 200 lies a tenth of the way
    // from 100 to 1100, giving 512 + 2048 x 0.1 = 716.8, stored as 717 and shown as 5.60; reading
    // 600 lies halfway and gives 1536, or 12.00.
    const char* expected[] = {"4.00", "5.60", "12.00", "20.00"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(i, TableColumn::Current), expected[i]) << i;
    EXPECT_EQ(editor.Params().point_current[1], 717);

    dialogs.answers = {false};
    Type(1, TableColumn::Current, "9");
    editor.OnRecalculate();
    // Declining leaves the typed output alone; a recalculation would have brought back 5.60.
    EXPECT_EQ(Text(1, TableColumn::Current), "9.00");
}

TEST_F(LinTableEditorTest, RecalculateWithTwoPointsAsksNothing) {
    editor.Load(FactoryRecord());
    // With two points there is nothing between the ends to work out. The script is empty, so a
    // question would fail the test.
    editor.OnRecalculate();
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_TRUE(SameParams(editor.Params(), FactoryRecord()));
}

// The first and last readings are both 500, so the slope would divide by zero. The function
// reports false and must leave the record untouched, including the middle output.
TEST(RecalculateOutputs, NoSlopeChangesNothing) {
    CalParams p = TableRecord({100, 200, 300}, {500, 200, 500}, {512, 900, 2560});
    const CalParams before = p;
    EXPECT_FALSE(RecalculateOutputs(p));
    EXPECT_TRUE(SameParams(p, before));
}

TEST(RecalculateOutputs, HeldAtTheLastOutputOnEitherTrend) {
    // Rising outputs: a reading beyond the last one would give more than 20 mA.
    CalParams rising = TableRecord({100, 200, 300}, {0, 150, 100}, {512, 1000, 2560});
    EXPECT_TRUE(RecalculateOutputs(rising));
    EXPECT_EQ(rising.point_current[0], 512);
    // 512 + 2048 x 1.5 = 3584 lies beyond the last output and is held at 2560.
    EXPECT_EQ(rising.point_current[1], 2560);
    EXPECT_EQ(rising.point_current[2], 2560);

    // Falling outputs: the same reading would give less than the last output.
    CalParams falling = TableRecord({100, 200, 300, 400}, {0, 150, 50, 100}, {2560, 1000, 1000, 512});
    EXPECT_TRUE(RecalculateOutputs(falling));
    EXPECT_EQ(falling.point_current[0], 2560);
    EXPECT_EQ(falling.point_current[1], 512);   // 2560 - 2048 x 1.5 = -512, held at 512
    EXPECT_EQ(falling.point_current[2], 1536);  // 2560 - 2048 x 0.5
    EXPECT_EQ(falling.point_current[3], 512);

    // Rising outputs with a reading before the first: held at 0, never wrapped.
    CalParams below = TableRecord({100, 200, 300}, {0, -100, 100}, {512, 1000, 2560});
    EXPECT_TRUE(RecalculateOutputs(below));
    // 512 - 2048 = -1536 would turn into 64000 in an unsigned 16-bit field. The lower limit here
    // is 0 and not the first output, unlike the hold at the last output above.
    EXPECT_EQ(below.point_current[1], 0);
}

TEST_F(LinTableEditorTest, CaptureLivePosition) {
    editor.Load(FactoryRecord());
    // Port closed: nothing at all.
    editor.OnCapture(1, false, -1, 82);
    editor.OnCapture(1, false, 500, 82);
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(Text(1, TableColumn::Position), "135.0");

    // With the port open, a negative position means there is none to take, and the last argument
    // then selects the message. The field keeps its old value in both cases.
    editor.OnCapture(1, true, -1, 82);
    editor.OnCapture(1, true, -1, 113);
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(dialogs.errors[0], "Invalid pointer position!\nPossibly the target is missing");
    EXPECT_EQ(dialogs.errors[1], "Vornel is not ready or is not communicating");
    EXPECT_EQ(Text(1, TableColumn::Position), "135.0");

    // Positions arrive in tenths, so 1234 shows as 123.4.
    editor.OnCapture(1, true, 1234, 82);
    EXPECT_EQ(Text(1, TableColumn::Position), "123.4");
    // Zero is a valid position, so the test for a missing one has to be for negative values and
    // not for falsehood.
    editor.OnCapture(0, true, 0, 82);
    EXPECT_EQ(Text(0, TableColumn::Position), "0.0");
    EXPECT_EQ(dialogs.errors.size(), 2u);
}

}  // namespace
