#pragma once
// COM port numbers and the devices they stand for, on every system.

#include <string>

// "COMn" for a 0-based index (index 0 is COM1; index -1 gives COM0).
std::string ComPortName(int index);
// Device of COM(index + 1): the variable VORNEL_COMn when set and not empty,
// otherwise the system's own device for that number (SystemComDevice).
std::string ComDevicePath(int index);
