/*
 * Converts between date text and day numbers with integer arithmetic alone, so no time zone or C
 * time function takes part. The parsers check digits, separators and the real length of the month
 * before they compute anything, and the time stamp parser builds on the date parser. Both write
 * their result only on success.
 */
#include "files/CalendarDays.h"

#include <cstdio>

namespace {

bool Digits(std::string_view text, std::size_t from, std::size_t count, int* value) {
    if (text.size() < from + count) return false;
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

// Howard Hinnant's days_from_civil.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day falls last. For 1970-01-01 this gives year
    // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

bool DayOfDate(std::string_view text, long long* day) {
    int y = 0, m = 0, d = 0;
    if (!Digits(text, 0, 4, &y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, &m) || text[7] != '-' ||
        !Digits(text, 8, 2, &d))
        return false;
    if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    *day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    return true;
}

std::string DateOfDay(long long day) {
    // Howard Hinnant's civil_from_days.
    const long long z = day + 719468;
    // Division truncates toward zero, so a negative z is shifted first to round down.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", y, m, d);
    return text;
}

bool SecondsOfUtcTime(std::string_view text, long long* seconds) {
    long long day = 0;
    int h = 0, mi = 0, s = 0;
    if (!DayOfDate(text, &day) || text.size() < 20 || text[10] != 'T' || !Digits(text, 11, 2, &h) || text[13] != ':' ||
        !Digits(text, 14, 2, &mi) || text[16] != ':' || !Digits(text, 17, 2, &s) || text[19] != 'Z')
        return false;
    // Second 60 is let through as a leap second; 23:59:60 gives the same number as 00:00:00 of the
    // next day.
    if (h > 23 || mi > 59 || s > 60) return false;
    *seconds = day * 86400 + h * 3600 + mi * 60 + s;
    return true;
}
