/*
 * Makes outside text fit for one line by copying what may be shown and escaping the rest.
 * EscapedText walks the bytes from left to right: printable ASCII passes, then under the Display
 * rule a whole valid UTF-8 sequence may pass, and what remains goes to AppendEscaped one byte at a
 * time.
 */
#include "model/text/EscapedText.h"

#include <cstddef>

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    if (byte == '\n') {
        out += "\\n";
    } else if (byte == '\r') {
        out += "\\r";
    } else {
        static const char digits[] = "0123456789ABCDEF";
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
}

// Length of the valid UTF-8 sequence of a printable character (not C1) that
// starts at `at`; 0 when there is none.
std::size_t PrintableUtf8Length(std::string_view text, std::size_t at) {
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so neither
    // is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A4 gives 3 * 64 + 0x24 = 0xE4.
        code = (code << 6) | (byte(at + k) & 0x3Fu);
    }
    // A code that would fit a shorter sequence is refused: E0 80 80 decodes to 0, below the
    // minimum 0x800.
    const bool overlong = code < min;
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1 = code >= 0x80 && code <= 0x9F;
    if (overlong || surrogate || c1 || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string EscapedText(std::string_view text, EscapeRule rule) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            if (byte == '\\' && rule == EscapeRule::Bytes) out += '\\';
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        const std::size_t length = rule == EscapeRule::Display && byte >= 0x80 ? PrintableUtf8Length(text, i) : 0;
        if (length > 0) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        // Only one byte is consumed, so the next is judged afresh: C2 85, a C1 control, comes out
        // as \xC2\x85.
        AppendEscaped(out, byte);
        ++i;
    }
    return out;
}
