/*
 * Turns numbers into fixed-width upper-case hex, reads such digits back as signed numbers, and
 * cuts fields out of a longer text.
 */
#include "link/HexText.h"

#include <cstdio>

int ParseHex(const char* text) {
    unsigned value = 0;
    int digits = 0;
    for (int i = 0; i < 256 && text[i] != '\0'; ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            // Lower-case digits and spaces end up here too; one such character rejects the whole
            // text.
            return -1;
        }
        value = ((value << 4) | digit) & 0xFFFFu;
        ++digits;
    }
    if (digits == 0) return 0;
    // Read as a signed number of its own width. Past four digits only the low
    // 16 bits are kept, and they can no longer reach the sign threshold.
    if (digits > 4) return static_cast<int>(value);
    // The digit count decides the sign: "FE" is 254 - 256 = -2, but "0FE" stays 254, its top bit
    // being 0x800.
    int width = digits * 4;
    unsigned top = 1u << (width - 1);
    if (value & top) return static_cast<int>(value) - static_cast<int>(1u << width);
    return static_cast<int>(value);
}

std::string Hex16(uint32_t value) {
    // A fifth digit would shift whatever follows in a frame, so a larger value gives no text.
    if (value > 0xFFFF) return std::string();
    char text[8];
    std::snprintf(text, sizeof text, "%.4X", static_cast<unsigned>(value));
    return text;
}

std::string Hex8(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%.2X", static_cast<unsigned>(value));
    return text;
}

int Extract(const char* text, int start, int len, char* out) {
    if (len <= 0 || start < 0 || start + len > 255) return 0;
    // Checked before copying, so a text that ends too early leaves `out` untouched. On success
    // `out` needs len + 1 bytes.
    for (int i = 0; i < start + len; ++i) {
        if (text[i] == '\0') return 0;
    }
    for (int i = 0; i < len; ++i) out[i] = text[start + i];
    out[len] = '\0';
    return 1;
}
