#pragma once
// Checking a write: what was written against what the unit returns when its
// pages are read back.

#include <vector>

#include "model/CalCompare.h"
#include "model/CalParams.h"

// The fields, the date included, in which `readBack` differs from `written` as
// the unit's memory would hold it (both taken through the memory image, so that
// only what the unit stored wrongly counts).
std::vector<FieldDifference> ReadBackDifferences(const CalParams& written, const CalParams& readBack);
