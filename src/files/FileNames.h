#pragma once
// Names proposed for the files a record is saved to, and the existence test the
// windows use before asking whether to overwrite.

#include <string>

#include "model/CalParams.h"

// "<type>-<serial_no>" with every / \ : * < > | ? " ^ . replaced by "_";
// the extension is left to the file dialog.
std::string DefaultFileName(const CalParams& params);

// True when `path` names a file that can be opened for reading (a folder is not).
bool CanOpenForReading(const std::string& path);
