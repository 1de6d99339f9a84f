// A check's numbers and verdicts as every view shows them: one count of
// decimals for each kind, errors signed, no "-0", "-" for what is no number.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "model/check/CheckPointText.h"

namespace {

// NaN stands for a value that is no number; every text function must turn it into a bare "-".
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Each row puts one value through all four text functions. With -0.00001 the rounded digits are
// all zero, so the minus must go too, and an error of zero carries no plus either.
TEST(CheckPointText, EachKindOfNumberHasOneCountOfDecimals) {
    struct Case {
        double value;
        const char* gauge;
        const char* current;
        const char* error;
        // Plan numbers have no fixed width: up to four decimals with trailing zeros dropped, so
        // 12.5 stays "12.5" while 7.5546875 becomes "7.5547".
        const char* plan;
    } cases[] = {
        {7.5546875, "7.55", "7.555", "+7.5547", "7.5547"},
        {-0.6251, "-0.63", "-0.625", "-0.6251", "-0.6251"},
        {0.0, "0.00", "0.000", "0.0000", "0"},
        {-0.00001, "0.00", "0.000", "0.0000", "0"},
        {12.5, "12.50", "12.500", "+12.5000", "12.5"},
        {NaN, "-", "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CheckGaugeText(c.value), c.gauge);
        EXPECT_EQ(CheckCurrentText(c.value), c.current);
        EXPECT_EQ(CheckErrorText(c.value), c.error);
        EXPECT_EQ(CheckPlanNumberText(c.value), c.plan);
    }
}

TEST(CheckPointText, APointIsNamedInThePlansScaleAndItsVerdictSaysWhatFailed) {
    CheckPlan plan;
    EXPECT_EQ(CheckPlanPointText(plan, 12.5, "bar"), "12.5 %");
    plan.scale = PointScale::GaugeUnits;
    EXPECT_EQ(CheckPlanPointText(plan, 45.0, "bar"), "45 bar");
    // An empty unit must not leave a blank behind the number.
    EXPECT_EQ(CheckPlanPointText(plan, 45.0, ""), "45");

    struct Case {
        bool reading, current;
        // An error outranks both flags: with MeterMissing the two failed flags give "no verdict",
        // not "FAIL reading and current".
        PointError error;
        const char* text;
    } cases[] = {
        {true, true, PointError::None, "pass"},
        {false, true, PointError::None, "FAIL reading"},
        {true, false, PointError::None, "FAIL current"},
        {false, false, PointError::None, "FAIL reading and current"},
        {false, false, PointError::MeterMissing, "no verdict"},
    };
    for (const Case& c : cases) {
        PointResult p;
        p.readingPasses = c.reading;
        p.currentPasses = c.current;
        p.passes = c.reading && c.current;
        p.error = c.error;
        EXPECT_EQ(CheckResultText(p), c.text);
    }
}

}  // namespace
