#pragma once
// Why opening a serial device failed, said so that the technician knows what
// to do: which group to join, which program holds the port.

#include <string>

#include "link/ports/SystemPorts.h"

// The message for `err` (an errno of open, or EWOULDBLOCK of the lock) on `path`.
std::string OpenFailureText(const std::string& path, int err, PortFailure* failure);

// Who may open a device, as its node says.
struct DeviceAccess {
    bool known = false;  // false when the node could not be looked at
    std::string owner;   // the owner's user name (its number when it has none)
    std::string group;   // the group's name; "" when the group has none
    unsigned groupId = 0;
    unsigned mode = 0;  // permission bits, 0777
};

DeviceAccess DeviceAccessOf(const std::string& path);

// "permission denied ... group dialout ... sudo usermod -aG dialout $USER ..."
// where joining the device's group would let the user open it (the group may
// read and write, and it is not root's); else that the user may not open it,
// and whose it is.
std::string PermissionText(const std::string& path, const DeviceAccess& access);
