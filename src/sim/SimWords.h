#pragma once
// Sixteen-bit words as the unit sends and keeps them: high byte first.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/DeviceImage.h"

inline void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

inline uint16_t Get16(const DeviceImage& m, int at) {
    const auto i = static_cast<size_t>(at);
    return static_cast<uint16_t>((m[i] << 8) | m[i + 1]);
}

inline uint16_t Get16(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<uint16_t>((v[at] << 8) | v[at + 1]);
}
