#pragma once
// Where this user's own settings and state of the tool live, on each system.

#include <string>

// The tool's folder for per-user settings: $XDG_CONFIG_HOME/vornel or
// ~/.config/vornel on Linux, %APPDATA%\Vornel on Windows. "" when the system
// names no such place (no HOME, no APPDATA). Not created here.
std::string UserSettingsFolder();
// The tool's folder for what it keeps between sessions (the session log):
// $XDG_STATE_HOME/vornel or ~/.local/state/vornel on Linux,
// %LOCALAPPDATA%\Vornel on Windows. "" when the system names no such place.
// Not created here.
std::string UserStateFolder();
