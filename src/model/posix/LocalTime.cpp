/*
 * Breaks a time into local calendar fields and gives its UTC offset in seconds.
 */
#include "model/record/LocalTime.h"

std::tm LocalTimeOf(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

long UtcOffsetOf(std::time_t when) { return LocalTimeOf(when).tm_gmtoff; }
