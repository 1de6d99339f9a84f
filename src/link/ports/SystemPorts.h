#pragma once
// The operating system's serial ports. One back-end per system (ports/posix/,
// ports/win32/) implements these; the build compiles the one of its target.

#include <memory>
#include <string>

#include "link/SerialPort.h"

class ComPortTable;

// Why a device could not be opened, so that the message can say what to do.
enum class PortFailure {
    None,
    Missing,    // no such device (unplugged, or another name)
    Denied,     // the user may not open it
    Busy,       // another program holds it
    NotSerial,  // not a serial port, or not an RS-232 one
    Settings,   // it refused the line settings or time-outs
    Other,      // anything else the system reported
};

// The opener the programs use: COMn is the device `table` names for it
// (VORNEL_COMn, the numbers given to adapters, else the system's own), opened by
// this system's back-end. Without a table, only VORNEL_COMn and the system's own.
std::unique_ptr<PortOpener> MakeSystemPortOpener(const ComPortTable* table = nullptr);

// Opens and configures a device by name (a path, or \\.\COMn on Windows) with
// the unit's line settings; nullptr with the reason in `error` and its kind in `failure`.
std::unique_ptr<SerialPort> OpenSystemPort(const std::string& device, std::string* error,
                                           PortFailure* failure = nullptr);

// The system's own device for COMn when nothing else names one:
// /dev/ttyS<n - 1> on a POSIX system, \\.\COMn on Windows.
std::string SystemComDevice(ComNumber number);
