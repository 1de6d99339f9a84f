// The reply forms, read strictly: what another device, noise or a cut line
// sends is not taken for an answer.

#include <gtest/gtest.h>

#include <cmath>

#include "instruments/ScpiReplies.h"

struct NumberCase {
    const char* reply;
    bool valid;
    double value;
};

class ScpiNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ScpiNumber, OnlyDecimalNumbersAreTaken) {
    const NumberCase& c = GetParam();
    const std::optional<double> number = ParseScpiNumber(c.reply);
    ASSERT_EQ(number.has_value(), c.valid) << c.reply;
    if (c.valid) {
        EXPECT_DOUBLE_EQ(*number, c.value) << c.reply;
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ScpiNumber,
                         ::testing::Values(NumberCase{"12", true, 12.0}, NumberCase{"-0.5", true, -0.5},
                                           NumberCase{"+4.000120E+01", true, 40.0012},
                                           NumberCase{" 1.5e-3 ", true, 0.0015}, NumberCase{".5", true, 0.5},
                                           NumberCase{"", false, 0}, NumberCase{"-", false, 0},
                                           NumberCase{"1.2.3", false, 0}, NumberCase{"0x10", false, 0},
                                           NumberCase{"inf", false, 0}, NumberCase{"nan", false, 0},
                                           NumberCase{"1e", false, 0}, NumberCase{"1e4000", false, 0},
                                           NumberCase{"9.91E37", false, 0}, NumberCase{"1 2", false, 0},
                                           NumberCase{"40.0 BAR", false, 0}, NumberCase{"\x13\xfe", false, 0}));

TEST(ScpiIdentity, FourFieldsWithMakerAndModel) {
    const std::optional<InstrumentIdentity> id = ParseIdentity("Bench Instruments,SIM-PC100,PC00417,2.4.1");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->maker, "Bench Instruments");
    EXPECT_EQ(id->model, "SIM-PC100");
    EXPECT_EQ(id->serial, "PC00417");
    EXPECT_EQ(id->firmware, "2.4.1");
    for (const char* other : {"", "S00A1", "a,b,c", "a,b,c,d,e", ",model,1,2", "maker,,1,2", "a,b\x01,c,d"})
        EXPECT_FALSE(ParseIdentity(other)) << other;
}

TEST(ScpiErrorEntry, CodeAndQuotedText) {
    const std::optional<ScpiError> error = ParseScpiError("-222,\"Data out of range\"");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, -222);
    EXPECT_EQ(error->text, "Data out of range");
    ASSERT_TRUE(ParseScpiError("0,\"No error\""));
    EXPECT_EQ(ParseScpiError("+0, \"No error\"")->code, 0);
    for (const char* other : {"", "0", "0,No error", "x,\"a\"", "-,\"a\"", "1.5,\"a\"", "12345678,\"a\""})
        EXPECT_FALSE(ParseScpiError(other)) << other;
}

TEST(ScpiFlag, ZeroOneOnOff) {
    EXPECT_EQ(ParseScpiFlag("1"), true);
    EXPECT_EQ(ParseScpiFlag("on"), true);
    EXPECT_EQ(ParseScpiFlag("0"), false);
    EXPECT_EQ(ParseScpiFlag("OFF"), false);
    EXPECT_FALSE(ParseScpiFlag("2"));
    EXPECT_FALSE(ParseScpiFlag(""));
}

TEST(ScpiReplyText, ControlBytesAreShownAsHexAndLongRepliesCut) {
    EXPECT_EQ(ReplyForMessage(std::string("a\x13\xfe", 3)), "a\\x13\\xFE");
    EXPECT_EQ(ReplyForMessage(std::string(50, 'x')), std::string(40, 'x') + "...");
}
