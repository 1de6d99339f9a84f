/*
 * Reads and writes numbers through from_chars and to_chars, which ignore the locale.
 * ParseLeadingNumber is the lenient reader: it finds the extent of the number itself, reads 0.0
 * where there is none and asks OutOfRangeValue when a double cannot hold the result.
 * ParseWholeNumber is the strict one, and HasDecimalComma uses it to test a text with the comma
 * replaced. FormatFixed and ShortestText write, and return an empty text when the conversion
 * fails.
 */
#include "model/text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars reports a value out of range without giving it; decide between
// overflow (infinity, as a C library reader gives) and underflow (zero) from the
// decimal magnitude of the mantissa and its exponent.
double OutOfRangeValue(std::string_view mantissa, long long exponent, bool negative) {
    long long magnitude = 0;  // power of ten of the first significant digit, plus one
    bool seenPoint = false;
    long long beforePoint = 0;
    long long leadingZerosAfterPoint = 0;
    bool found = false;
    for (char c : mantissa) {
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        // Zeros before the first significant digit do not count towards the size, but those after
        // the point push it down.
        if (!found && c == '0') {
            if (seenPoint) ++leadingZerosAfterPoint;
            continue;
        }
        if (!found) found = true;
        if (!seenPoint) ++beforePoint;
    }
    // A mantissa of zeros alone is zero whatever its exponent says.
    if (!found) return negative ? -0.0 : 0.0;
    magnitude = beforePoint > 0 ? beforePoint : -leadingZerosAfterPoint;
    // The sign of the sum is enough, because a value out of range lies far from 1. For 1e400 it is
    // 1 + 400, so infinity; for 0.001e-400 it is -2 - 400, so zero.
    const bool overflow = magnitude + exponent > 0;
    const double value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

}  // namespace

double ParseLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // A lone sign or point has no digits and reads as zero.
    if (digits == 0) return 0.0;
    const std::size_t mantissaEnd = i;
    long long exponent = 0;
    std::size_t numberEnd = mantissaEnd;
    // The exponent counts only if a digit follows the e and its optional sign; otherwise the
    // number ends before the e, and 12em reads as 12.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            expNegative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) {
                // Further digits are skipped once the exponent reaches 100000, so a long run of
                // them cannot overflow the integer. This count serves only OutOfRangeValue;
                // from_chars reads the exponent from the text itself.
                if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
                ++j;
            }
            if (expNegative) exponent = -exponent;
            numberEnd = j;
        }
    }
    // The sign is left out because from_chars accepts no plus; it is put back on the result, so -0
    // reads as negative zero.
    const std::string_view number = text.substr(mantissaStart, numberEnd - mantissaStart);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return OutOfRangeValue(text.substr(mantissaStart, mantissaEnd - mantissaStart), exponent, negative);
    if (result.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

bool ParseWholeNumber(std::string_view text, double* value) {
    std::string_view number = text;
    // from_chars takes a '-' but no '+'; one sign only.
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (!number.empty() && number.front() == '-') return false;
    }
    // This turns away inf and nan, which from_chars would accept. With a minus in front they get
    // past here and fail the isfinite test below.
    if (number.empty() || !(IsDigit(number.front()) || number.front() == '.' || number.front() == '-')) return false;
    double parsed = 0.0;
    const char* last = number.data() + number.size();
    const auto result = std::from_chars(number.data(), last, parsed, std::chars_format::general);
    // Stopping before `last` means trailing characters, so 12x is refused. `*value` is written
    // only on success.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

bool HasDecimalComma(std::string_view text) {
    // The tests leave exactly one comma, no point and a digit right after the comma: 1,234,567 and
    // 1,234.5 are both refused.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find_first_of(",.", comma + 1) != std::string_view::npos ||
        text.find('.') != std::string_view::npos || comma + 1 == text.size() || !IsDigit(text[comma + 1]))
        return false;
    // The trial parse settles the rest: 12,001 is tested as 12.001, while 1a,5 fails.
    std::string pointed(text);
    pointed[comma] = '.';
    double value = 0.0;
    return ParseWholeNumber(pointed, &value);
}

std::string FormatFixed(double value, uint8_t decimals) {
    // Large enough for the biggest double in fixed notation plus 255 decimals.
    char buffer[340 + 256];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      static_cast<int>(decimals));
    if (result.ec != std::errc()) return std::string();
    std::string text(buffer, result.ptr);
    // A minus followed by nothing but zeros and the point is dropped: -0.004 with two decimals
    // gives -0.00, returned as 0.00.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
    return text;
}

std::string ShortestText(double value) {
    if (!std::isfinite(value)) return std::string();
    char buffer[64];  // the longest shortest form of a double is 24 characters
    // Without a format or precision to_chars picks the shortest text that reads back exactly, in
    // fixed or scientific notation.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return std::string();
    return std::string(buffer, result.ptr);
}
