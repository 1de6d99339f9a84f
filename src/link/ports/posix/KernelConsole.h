#pragma once
// The kernel may run its console on a serial line (console=ttyS0). Opening that
// line with the unit's settings would take the console from the system, so
// the tool never opens it, whatever number, path or copy of its device node
// names it.

#include <string>

// True when `device` (links resolved) is /dev/console, /dev/tty, or a tty that
// <root>/sys/class/tty/<name>/console marks as the console ("" = the system);
// also when `device` is a character device whose number is one of those
// (a node made elsewhere with mknod names the same line). Opens nothing.
bool IsKernelConsole(const std::string& device, const std::string& root = "");
