#pragma once
// The operating system's serial ports. One back-end per system (ports/posix/,
// ports/win32/) implements these; the build compiles the one of its target.

#include <memory>
#include <string>

#include "link/SerialPort.h"

// The opener the programs use: COMn through ComDevicePath, opened by this system's back-end.
std::unique_ptr<PortOpener> MakeSystemPortOpener();

// Opens and configures a device by name (a path, or \\.\COMn on Windows) with
// the unit's line settings; nullptr with the reason in `error`.
std::unique_ptr<SerialPort> OpenSystemPort(const std::string& device, std::string* error);

// The system's own device for COM(index + 1) when nothing else names one:
// /dev/ttyS<index> on a POSIX system, \\.\COM<index + 1> on Windows.
std::string SystemComDevice(int index);
