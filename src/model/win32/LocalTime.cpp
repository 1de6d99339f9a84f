#include "model/record/LocalTime.h"

std::tm LocalTimeOf(std::time_t when) {
    std::tm local{};
    localtime_s(&local, &when);  // the C runtime's argument order, not C11's
    return local;
}

long UtcOffsetOf(std::time_t when) {
    // The local calendar fields read back as if they were UTC: the difference is
    // the offset, whatever the zone's rules and summer time.
    std::tm local = LocalTimeOf(when);
    const std::time_t asUtc = _mkgmtime(&local);
    return asUtc == static_cast<std::time_t>(-1) ? 0L : static_cast<long>(asUtc - when);
}
