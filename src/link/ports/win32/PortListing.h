#pragma once
// Serial ports of Windows from the registry's HARDWARE\DEVICEMAP\SERIALCOMM,
// read from a key the caller opens so that tests can hand in one of their own.

#include <vector>

#include "link/ports/PortInfo.h"
#include "link/ports/win32/PortDevices.h"

// The ports named in the open registry key `key` (an HKEY): every value maps a
// driver's device ("\Device\Serial0", "\Device\VCP0") to its COM name. Sorted
// by COM number. A port whose COM name one of `devices` carries is described
// from that device; any other by the driver's device name.
std::vector<PortInfo> ListPortsFromKey(void* key, const std::vector<PortDevice>& devices);
