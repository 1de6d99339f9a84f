#include "session/WriteDate.h"

#include <ctime>

#include "model/LocalTime.h"

CalDate LocalToday() {
    const std::tm local = LocalTimeOf(std::time(nullptr));
    return CalDate{static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_mon + 1),
                   static_cast<uint16_t>(local.tm_year + 1900)};
}

void StampWriteDate(CalParams& record, CalDate day) {
    record.cal_day = day.day;
    record.cal_month = day.month;
    record.cal_year = day.year;
}
