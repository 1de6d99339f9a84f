#pragma once
// The points file of an unattended check: one line per test point, "target,
// reference" or "target, reference, meter mA", the target as --points gives
// it, the reference in gauge units. A first line that is not numbers is a
// header; blank lines are skipped.

#include <optional>
#include <string>
#include <vector>

struct PointsRow {
    double target = 0.0;
    double reference = 0.0;
    std::optional<double> meter;  // mA
};

// False with `error` ("line N: ...") for a file that does not parse.
bool ParsePointsFile(const std::string& text, std::vector<PointsRow>* rows, std::string* error);
