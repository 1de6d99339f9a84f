#pragma once
// Which processes hold a device open, read from /proc (or a tree of the same
// shape, for tests). Only processes this user may look into are seen.

#include <string>
#include <vector>

struct PortHolder {
    int pid = 0;
    std::string name;  // the program's name from /proc/<pid>/comm
};

// The processes with a descriptor on `device` (compared after resolving links).
std::vector<PortHolder> FindPortHolders(const std::string& device, const std::string& procFolder = "/proc");
