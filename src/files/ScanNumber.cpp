/*
 * Reads one integer from a text at a moving position, so that calls can be chained over one line.
 * Work is done on a local index, which is what leaves the caller's position and result untouched
 * on failure.
 */
#include "files/ScanNumber.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Larger than either radix test allows, so any other character ends the number.
    return 99;
}

}  // namespace

bool ScanNumber(std::string_view text, std::size_t& pos, NumberBase base, int32_t& out) {
    std::size_t i = pos;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned radix = 10;
    if (base == NumberBase::Any && i < text.size() && text[i] == '0') {
        // The leading 0 is not skipped, so it counts as a digit: "0" alone gives 0, and "089"
        // gives 0 and stops at the 8.
        radix = 8;
        // "0x" counts as a prefix only when a hexadecimal digit follows; else the 0 stands alone.
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16) {
            radix = 16;
            i += 2;
        }
    }
    uint32_t value = 0;
    std::size_t digits = 0;
    while (i < text.size()) {
        const int d = DigitValue(text[i]);
        if (d >= static_cast<int>(radix)) break;
        value = value * radix + static_cast<uint32_t>(d);  // wraps modulo 2^32
        ++digits;
        ++i;
    }
    if (digits == 0) return false;
    // Negating while unsigned keeps "-2147483648" free of signed overflow.
    if (negative) value = 0u - value;
    out = static_cast<int32_t>(value);
    pos = i;
    return true;
}
