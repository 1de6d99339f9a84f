#pragma once
// Upper-case hexadecimal text as the unit speaks it, and the field cutter used
// on its replies.

#include <cstdint>
#include <string>

// Value of a text of upper-case hex digits read as a two's-complement number of
// its own width (7F = 127, FF = -1, 8000 = -32768). Any other character, lower
// case included, gives -1. An empty text gives 0. At most 256 characters are read.
int ParseHex(const char* text);

// Four upper-case digits, most significant first; empty above 0xFFFF.
std::string Hex16(uint32_t value);

// Two upper-case digits.
std::string Hex8(uint8_t value);

// Copies `len` characters of `text` from `start` into `out` and terminates the
// copy; `out` must hold len + 1 characters. Returns 0 and copies nothing when
// len is 0 or negative, start is negative, start + len exceeds 255, or the text
// ends before start + len; else 1.
int Extract(const char* text, int start, int len, char* out);
