#pragma once
// COM ports are numbered from 1 (COM1) where people see them, and indexed from 0
// in the program. A stored number outside COM1..COM16 is carried unchanged, so
// both conversions wrap around the ends of int instead of overflowing: any
// number, INT_MIN included, comes back as it was.

#include <cstdint>

constexpr int ComIndexOfNumber(int32_t number) { return static_cast<int>(static_cast<uint32_t>(number) - 1u); }

constexpr int32_t ComNumberOfIndex(int index) { return static_cast<int32_t>(static_cast<uint32_t>(index) + 1u); }
