#pragma once
// A parameter set as a check file keeps it: the unit's 256-byte memory image
// (link/DeviceImage) in hex, and the SHA-256 of that image with the date of
// the last calibration left out, so that a calibration file (which holds no
// date) of the same set has the same digest.

#include <string>
#include <string_view>

#include "model/unit/CalParams.h"

// 64 lower-case hex digits.
std::string ParameterDigest(const CalParams& params);

// The packed memory image in 512 upper-case hex digits.
std::string ParameterImageText(const CalParams& params);

// The set `text` packs, when it is exactly what ParameterImageText gives for
// it (512 hex digits of an image the unit could hold); else false and `out`
// is untouched.
bool ParamsFromImageText(std::string_view text, CalParams& out);
