#pragma once
// Why opening a serial device failed, said so that the technician knows what
// to do: which group to join, which program holds the port.

#include <string>

#include "link/ports/SystemPorts.h"

// The message for `err` (an errno of open, or EWOULDBLOCK of the lock) on `path`.
std::string OpenFailureText(const std::string& path, int err, PortFailure* failure);

// "permission denied ... group dialout ... sudo usermod -aG dialout $USER ..."
std::string PermissionText(const std::string& path, const std::string& group);
// The group owning `path` ("dialout" when it cannot be told).
std::string DeviceGroup(const std::string& path);
