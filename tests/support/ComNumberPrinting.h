#pragma once
// A COM number in a failed check reads "COM3", not as the bytes of its value.

#include <ostream>

#include "model/unit/ComNumber.h"

inline void PrintTo(ComNumber number, std::ostream* out) { *out << number.Name(); }
