#pragma once
// The span a measured check is judged against: the gauge readings and output
// currents of the linearisation table's first (0 % FS) and last (100 % FS)
// points, in gauge units and mA. A falling table has its 100 % reading below
// its 0 % reading; percentages still count from the 0 % end.

#include "model/unit/CalParams.h"

struct TableSpan {
    double reading0 = 0.0;    // gauge units at 0 % FS
    double reading100 = 0.0;  // gauge units at 100 % FS
    double current0 = 0.0;    // mA at 0 % FS
    double current100 = 0.0;  // mA at 100 % FS
};

// The ends of `params`' table; a point count outside 2..20 is brought into it,
// so that no index leaves the table.
TableSpan SpanOfTable(const CalParams& params);

// The gauge span in gauge units and the current span in mA, both positive or 0.
double GaugeSpan(const TableSpan& span);
double CurrentSpan(const TableSpan& span);

// Gauge units of a percentage of the span, and back.
double PercentToReading(const TableSpan& span, double percent);
double ReadingToPercent(const TableSpan& span, double reading);
