#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "model/form/NumericField.h"
#include "model/text/NumberText.h"

namespace {

// A field set up like the window's, with a given text and the caret at its end.
NumericField MakeField(double minimum, double maximum, uint8_t decimals, const std::string& text = "") {
    NumericField f;
    f.Setup(minimum, maximum, decimals);
    f.SetText(text);
    return f;
}

// Sends the keys one at a time through the key filter, unlike SetText, which takes any text as
// pasted. The field keeps the focus afterwards, so nothing is clamped yet.
void Type(NumericField& f, const std::string& keys) {
    for (char c : keys) f.TypeChar(c);
}

TEST(NumericParse, LongestLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0.0},           {"-", 0.0},     {".", 0.0},     {"abc", 0.0},  {"12.5", 12.5},    {"  7", 7.0},
        {"\t-3.25x", -3.25}, {"+4", 4.0},    {"5-3", 5.0},   {"3.", 3.0},   {".5", 0.5},       {"-.5", -0.5},
        {"1e3", 1000.0},     {"1E-2", 0.01}, {"2e", 2.0},    {"2e+", 2.0},  {"2.5e+1z", 25.0}, {"1.2.3", 1.2},
        {"-0", 0.0},         {"e5", 0.0},    {"400", 400.0}, {"0x10", 0.0}, {"- 5", 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseLeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumericParse, OutOfRangeGivesInfinityOrZero) {
    EXPECT_EQ(ParseLeadingNumber("1e999"), HUGE_VAL);
    EXPECT_EQ(ParseLeadingNumber("-1e999"), -HUGE_VAL);
    EXPECT_EQ(ParseLeadingNumber("123456e-99999"), 0.0);
    // A zero stays zero however large the exponent is; it must not be mistaken for an overflow.
    EXPECT_EQ(ParseLeadingNumber("0.000e99999"), 0.0);
}

// Options, typed answers and file fields: the whole text is one finite number or
// nothing is taken.
TEST(NumericParse, WholeNumberOrNothing) {
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"12", true, 12.0}, {"-0.5", true, -0.5}, {"+1e3", true, 1000.0}, {".5", true, 0.5}, {"-.25", true, -0.25},
        {"3.", true, 3.0},  {"1E-2", true, 0.01}, {"0", true, 0.0},       {"", false, 0},    {"+", false, 0},
        {"-", false, 0},    {"+-5", false, 0},    {"++5", false, 0},      {" 5", false, 0},  {"5 ", false, 0},
        {"5x", false, 0},   {"1,5", false, 0},    {"0x10", false, 0},     {"inf", false, 0}, {"-inf", false, 0},
        {"nan", false, 0},  {"1e999", false, 0},  {"1e-400", false, 0},   {"e5", false, 0},  {"1.2.3", false, 0},
        {"2e", false, 0},
    };
    for (const Case& c : cases) {
        double value = -99.0;
        EXPECT_EQ(ParseWholeNumber(c.text, &value), c.taken) << '"' << c.text << '"';
        EXPECT_EQ(value, c.taken ? c.value : -99.0) << '"' << c.text << '"';
    }
}

TEST(NumericFormat, FixedWithDecimals) {
    EXPECT_EQ(FormatFixed(225.0, 1), "225.0");
    EXPECT_EQ(FormatFixed(4.0, 2), "4.00");
    EXPECT_EQ(FormatFixed(12.0, 0), "12");
    EXPECT_EQ(FormatFixed(0.125, 2), "0.12");  // exact binary tie rounds to even, as printf does
    EXPECT_EQ(FormatFixed(2.675, 2), "2.67");  // 2.675 is held just below the tie
    // 12.55 has no exact binary form and is held slightly above the tie, so it rounds away from
    // zero.
    EXPECT_EQ(FormatFixed(-12.55, 1), "-12.6");
    EXPECT_EQ(FormatFixed(-0.0, 1), "0.0");
    // Rounding -0.04 to one decimal leaves a negative zero, whose sign must not be shown.
    EXPECT_EQ(FormatFixed(-0.04, 1), "0.0");
    // The widest default bound has 39 digits before the point, so the formatter needs room for
    // that many and more.
    EXPECT_EQ(FormatFixed(3.4028234663852886e38, 0).size(), 39u);
}

// The user's locale may use a decimal comma; the field must not follow it.
TEST(NumericFormat, IgnoresTheGlobalLocale) {
    // Copied into a string because later setlocale calls may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // The second locale is tried only when the first is not installed.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    EXPECT_EQ(FormatFixed(3.5, 1), "3.5");
    EXPECT_DOUBLE_EQ(ParseLeadingNumber("3.5"), 3.5);
    // The comma ends the number, even under a locale that would read it as the decimal sign.
    EXPECT_DOUBLE_EQ(ParseLeadingNumber("3,5"), 3.0);
    double whole = 0.0;
    EXPECT_TRUE(ParseWholeNumber("3.5", &whole));
    EXPECT_EQ(whole, 3.5);
    EXPECT_FALSE(ParseWholeNumber("3,5", &whole));
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above do not stop the test on failure, which lets this line be reached.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched) GTEST_LOG_(INFO) << "no comma locale installed; checked under the C locale only";
}

