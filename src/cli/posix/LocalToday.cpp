/*
 * Gives today's local date; localtime_r fills the caller's own struct rather than a shared static
 * one.
 */
#include <ctime>

#include "cli/CliSession.h"

CalDate LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CalDate{static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_mon + 1),
                   static_cast<uint16_t>(local.tm_year + 1900)};
}
