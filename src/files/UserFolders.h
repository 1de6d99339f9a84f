#pragma once
// Where this user's own settings of the tool live, on each system.

#include <string>

// The tool's folder for per-user settings: $XDG_CONFIG_HOME/vornel or
// ~/.config/vornel on Linux, %APPDATA%\Vornel on Windows. "" when the system
// names no such place (no HOME, no APPDATA). Not created here.
std::string UserSettingsFolder();
