/*
 * Takes the calendar day from the computer's local clock, puts it into a record's calibration
 * fields, and writes a day as text.
 */
#include "session/WriteDate.h"

#include <cstdio>
#include <ctime>

#include "model/record/LocalTime.h"

CalDate LocalToday() {
    const std::tm local = LocalTimeOf(std::time(nullptr));
    // tm counts months from 0 and years from 1900: 4 January 2027 arrives as tm_mon 0 and tm_year
    // 127.
    return CalDate{static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_mon + 1),
                   static_cast<uint16_t>(local.tm_year + 1900)};
}

std::string IsoDateText(CalDate day) {
    char text[16];
    // The zero padding makes plain text comparison follow date order for four-digit years.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(day.year),
                  static_cast<unsigned>(day.month), static_cast<unsigned>(day.day));
    return text;
}

void StampWriteDate(CalParams& record, CalDate day) {
    record.cal_day = day.day;
    record.cal_month = day.month;
    record.cal_year = day.year;
}
