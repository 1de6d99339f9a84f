#pragma once
// Words for the groups the calibration file's load check would reset.

#include <string>

// "table points, damping" for CHECK_TABLE_POINTS | CHECK_DAMPING; empty for 0.
std::string CheckReasonText(int repairBits);