TEST(NumericText, ADecimalCommaIsToldFromOtherText) {
    for (const char* text : {"12,001", "3,5", "-0,5", "+1,25", ",5", "1,5e3"})
        EXPECT_TRUE(HasDecimalComma(text)) << text;
    for (const char* text : {"12.001", "12", "1,", "1,,5", "1,5,0", "1.5,0", "1,x", "a,5", "", ",", "1, 5", "0,5s"})
        EXPECT_FALSE(HasDecimalComma(text)) << text;
}

TEST(NumericField, StartsEmptyWithWideBounds) {
    NumericField f;
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(f.Minimum(), -3.4028234663852886e38);
    EXPECT_EQ(f.Maximum(), 3.4028234663852886e38);
}

TEST(NumericField, EmptyFieldStaysEmpty) {
    NumericField f = MakeField(0.0, 359.9, 1);
    // An empty field reads as 0.0, so a caller who must tell it from a typed zero has to ask
    // IsEmpty after this call.
    EXPECT_EQ(f.GetValue(), 0.0);
    EXPECT_TRUE(f.IsEmpty());
    // Leaving an empty field must not write "0.0" into it, or a value nobody entered would appear.
    f.FocusLost();
    EXPECT_EQ(f.Text(), "");
    f.SetDecimals(2);
    EXPECT_EQ(f.Text(), "");
    f.SetValue(1.5);
    EXPECT_EQ(f.Text(), "1.50");
    EXPECT_TRUE(f.IsEmpty());  // SetValue leaves the flag to the next read
    f.GetValue();
    EXPECT_FALSE(f.IsEmpty());
}

TEST(NumericField, LoneMinusBecomesZeroBroughtIntoBounds) {
    NumericField angle = MakeField(0.0, 359.9, 1, "-");
    EXPECT_EQ(angle.GetValue(), 0.0);
    EXPECT_FALSE(angle.IsEmpty());
    angle.FocusLost();
    EXPECT_EQ(angle.Text(), "0.0");

    NumericField current = MakeField(4.0, 20.0, 2, "-");
    // The minus reads as 0, which is below the lower bound of 4, so the field shows the bound.
    // Only a field with no text at all is left alone.
    current.FocusLost();
    EXPECT_EQ(current.Text(), "4.00");
}

TEST(NumericField, MinusTogglesTheSignAndKeepsTheCaretBesideItsDigit) {
    NumericField f = MakeField(-1000.0, 1000.0, 1, "12.5");
    EXPECT_EQ(f.TypeChar('-'), NumericField::KeyResult::Edited);
    EXPECT_EQ(f.Text(), "-12.5");
    // The caret stood at 4, after the last digit, and moves to 5 because the sign takes up one
    // place in front.
    EXPECT_EQ(f.SelStart(), 5u);
    EXPECT_EQ(f.SelEnd(), 5u);
    f.TypeChar('-');
    EXPECT_EQ(f.Text(), "12.5");
    EXPECT_EQ(f.SelStart(), 4u);

    // A selection moves with the digits.
    f.SetSelection(1, 3);
    f.TypeChar('-');
    EXPECT_EQ(f.Text(), "-12.5");
    EXPECT_EQ(f.SelStart(), 2u);
    EXPECT_EQ(f.SelEnd(), 4u);
    f.TypeChar('-');
    EXPECT_EQ(f.SelStart(), 1u);
    EXPECT_EQ(f.SelEnd(), 3u);

    // With the caret at the very start, removing the sign leaves it there and drops
    // the selection.
    f.SetText("-7");
    f.SetSelection(0, 2);
    f.TypeChar('-');
    EXPECT_EQ(f.Text(), "7");
    EXPECT_EQ(f.SelStart(), 0u);
    EXPECT_EQ(f.SelEnd(), 0u);

    // Into an empty field the sign goes in front; every pasted minus goes at once.
    f.SetText("");
    f.TypeChar('-');
    EXPECT_EQ(f.Text(), "-");
    EXPECT_EQ(f.SelStart(), 1u);
    f.SetText("1-2-3");
    f.SetSelection(5, 5);
    f.TypeChar('-');
    // Both minus signs lie before the caret, so it moves back two places, from 5 to 3.
    EXPECT_EQ(f.Text(), "123");
    EXPECT_EQ(f.SelStart(), 3u);
}

