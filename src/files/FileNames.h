#pragma once
// Names proposed for the files a record is saved to.

#include <string>

#include "model/unit/CalParams.h"

// "<type>-<serial_no>" with every / \ : * < > | ? " ^ . replaced by "_";
// the extension is left to the file dialog.
std::string DefaultFileName(const CalParams& params);
