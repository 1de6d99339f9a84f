#pragma once
// The points file of an unattended check: one line per test point, "target,
// reference" or "target, reference, meter mA", the target as --points gives
// it, the reference in gauge units. A first line that names the columns (no
// field of it a number) is a header; blank lines and a UTF-8 byte order mark
// are skipped. Values the check could not keep are refused with their line: a
// reference beyond any reading the unit can give, a meter current outside 0
// to 25 mA.

#include <optional>
#include <string>
#include <vector>

struct PointsRow {
    double target = 0.0;
    double reference = 0.0;
    std::optional<double> meter;  // mA
    int line = 0;                 // in the file, from 1
};

// False with `error` ("line N: ...") for a file that does not parse.
bool ParsePointsFile(const std::string& text, std::vector<PointsRow>* rows, std::string* error);
