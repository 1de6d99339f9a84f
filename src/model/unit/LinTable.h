#pragma once
// The linearisation table's own arithmetic: the point count's bounds, rebuilding
// the table for a new number of points, the checks a table must pass before it is
// taken, and the recalculation of the output currents.

#include "model/unit/CalParams.h"

constexpr int MIN_POINTS = 2;

// A point count brought into 2..20.
int ClampPointCount(int n);

// Replaces the table by one of k points (2..20): the first point stays, the old
// last point becomes point k-1, the points between are evenly spaced.
void RebuildTable(CalParams& params, int k);

// Results of CheckTable, in the order the checks run.
constexpr int TABLE_OK = 0;
constexpr int TABLE_POS_EQUAL = 3;
constexpr int TABLE_POS_TWO_DESCENTS = 2;
constexpr int TABLE_POS_PAST_START = 1;
constexpr int TABLE_FS_CROSSES_180 = 50;
constexpr int TABLE_READING_TREND = 10;
constexpr int TABLE_OUTPUT_MISSING = 30;
constexpr int TABLE_OUTPUT_TREND = 31;

// The code of the first failed check over points 0..no_of_points-1, or TABLE_OK.
int CheckTable(const CalParams& params);
// The message the user sees for a check code; empty for TABLE_OK.
const char* CheckTableMessage(int code);

// Makes the outputs of points 1..n-2 linear in the readings between the first and
// the last point. Returns false, changing nothing, when the table has two points
// or the first and last readings are equal (no slope).
bool RecalculateOutputs(CalParams& params);
