#pragma once
// The house's numbers as text: reading a number a user, a file or a unit
// hands us, and writing one with fixed decimals or exactly. The decimal point
// is always '.', whatever the user's locale.

#include <cstdint>
#include <string>
#include <string_view>

// The number a text begins with: leading white space, an optional sign, digits with
// an optional point and an optional exponent; the rest is ignored. A text that does
// not begin with a number reads 0.0. Never depends on the global locale.
double ParseLeadingNumber(std::string_view text);

// The whole text as one finite number: an optional sign, then digits with an
// optional point and exponent ("12", "-0.5", "+1e3"). False for anything else:
// empty, surrounding spaces or characters, hexadecimal, inf, nan, out of range.
// Never depends on the global locale.
bool ParseWholeNumber(std::string_view text, double* value);
// "12,001", "-0,5": a number with one comma where the point belongs (as many
// locales write it); ParseWholeNumber refuses it.
bool HasDecimalComma(std::string_view text);

// Fixed-point text with exactly `decimals` digits after '.', no point for 0.
// A value that rounds to zero is written without a minus sign.
std::string FormatFixed(double value, uint8_t decimals);

// The shortest text that reads back as exactly `value` ("0.1", "25", "-0.0042",
// "1e+20"), for files that keep numbers as they were; "" when `value` is not finite.
std::string ShortestText(double value);
