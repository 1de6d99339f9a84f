#pragma once
// The zero offset computed from a measured check: the shift that moves the
// pointer's measured positions, on average, onto the positions the table gives
// the references, added to the unit's offset on the circle as the Zero command
// adds its shift.

#include <cstdint>
#include <string>
#include <vector>

#include "model/unit/CalParams.h"
#include "model/check/CheckPoint.h"

struct ZeroAdjustment {
    bool refused = false;
    std::string message;     // the refusal; empty otherwise
    double meanError = 0.0;  // 0.1 deg, measured - expected position, the shorter way round
    uint16_t shift = 0;      // 0.1 deg, 0..3599: added to the offset
};

// The position (0.1 deg, unrounded) `table` gives a reading in gauge units,
// or a negative value outside the table's readings or for an unusable table.
double PositionOfReading(const CalParams& table, double reading);

// The shift from the judged `points` of a check taken against `table`.
ZeroAdjustment AdjustZero(const CalParams& table, const std::vector<PointResult>& points);

// The offset the unit holds after `shift` is added to `offset` (an offset
// not set, 0xFFFF, counts as 0), as the Zero command writes it.
uint16_t ShiftedZeroOffset(uint16_t offset, uint16_t shift);
