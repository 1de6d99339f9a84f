#pragma once
// How vornel-cli prints the calibration history's answers: a unit's jobs, the
// units due (as text, CSV or JSON), a unit's drift per test point.

#include <string>
#include <vector>

#include "files/CalibrationJobs.h"
#include "files/HistoryQueries.h"

enum class ListFormat { Text, Csv, Json };

// "text", "csv", "json"; false for anything else.
bool ParseListFormat(const std::string& text, ListFormat* format);

// "BENCH-3:1  closed  2027-01-04T10:00:00Z  SN A1234  G100  user=anna  as found fail  writes 1 (1 verified)
// as left pass  VC-BENCH-3-2027-0001 rev 1" ("-" for what is not known).
std::string JobLine(const CalibrationJob& job);

// The units, one line (or CSV row, or JSON object) each; CSV with a header row.
std::string UnitDueList(const std::vector<UnitDue>& units, ListFormat format);

// The drift of unit `serial`, one block per job with an as-found check.
std::string DriftText(const std::string& serial, const std::vector<DriftStep>& steps);
