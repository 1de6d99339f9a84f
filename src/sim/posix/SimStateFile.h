#pragma once
// What a unit keeps across power cycles (parameter memory, zero offset, loop
// trims) as a small text file, so vornel-sim can play the same unit between runs.
//
//   vornel-sim state 1
//   page 0 <32 hex digits>      (pages 0 to 15, each once)
//   zero <4 hex digits>
//   trim <4 hex> <4 hex> <4 hex> <4 hex> <4 hex>

#include <string>

#include "sim/SimUnit.h"

enum class StateLoad { Loaded, Missing, Invalid };

// The whole file or nothing: an invalid file leaves the unit untouched.
StateLoad LoadSimState(SimUnit& unit, const std::string& path, std::string* error);
// Writes a temporary file beside `path` and renames it over `path`, so a crash
// never leaves half a file. False with the reason in `error` on failure.
bool SaveSimState(const SimUnit& unit, const std::string& path, std::string* error);
std::string FormatSimState(const SimUnit& unit);
bool ParseSimState(const std::string& text, SimUnit& unit, std::string* error);