TEST(NumericField, OnlyOnePoint) {
    NumericField f = MakeField(-1000.0, 1000.0, 1, "3.1");
    // The point is refused wherever the caret stands as long as the text already holds one.
    EXPECT_EQ(f.TypeChar('.'), NumericField::KeyResult::Discarded);
    EXPECT_EQ(f.Text(), "3.1");
    // Also when the selection holds the point the new one would replace.
    f.SetSelection(0, 3);
    f.TypeChar('.');
    EXPECT_EQ(f.Text(), "3.1");

    f.SetText("31");
    f.SetSelection(1, 1);
    EXPECT_EQ(f.TypeChar('.'), NumericField::KeyResult::Edited);
    EXPECT_EQ(f.Text(), "3.1");
    EXPECT_EQ(f.SelStart(), 2u);
}

TEST(NumericField, DigitsGoAtTheCaretEvenBeforeTheSign) {
    NumericField f = MakeField(0.0, 359.9, 1, "-3");
    f.SetSelection(0, 0);
    f.TypeChar('5');
    EXPECT_EQ(f.Text(), "5-3");
    // Reading stops at the minus in the middle, so leaving the field turns "5-3" into "5.0" and
    // drops the rest.
    EXPECT_EQ(f.GetValue(), 5.0);
    f.FocusLost();
    EXPECT_EQ(f.Text(), "5.0");

    f.SetText("1234");
    f.SetSelection(1, 3);
    f.TypeChar('9');
    // The digit replaces the selected "23" and the caret ends up behind it with nothing selected.
    EXPECT_EQ(f.Text(), "194");
    EXPECT_EQ(f.SelStart(), 2u);
    EXPECT_EQ(f.SelEnd(), 2u);
}

TEST(NumericField, OtherCharactersAreDiscardedAndBackspaceHandedOn) {
    NumericField f = MakeField(0.0, 359.9, 1, "12");
    for (char c : std::string("a+,e E\r\t\x1b\x16"))
        EXPECT_EQ(f.TypeChar(c), NumericField::KeyResult::Discarded) << int(c);
    EXPECT_EQ(f.Text(), "12");
    EXPECT_EQ(f.TypeChar('\b'), NumericField::KeyResult::PassOn);
    EXPECT_EQ(f.Text(), "12");
}

TEST(NumericField, FocusLossClampsAndReformats) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"400", "359.9"}, {"-5", "0.0"}, {"12.34", "12.3"}, {"7", "7.0"}, {".", "0.0"}};
    for (const Case& c : cases) {
        NumericField f = MakeField(0.0, 359.9, 1);
        Type(f, c.typed);
        f.FocusLost();
        EXPECT_EQ(f.Text(), c.shown) << c.typed;
    }
}

TEST(NumericField, UpperBoundIsAppliedFirst) {
    // Crossed bounds show which one wins: the lower bound, applied last.
    NumericField f = MakeField(10.0, 5.0, 1, "7");
    f.FocusLost();
    EXPECT_EQ(f.Text(), "10.0");
}

TEST(NumericField, ReadingWhileFocusedIsUnclamped) {
    NumericField f = MakeField(0.0, 359.9, 1);
    Type(f, "400");
    // Clamping has to wait until the focus is lost, since a half-typed number may lie outside the
    // bounds for a moment.
    EXPECT_EQ(f.GetValue(), 400.0);
    EXPECT_EQ(f.Text(), "400");
}

TEST(NumericField, SetValueDoesNotClamp) {
    NumericField f = MakeField(4.0, 20.0, 2);
    f.SetValue(25.0);
    EXPECT_EQ(f.Text(), "25.00");
    f.FocusLost();
    EXPECT_EQ(f.Text(), "20.00");
}

TEST(NumericField, SetDecimalsRewritesWithoutClamping) {
    NumericField f = MakeField(0.0, 10.0, 1, "25.25");
    // 25.25 is above the maximum of 10 and stays, because only leaving the field applies the
    // bounds.
    f.SetDecimals(2);
    EXPECT_EQ(f.Text(), "25.25");
    f.SetDecimals(0);
    EXPECT_EQ(f.Text(), "25");
    f.SetText("abc");
    f.SetDecimals(1);
    EXPECT_EQ(f.Text(), "0.0");
}

TEST(NumericField, EmptyFlagIsStaleUntilRead) {
    NumericField f = MakeField(0.0, 359.9, 1, "12.0");
    f.GetValue();
    EXPECT_FALSE(f.IsEmpty());
    f.ClearText(true);
    EXPECT_EQ(f.Text(), "");
    // The text is already gone, but the flag still describes the last read. Call GetValue before
    // relying on IsEmpty.
    EXPECT_FALSE(f.IsEmpty());
    f.ClearText(false);
    f.GetValue();
    EXPECT_TRUE(f.IsEmpty());
}

}  // namespace
