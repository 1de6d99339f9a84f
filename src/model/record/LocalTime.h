#pragma once
// The local calendar time of a moment and its distance from UTC, through the
// system's own calls (localtime_r and tm_gmtoff on POSIX, localtime_s and
// _mkgmtime on Windows).

#include <ctime>

std::tm LocalTimeOf(std::time_t when);

// Seconds that local time at `when` is ahead of UTC (IST: 19800; EST: -18000),
// summer time included.
long UtcOffsetOf(std::time_t when);
