#pragma once
// Serial ports of Windows from the registry's HARDWARE\DEVICEMAP\SERIALCOMM,
// read from a key the caller opens so that tests can hand in one of their own.

#include <vector>

#include "link/ports/PortInfo.h"

// The ports named in the open registry key `key` (an HKEY): every value maps a
// driver's device ("\Device\Serial0", "\Device\VCP0") to its COM name. Sorted
// by COM number.
std::vector<PortInfo> ListPortsFromKey(void* key);
