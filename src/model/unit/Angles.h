#pragma once
// Angle arithmetic on the 3600-step circle and interpolation through the
// linearisation table. Pure functions; failures are sentinels.

#include <cstdint>
#include <string>

#include "model/unit/CalParams.h"

constexpr int16_t NO_READING = 20000;
constexpr uint16_t NO_POSITION = 0xFFFF;
constexpr uint16_t NO_CURRENT = 0xFFFF;

// Tenths of a degree as the programs print them: 2250 -> "225.0".
std::string TenthsText(unsigned tenths);

// Angle from `from` onwards to `to`, 0..3599.
uint16_t AngleDiff(uint16_t from, uint16_t to);
// a + b reduced once by 3600.
uint16_t AngleSum(uint16_t a, uint16_t b);
// Gauge reading at a pointer position, or NO_READING.
int16_t PosToReading(CalParams params, uint16_t pos);
// Pointer position of a gauge reading, or NO_POSITION.
uint16_t ReadingToPos(CalParams params, int16_t reading);
// Output current (1/128 mA) the unit drives at a pointer position: the table's
// currents interpolated along its positions and rounded. Beyond the table's span,
// and for a position off the circle, `output_error_value`. NO_CURRENT when the
// table cannot drive an output (point count outside 2..20, a point off the circle
// or without current, two neighbours at one position). The table's positions and
// `pos` only need to be counted from the same zero.
uint16_t PosToCurrent(const CalParams& params, uint16_t pos);
