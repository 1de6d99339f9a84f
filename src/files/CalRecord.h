#pragma once
// The calibration record: what a unit held when it came in (as found) and what
// it holds when it goes out (as left), side by side in the units the window
// shows, with the unit's identity, the port, the times and whether the write was
// read back. Rendered as plain text (vornel-cli) or HTML (vornel-cli, and the
// window's PDF). The printable Report (files/Report.h) is a separate document.

#include <string>
#include <vector>

#include "model/record/AsFound.h"
#include "model/unit/CalCompare.h"
#include "model/unit/CalParams.h"
#include "model/record/CalRecordInfo.h"

// One row of the side-by-side table.
struct CalRecordRow {
    std::string field;  // the window's label, e.g. "Iout @ 0%" or "Point 3 position"
    std::string unit;   // "deg", "% FS", "mA", "s", the gauge units; empty for texts and relays
    std::string asFound;
    std::string asLeft;
    bool changed = false;
    bool readBackDiffers = false;  // the write's read-back found this field not as written
};

// How the record marks a row whose read-back differs from what was written.
inline constexpr char READ_BACK_DIFFERS_MARK[] = "! read back differs";

// The rows in the window's order; the table points follow when either set is in
// table mode (more than two points). A value that has no result (a set point
// outside the table, no span) is "-". Without `asFoundDateKnown` the as-found
// date is said to be unknown and not compared.
std::vector<CalRecordRow> CalRecordRows(const CalParams& asFound, const CalParams& asLeft,
                                        bool asFoundDateKnown = true);

// One line on the read-back: "verified", "differs: ..." (each field as the form
// names and shows it, each memory byte by page and byte) or why there is none.
std::string ReadBackText(const CalRecordInfo& info);

// The whole record as plain text, lines ended by LF. Control characters taken
// from the unit or the user are shown as '?'.
std::string CalRecordText(const CalRecordInfo& info);

// The whole record as one HTML page (UTF-8). Every text taken from the unit or
// the user is escaped; bytes that are not UTF-8 are shown as the Latin-1
// characters they would be.
std::string CalRecordHtml(const CalRecordInfo& info);

// `text` escaped for HTML element content and attribute values.
std::string HtmlEscape(const std::string& text);
