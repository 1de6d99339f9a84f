#pragma once
// Names that Windows opens as devices whatever folder they stand in: CON, PRN,
// AUX, NUL, COM0..COM9, LPT0..LPT9 (with any extension, trailing dots or
// spaces), CONIN$, CONOUT$, and everything in the \\.\ and \\?\ device
// namespaces other than a drive path. Reading one never ends or does
// something to the device; writing one is never a file.

#include <string>

bool IsWindowsDeviceName(const std::string& path);
