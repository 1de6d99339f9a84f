#pragma once
// What a unit held when it came in: the record a Read took, with the time, the
// unit's identity and the port, and the form fields the technician has changed
// against it since. The window only paints the marks.

#include <ctime>
#include <string>
#include <vector>

#include "model/unit/CalParams.h"
#include "model/form/FormBinding.h"

struct AsFoundRecord {
    CalParams params{};
    std::string readAt;    // local time of the Read, "2007-03-05 14:02:11 +01:00"
    std::string type;      // the record's type text
    std::string serialNo;  // the record's serial number
    std::string firmware;  // as identified, e.g. "Vornel 1.0.7"
    std::string port;      // "COM1" or a device path
};

// The record with its identity taken from it, read at `when` over `port`.
AsFoundRecord MakeAsFound(const CalParams& params, std::time_t when, const std::string& firmware,
                          const std::string& port);

// Local time with its distance from UTC, "YYYY-MM-DD hh:mm:ss +hh:mm", so that a
// record read in another plant, or beside the session log's UTC times, names
// one moment.
std::string LocalTimeText(std::time_t when);
// "+05:30", "-03:30", "+00:00" for an offset in seconds (whole minutes shown).
std::string UtcOffsetText(long seconds);

// An editable control whose value differs from the as-found record.
struct FieldMark {
    int id;               // control id (each button of a radio group is marked)
    std::string asFound;  // the as-found value as the form would show it
};

// The editable controls of `form` whose value differs from `asFound`, in value
// as the field shows it (a number typed as "0.5" equals "0.50"). In table mode
// the table is `working`'s, which the table window edits; it marks "Lin.table".
std::vector<FieldMark> ChangedFields(const FormModel& form, const CalParams& working, const CalParams& asFound);
