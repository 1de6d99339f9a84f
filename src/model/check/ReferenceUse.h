#pragma once
// A reference standard as a check used it: its identity and its certificate as
// they stood when the check was taken, so that a later change of the register
// (a new certificate, the standard retired) leaves a past check as it was.

#include <string>
#include <string_view>

struct ReferenceUse {
    std::string id;           // the register's name for it, e.g. "PR-07"
    std::string kind;         // "pressure reference", "current meter", ...
    std::string serial;       // its maker's serial number
    std::string certificate;  // the number of its calibration certificate
    std::string due;          // the certificate's due date, YYYY-MM-DD
    std::string uncertainty;  // as its certificate states it, e.g. "0.025 % of reading"
    bool overdue = false;     // used after `due`, as the technician allowed

    bool operator==(const ReferenceUse&) const = default;
};

// "2027-03-31": a real day of the calendar (1900 on), written YYYY-MM-DD, as due
// dates are kept; such texts compare as their days do.
bool IsCalendarDate(std::string_view text);
