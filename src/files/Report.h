#pragma once
// The printable calibration report (*.txt): a fixed text layout of one record,
// lines ended by CR LF.

#include <string>

#include "files/FileAccess.h"
#include "model/unit/CalParams.h"

// The exact bytes of the report. A % FS value that has no result (gauge span or
// full-scale angle 0, or a position outside the table) is left empty, label and
// tabs kept.
std::string ReportText(const CalParams& params);

// Same rule as the calibration file's default name.
std::string DefaultReportName(const CalParams& params);

// Replaces the file at `path` with the report, atomically; false (old file kept,
// `error` set) on failure. An existing device, FIFO or socket there takes the
// report as a stream instead (files/FileAccess.h).
bool WriteReport(const std::string& path, const CalParams& params, std::string* error, const StreamWait& wait = {});
