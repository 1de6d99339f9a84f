// The points file of an unattended check: any bytes parsed. A file taken gives
// rows the check can keep (a reference the unit can read, a meter current a
// loop can show, a meter column on every row or none) on rising lines; a file
// refused says which line, or that it holds no point.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cli/PointsFile.h"
#include "model/check/CheckPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PointsRow> rows;
    std::string error;
    if (!ParsePointsFile(text, &rows, &error)) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0 || error == "no test points in the file", "a refusal names its line");
        return 0;
    }
    FUZZ_CHECK(!rows.empty(), "a file taken has a point");
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    int previous = 0;
    for (const PointsRow& row : rows) {
        FUZZ_CHECK(std::isfinite(row.target), "a target is a number");
        FUZZ_CHECK(row.reference >= -3276.8 && row.reference <= 3276.7, "a reference the unit can read");
        FUZZ_CHECK(row.meter.has_value() == rows.front().meter.has_value(), "a meter column on every row or none");
        if (row.meter) FUZZ_CHECK(*row.meter >= CHECK_METER_MIN_MA && *row.meter <= CHECK_METER_MAX_MA, "meter mA");
        FUZZ_CHECK(row.line > previous && row.line <= lines, "rows on rising lines of the file");
        previous = row.line;
    }
    return 0;
}
