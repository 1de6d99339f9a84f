#pragma once
// Angle arithmetic on the 3600-step circle and interpolation through the
// linearisation table. Pure functions; failures are sentinels.

#include <cstdint>

#include "model/CalParams.h"

constexpr int16_t NO_READING = 20000;
constexpr uint16_t NO_POSITION = 0xFFFF;

// Angle from `from` onwards to `to`, 0..3599.
uint16_t AngleDiff(uint16_t from, uint16_t to);
// a + b reduced once by 3600.
uint16_t AngleSum(uint16_t a, uint16_t b);
// Gauge reading at a pointer position, or NO_READING.
int16_t PosToReading(CalParams params, uint16_t pos);
// Pointer position of a gauge reading, or NO_POSITION.
uint16_t ReadingToPos(CalParams params, int16_t reading);
