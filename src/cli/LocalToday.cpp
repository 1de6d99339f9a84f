/*
 * Turns the current local time into a calendar date; tm counts months from 0 and years from 1900.
 */
#include <ctime>

#include "cli/CliSession.h"
#include "model/LocalTime.h"

CalDate LocalToday() {
    const std::tm local = LocalTimeOf(std::time(nullptr));
    return CalDate{static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_mon + 1),
                   static_cast<uint16_t>(local.tm_year + 1900)};
}
