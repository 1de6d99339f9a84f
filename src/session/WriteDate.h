#pragma once
// The date a write stamps into the record, the same for the window and vornel-cli.

#include <cstdint>
#include <string>

#include "model/unit/CalParams.h"

struct CalDate {
    uint8_t day;    // 1..31
    uint8_t month;  // 1..12
    uint16_t year;  // four digits
};

// Today's local date.
CalDate LocalToday();
// "2027-01-04": `day` as due dates are written and compared.
std::string IsoDateText(CalDate day);

// Gives `record` the calibration date `day`, as a write sends it.
void StampWriteDate(CalParams& record, CalDate day);
