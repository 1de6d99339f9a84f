#pragma once
// Number conversions of formatted input ("%i" and "%d"), without the undefined
// behaviour of the C library on overflow: values beyond 32 bits wrap.

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class NumberBase {
    Any,      // "%i": 0x/0X hexadecimal, leading 0 octal, otherwise decimal
    Decimal,  // "%d": always decimal, leading zeros included
};

// Skips white space, takes an optional sign and the digits that fit, starting at
// `pos`. On success stores the number, moves `pos` past it and returns true; fails
// (out and pos untouched) when no digit converts.
bool ScanNumber(std::string_view text, std::size_t& pos, NumberBase base, int32_t& out);
