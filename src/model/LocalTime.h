#pragma once
// The local calendar time of a moment, through the system's thread-safe call
// (localtime_r on POSIX, localtime_s on Windows).

#include <ctime>

std::tm LocalTimeOf(std::time_t when);
