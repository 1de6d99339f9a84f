#pragma once
// Calendar dates as day numbers (days since 1970-01-01, proleptic Gregorian),
// so that a due date is a sum and an overdue unit a comparison.

#include <string>
#include <string_view>

// "YYYY-MM-DD" (the first ten characters of `text`) as its day number; false
// when they are no real date.
bool DayOfDate(std::string_view text, long long* day);

// The day number as "YYYY-MM-DD".
std::string DateOfDay(long long day);

// "YYYY-MM-DDTHH:MM:SSZ", the session log's time, as seconds since 1970 (UTC).
bool SecondsOfUtcTime(std::string_view text, long long* seconds);
