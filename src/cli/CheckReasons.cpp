/*
 * Spells out a mask of load check bits as words joined by commas, in the order of the table below;
 * a bit without an entry there adds nothing to the text.
 */
#include "cli/CheckReasons.h"

#include "files/CalFile.h"

std::string CheckReasonText(int bits) {
    struct Group {
        int bit;
        const char* words;
    };
    static const Group groups[] = {
        {CHECK_TABLE_POINTS, "table points (number of points outside 2 to 20)"},
        {CHECK_TABLE_VALUES, "table values (a position, current or reading out of range)"},
        {CHECK_ERROR_CURRENT, "error current"},
        {CHECK_DAMPING, "damping"},
        {CHECK_RELAYS, "relays"},
    };
    std::string text;
    for (const Group& g : groups) {
        if ((bits & g.bit) == 0) continue;
        if (!text.empty()) text += ", ";
        text += g.words;
    }
    return text;
}
