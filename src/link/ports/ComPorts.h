#pragma once
// COM port numbers and the devices they stand for, on every system.

#include <string>

#include "model/unit/ComNumber.h"

// The variable that names the device of COMn: "VORNEL_COM3".
std::string ComVariableName(ComNumber number);

// Device of COMn: the variable VORNEL_COMn when set and not empty,
// otherwise the system's own device for that number (SystemComDevice).
std::string ComDevicePath(ComNumber number);
