#pragma once
// The calibration history's schema, as steps: step N takes a store of version
// N to version N + 1 (step 0 makes a new one). A later version adds a step at
// the end and never changes one that has shipped, so that every store on every
// station goes the same way.

#include <vector>

// The version this program writes: the number of steps.
int HistorySchemaVersion();

// The SQL of each step, in order.
const std::vector<const char*>& HistorySchemaSteps();
