#pragma once
// What vornel-cli says about the system it runs on: its --help and its
// messages name that system's own things (signals or Ctrl+C, device paths or
// \\.\COMn, where the session log lives). One source file for each system, in
// posix/ and win32/.

#include <string>

// How the user stops a command: "SIGINT or SIGTERM", "Ctrl+C or Ctrl+Break".
std::string StopRequestWords();

// What --port takes, for a message: "COM1..COM16, a device path or a
// /dev/serial/by-id name".
std::string PortArgumentWords();

// The device COMn opens for a number above COM16, typed as --port COMn: on
// Windows, which numbers every port itself, \\.\COMn; "" where there are only
// the numbers 1 to 16 of the COM table.
std::string HighComDevice(int number);

// Why there is no session log folder: "neither XDG_STATE_HOME nor HOME is set".
std::string NoStateFolderWords();

// The lines of --help about `ports`, --port and the session log (each line
// ends in a newline; the columns are those of the whole text).
std::string PortsCommandHelp();
std::string PortOptionHelp();
std::string SessionLogHelp();
