#pragma once
// The text commands with which a person plays the simulated unit (one per
// line on vornel-sim's standard input). Each answers "ok ..." or "error: ...".

#include <string>

#include "sim/SimUnit.h"

enum class ConsoleAction { None, Quit, HangUp };

struct ConsoleReply {
    std::string text;  // lines to print, each ending in '\n'; empty for a blank line
    ConsoleAction action = ConsoleAction::None;
};

// `allowHangUps` lets "random" include hang-ups (only when the program can
// bring the line back afterwards).
ConsoleReply RunConsoleCommand(SimUnit& unit, const std::string& line, bool allowHangUps);
std::string ConsoleHelp();
// Status, positions, current, zero, trims, override, statistics and memory.
std::string DumpUnit(const SimUnit& unit);
