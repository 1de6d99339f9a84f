#pragma once
// The unit's 256-byte parameter memory as moved in 16-byte pages: big-endian,
// absolute positions rotated by 180.0 deg, unused bytes 0xFF.

#include <array>
#include <cstdint>

#include "model/unit/CalParams.h"

constexpr int IMAGE_SIZE = 256;
constexpr int PAGE_SIZE = 16;
constexpr int FIRST_PAGE = 2;  // pages 0 and 1 are never transferred
constexpr int LAST_PAGE = 15;

using DeviceImage = std::array<uint8_t, IMAGE_SIZE>;

void FillImage(DeviceImage& image);
void PackImage(const CalParams& params, DeviceImage& image);
void UnpackImage(const DeviceImage& image, CalParams& params);
