/*
 * Spells a digest's bytes as text through a digit table.
 */
#include "files/Sha256.h"

std::string Sha256Text(const Sha256Digest& digest) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digest.size());
    for (uint8_t byte : digest) {
        // High four bits first, so 0x3A becomes "3a".
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
    }
    return text;
}
