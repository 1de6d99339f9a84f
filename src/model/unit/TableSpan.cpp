/*
 * Converts the table's end points from counts to gauge units and mA, then maps between readings
 * and percent of span. The conversions use the signed span, so falling tables work, while
 * GaugeSpan and CurrentSpan give its size.
 */
#include "model/unit/TableSpan.h"

#include <cmath>

#include "model/unit/LinTable.h"

TableSpan SpanOfTable(const CalParams& p) {
    const int last = ClampPointCount(p.no_of_points) - 1;
    TableSpan span;
    span.reading0 = p.point_reading[0] / READING_COUNTS_PER_UNIT;
    span.reading100 = p.point_reading[last] / READING_COUNTS_PER_UNIT;
    span.current0 = p.point_current[0] / CURRENT_COUNTS_PER_MA;
    span.current100 = p.point_current[last] / CURRENT_COUNTS_PER_MA;
    return span;
}

double GaugeSpan(const TableSpan& span) { return std::fabs(span.reading100 - span.reading0); }

double CurrentSpan(const TableSpan& span) { return std::fabs(span.current100 - span.current0); }

double PercentToReading(const TableSpan& span, double percent) {
    return span.reading0 + (span.reading100 - span.reading0) * percent / 100.0;
}

double ReadingToPercent(const TableSpan& span, double reading) {
    const double signedSpan = span.reading100 - span.reading0;
    // A zero span gives 0 % instead of a division by zero. On a table falling from 100 to 0, a
    // reading of 25 gives -75 * 100 / -100 = 75 %.
    return signedSpan == 0.0 ? 0.0 : (reading - span.reading0) * 100.0 / signedSpan;
}
