/*
 * Checks the rules that decide whether an input or a command on the calibration form goes ahead. A
 * rule reads the form, or the unit's status and live position, and returns a RuleOutcome with the
 * message, the field to go back to, any value it set and whether to proceed. Some rules also
 * change the form: accepted values refresh the full-scale and unit fields, and some refusals put a
 * factory position back. The closing tests cover confirmations, text lengths and the guard that
 * keeps one refusal from starting another.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/form/InputRules.h"

namespace {

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetupFormFields(form);
        SetFactoryDefaults(params);
        ParamsIntoForm(form, params);
    }

    std::string Text(int id) const { return form.Field(id).Text(); }
    void Type(int id, const std::string& text) {
        form.Field(id).SetText(text);
        form.Field(id).FocusLost();
    }

    FormModel form;
    CalParams params{};
};

TEST_F(RulesTest, ZeroSpanIsRefusedAndBothValuesStay) {
    for (int left : {ID_GAUGE0, ID_GAUGE100}) {
        Type(ID_GAUGE0, "0.0");
        Type(ID_GAUGE100, "0.0");
        const std::string before = Text(ID_FS_GAUGE);
        // The second argument is the field being left. It decides where the focus returns, not
        // whether the span is valid.
        const RuleOutcome out = CheckGaugeSpan(form, left);
        EXPECT_TRUE(out.refused);
        EXPECT_EQ(out.message, "Span cannot be 0!!");
        EXPECT_EQ(out.focusId, left);
        // No value is put back here, unlike the revolution rule: either reading could be the wrong
        // one, so both stay for the user to correct.
        EXPECT_FALSE(out.setValue);
        EXPECT_EQ(Text(ID_GAUGE0), "0.0");
        EXPECT_EQ(Text(ID_GAUGE100), "0.0");
        EXPECT_EQ(Text(ID_FS_GAUGE), before);  // derived fields not touched
    }
}

TEST_F(RulesTest, NonZeroSpanUpdatesDerivedFields) {
    Type(ID_GAUGE100, "-50.0");
    const RuleOutcome out = CheckGaugeSpan(form, ID_GAUGE100);
    EXPECT_FALSE(out.refused);
    EXPECT_TRUE(out.message.empty());
    // The span is shown without a sign, although the readings fall from 0.0 to -50.0.
    EXPECT_EQ(Text(ID_FS_GAUGE), "50.0");
    EXPECT_EQ(Text(ID_RE1_UNITS), "-12.5");  // falling: 25 % of the way down
}

TEST_F(RulesTest, EndPositionCases) {
    struct Case {
        const char* pos0;
        const char* pos100;
        int left;
        const char* message;  // "" when accepted
        const char* shownPos0;
        const char* shownPos100;
        const char* fullScale;  // "" when it must not change
    };
    // The pointer travels upwards from the 0 % to the 100 % position and may pass 0 but not the
    // seam at 180. From 350.0 to 10.0 is accepted as 20 deg; from 170.0 to 135.0 would cross the
    // seam and is refused. Starting exactly at 180.0 and ending at 179.9 is the longest travel
    // allowed.
    const Case cases[] = {
        {"225.0", "135.0", ID_POS0, "", "225.0", "135.0", "270.0"},
        {"225.0", "135.0", ID_POS100, "", "225.0", "135.0", "270.0"},
        {"170.0", "135.0", ID_POS0, MSG_REVOLUTION_0, "225.0", "135.0", ""},
        {"225.0", "200.0", ID_POS100, MSG_REVOLUTION_100, "225.0", "135.0", ""},
        {"180.0", "179.9", ID_POS0, "", "180.0", "179.9", "359.9"},
        {"180.0", "179.9", ID_POS100, "", "180.0", "179.9", "359.9"},
        {"200.0", "200.0", ID_POS0, MSG_SAME_POSITIONS, "200.0", "200.0", ""},
        {"200.0", "200.0", ID_POS100, MSG_SAME_POSITIONS, "200.0", "200.0", ""},
        {"0.0", "90.0", ID_POS0, "", "0.0", "90.0", "90.0"},
        {"350.0", "10.0", ID_POS100, "", "350.0", "10.0", "20.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pos0) + " / " + c.pos100 + " leaving " + std::to_string(c.left));
        // Reloading brings the full scale back to 270.0 and undoes positions the previous case
        // changed.
        ParamsIntoForm(form, params);
        Type(ID_POS0, c.pos0);
        Type(ID_POS100, c.pos100);
        const RuleOutcome out = CheckEndPositions(form, c.left);
        const bool accepted = std::string(c.message).empty();
        EXPECT_EQ(out.refused, !accepted);
        EXPECT_EQ(out.message, c.message);
        // A focus id of 0 means that the focus need not move.
        EXPECT_EQ(out.focusId, accepted ? 0 : c.left);
        EXPECT_EQ(Text(ID_POS0), c.shownPos0);
        EXPECT_EQ(Text(ID_POS100), c.shownPos100);
        // After a refusal the old full scale has to stay, even where a position was put back.
        EXPECT_EQ(Text(ID_FS_POS), accepted ? c.fullScale : "270.0");
    }
}

TEST_F(RulesTest, RevolutionRefusalReportsTheFactoryPosition) {
    Type(ID_POS0, "170.0");
    RuleOutcome out = CheckEndPositions(form, ID_POS0);
    EXPECT_TRUE(out.setValue);
    EXPECT_EQ(out.valueId, ID_POS0);
    // The outcome repeats the value that was written into the form, so the caller can pass it on
    // without reading the field again.
    EXPECT_EQ(out.value, 225.0);
    EXPECT_EQ(out.message,
              "FS must be within one revolution (pointer position between 180 deg and 100% FS)!!\n"
              "Do the zero offset first");
    // The first refusal has already put the 0 % position back to 225.0, and this step builds on
    // that: going up from there to 200.0 takes 335 deg and passes 180.
    Type(ID_POS100, "200.0");  // past the seam seen from 225.0
    out = CheckEndPositions(form, ID_POS100);
    EXPECT_EQ(out.valueId, ID_POS100);
    EXPECT_EQ(out.value, 135.0);
    EXPECT_EQ(out.message,
              "FS must be within one revolution (pointer position between 0% FS and 179.9deg)!!\n"
              "Do the zero offset first");
}

TEST_F(RulesTest, CaptureLivePosition) {
    struct Case {
        const char* name;
        int button;
        bool portOpen;
        uint8_t status;
        int16_t live;
        const char* message;  // "" when nothing is shown
        bool proceed;
    };
    // The checks have an order. A closed port ends the capture silently, even with a usable
    // position. Without a position, the status picks the message. A position must then lie within
    // 0 to 3599 tenths, so 3600 is refused, and must differ from the opposite end.
    const Case cases[] = {
        {"port closed", ID_SET0, false, STATUS_ONLINE, 1000, "", false},
        {"no position, unit ready", ID_SET0, true, 82, -1, MSG_INVALID_POSITION, false},
        {"no position, unit busy", ID_SET100, true, 113, -1, MSG_NOT_COMMUNICATING, false},
        {"no position, offline", ID_SET100, true, 0, -32768, MSG_NOT_COMMUNICATING, false},
        {"off the circle", ID_SET0, true, 82, 3600, MSG_INVALID_POSITION, false},
        {"equal to 100 % end", ID_SET0, true, 82, 1350, MSG_SAME_POSITIONS, false},
        {"equal to 0 % end", ID_SET100, true, 150, 2250, MSG_SAME_POSITIONS, false},
        {"taken at 0 %", ID_SET0, true, 82, 2000, "", true},
        {"taken at 100 %", ID_SET100, true, 150, 1000, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParamsIntoForm(form, params);
        const RuleOutcome out = CaptureLivePosition(form, c.button, c.portOpen, c.status, c.live);
        EXPECT_EQ(out.message, c.message);
        // Refused and not proceeding are different: with the port closed nothing proceeds, but
        // nothing is refused either, since there is no message to show.
        EXPECT_EQ(out.refused, !std::string(c.message).empty());
        EXPECT_EQ(out.proceed, c.proceed);
        EXPECT_EQ(out.focusId, 0);
        if (!c.proceed) {
            EXPECT_FALSE(out.setValue);
            EXPECT_EQ(Text(ID_POS0), "225.0");
            EXPECT_EQ(Text(ID_POS100), "135.0");
            EXPECT_EQ(Text(ID_FS_POS), "270.0");
        }
    }
    ParamsIntoForm(form, params);
    // The captures from here on build on each other without a reload: 200.0 to 135.0 gives 295.0,
    // then 200.0 to 100.0 gives 260.0.
    CaptureLivePosition(form, ID_SET0, true, 82, 2000);
    EXPECT_EQ(Text(ID_POS0), "200.0");
    EXPECT_EQ(Text(ID_FS_POS), "295.0");
    CaptureLivePosition(form, ID_SET100, true, 82, 1000);
    EXPECT_EQ(Text(ID_POS100), "100.0");
    EXPECT_EQ(Text(ID_FS_POS), "260.0");
    // Crossing the seam is not checked by SET.
    const RuleOutcome out = CaptureLivePosition(form, ID_SET0, true, 82, 1700);
    EXPECT_TRUE(out.proceed);
    EXPECT_EQ(out.valueId, ID_POS0);
    EXPECT_DOUBLE_EQ(out.value, 170.0);
    // From 170.0 up through 0 to 100.0 is 290 deg. CheckEndPositions would refuse these same
    // positions.
    EXPECT_EQ(Text(ID_FS_POS), "290.0");
}

TEST_F(RulesTest, CaptureRefusesEqualPositionsAtAnyAngle) {
    for (int16_t pos : {3, 7, 1, 2999, 3599, 0}) {
        // Multiplying by 0.1 is not exact: 3 * 0.1 is slightly more than 0.3. Equality has to be
        // decided in whole tenths, or such a pair could pass as two different positions.
        form.Field(ID_POS100).SetValue(pos * 0.1);
        const RuleOutcome out = CaptureLivePosition(form, ID_SET0, true, 82, pos);
        EXPECT_EQ(out.message, MSG_SAME_POSITIONS) << pos;
        EXPECT_FALSE(out.setValue) << pos;
    }
}

TEST_F(RulesTest, ZeroNeedsALivePosition) {
    EXPECT_EQ(CheckZeroAllowed(82, -1).message, "Invalid pointer position!\nPossibly the target is missing");
    // Status 150 counts as ready for transfers, yet without a live position it gives the "not
    // communicating" text here, while 82 points to a missing target.
    EXPECT_EQ(CheckZeroAllowed(150, -1).message, "Vornel is not ready or is not communicating");
    EXPECT_TRUE(CheckZeroAllowed(150, -1).refused);
    const RuleOutcome ok = CheckZeroAllowed(82, 900);
    EXPECT_FALSE(ok.refused);
    EXPECT_TRUE(ok.proceed);
}

TEST_F(RulesTest, TransfersNeedAReadyUnit) {
    struct Case {
        uint8_t status;
        bool ready;
    };
    // Of these codes only 82 and 150 allow a transfer; being online in some other state is not
    // enough.
    const Case cases[] = {{82, true}, {150, true}, {113, false}, {0, false}, {69, false}, {255, false}};
    for (const Case& c : cases) {
        const RuleOutcome out = CheckUnitReady(c.status);
        EXPECT_EQ(out.proceed, c.ready) << int(c.status);
        EXPECT_EQ(out.refused, !c.ready) << int(c.status);
        EXPECT_EQ(out.message, c.ready ? "" : "Vornel is not ready") << int(c.status);
        EXPECT_EQ(UnitReady(c.status), c.ready);
    }
}

TEST_F(RulesTest, LinCorrectionToggles) {
    EXPECT_STREQ(ASK_ERASE_TABLE, "Do you want to erase Lin.Table?");
    // Checking on a two-point table: table mode, record untouched.
    LinCorrectionChecked(form);
    EXPECT_TRUE(form.Choices().linCorrection);
    EXPECT_TRUE(form.Enabled(ID_LIN_TABLE));
    EXPECT_FALSE(form.Enabled(ID_SET0));
    EXPECT_FALSE(form.Enabled(ID_IOUT100));

    // A five-point table: No and Cancel keep it and the box checked.
    params.point_pos[2] = 0;
    params.point_reading[2] = 500;
    params.point_current[2] = 1536;
    // The old end point has to be copied to entry 4 before entry 1 is overwritten below, or the
    // table would lose its 100 % end.
    params.point_pos[4] = params.point_pos[1];
    params.point_reading[4] = params.point_reading[1];
    params.point_current[4] = params.point_current[1];
    params.point_pos[1] = 2925;
    params.point_reading[1] = 250;
    params.point_current[1] = 1024;
    params.point_pos[3] = 675;
    params.point_reading[3] = 750;
    params.point_current[3] = 2048;
    params.no_of_points = 5;
    const CalParams five = params;
    ParamsIntoForm(form, params);
    for (ConfirmAnswer answer : {ConfirmAnswer::No, ConfirmAnswer::Cancel}) {
        form.Choices().linCorrection = false;  // the box has toggled before the question
        // Any answer but Yes must set the box again, because it has already been cleared on the
        // form; otherwise box and table would disagree.
        LinCorrectionUnchecked(form, params, answer);
        EXPECT_TRUE(form.Choices().linCorrection);
        EXPECT_TRUE(SameParams(params, five));
        EXPECT_TRUE(form.Enabled(ID_LIN_TABLE));
        EXPECT_FALSE(form.Enabled(ID_POS0));
    }
    form.Choices().linCorrection = false;
    LinCorrectionUnchecked(form, params, ConfirmAnswer::Yes);
    EXPECT_FALSE(form.Choices().linCorrection);
    EXPECT_EQ(params.no_of_points, 2);
    // The former entry 4 is now the second point, so the calibration keeps its ends and the
    // end-point fields can be edited again.
    EXPECT_EQ(params.point_pos[1], 1350);
    EXPECT_EQ(params.point_reading[1], 1000);
    EXPECT_EQ(params.point_pos[2], 0xFFFF);
    EXPECT_FALSE(form.Enabled(ID_LIN_TABLE));
    for (int id : {ID_SET0, ID_SET100, ID_POS0, ID_POS100, ID_GAUGE0, ID_GAUGE100, ID_IOUT0, ID_IOUT100})
        EXPECT_TRUE(form.Enabled(id)) << id;
}

TEST_F(RulesTest, FactoryResetNeedsYes) {
    EXPECT_STREQ(ASK_FACTORY_RESET, "Do you really want to do the factory reset of the unit?");
    EXPECT_TRUE(FactoryResetConfirmed(ConfirmAnswer::Yes));
    EXPECT_FALSE(FactoryResetConfirmed(ConfirmAnswer::No));
    // Closing the question without an answer must never reset the unit, so Cancel counts as No.
    EXPECT_FALSE(FactoryResetConfirmed(ConfirmAnswer::Cancel));
}

TEST_F(RulesTest, TextLimits) {
    EXPECT_EQ(TextLimit(ID_SERIAL_NO), 10u);
    EXPECT_EQ(TextLimit(ID_TYPE), 10u);
    EXPECT_EQ(TextLimit(ID_UNITS), 6u);
    EXPECT_EQ(TextLimit(ID_LAST_CAL), 0u);
    EXPECT_EQ(CutText("0123456789AB", TextLimit(ID_SERIAL_NO)), "0123456789");
    EXPECT_EQ(CutText("bar", TextLimit(ID_UNITS)), "bar");
    // The cut goes by length alone: seven characters become six, and the blank that ends up last
    // is kept.
    EXPECT_EQ(CutText("mmH2O g", TextLimit(ID_UNITS)), "mmH2O ");
}

// The guard is held while a refusal is being shown. A failed Enter() changes nothing and does not
// nest, so whoever got true calls Leave() once, and whoever got false must not call it, or the
// guard would open too early.
TEST(RefusalGuard, OneRefusalAtATime) {
    RefusalGuard guard;
    EXPECT_FALSE(guard.Active());
    ASSERT_TRUE(guard.Enter());
    EXPECT_TRUE(guard.Active());
    // The message box takes the focus: the next field's check must not start.
    EXPECT_FALSE(guard.Enter());
    EXPECT_TRUE(guard.Active());
    guard.Leave();
    EXPECT_FALSE(guard.Active());
    // After Leave() the guard can be taken again, so one refusal does not block later ones.
    EXPECT_TRUE(guard.Enter());
    guard.Leave();
}

}  // namespace
