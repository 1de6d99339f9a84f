// Local times name their distance from UTC, in every kind of zone.

#include <gtest/gtest.h>

#include "model/record/AsFound.h"
#include "model/record/LocalTime.h"
#include "support/ScopedZone.h"

namespace {

// The hour is late on purpose: 22:07 UTC plus 5:30 or 13:00 falls on the next day, so the date in
// the text must follow the zone too.
constexpr std::time_t WINTER = 1797372433;  // 2026-12-15 22:07:13 UTC
constexpr std::time_t SUMMER = 1782907200;  // 2026-07-01 12:00:00 UTC

}  // namespace

TEST(LocalTime, TheTextNamesTheZonesOffsetFromUtc) {
    // POSIX zone strings count hours west of UTC as positive, so "IST-5:30" is ahead of UTC and
    // expects +19800 s, while "NST3:30" expects -12600.
    struct Case {
        const char* zone;
        std::time_t when;
        long offset;
        const char* text;
    } const cases[] = {
        {"IST-5:30", WINTER, 19800, "2026-12-16 03:37:13 +05:30"},
        {"UTC0", WINTER, 0, "2026-12-15 22:07:13 +00:00"},
        {"NST3:30", WINTER, -12600, "2026-12-15 18:37:13 -03:30"},
        {"EST5EDT,M3.2.0,M11.1.0", WINTER, -18000, "2026-12-15 17:07:13 -05:00"},
        {"EST5EDT,M3.2.0,M11.1.0", SUMMER, -14400, "2026-07-01 08:00:00 -04:00"},  // summer time
        {"NZST-12NZDT,M9.5.0,M4.1.0/3", WINTER, 46800, "2026-12-16 11:07:13 +13:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Built inside the loop, so one case's zone object ends before the next case makes its
        // own.
        const ScopedZone zone(c.zone);
        EXPECT_EQ(UtcOffsetOf(c.when), c.offset);
        EXPECT_EQ(LocalTimeText(c.when), c.text);
        EXPECT_EQ(MakeAsFound(CalParams{}, c.when, "", "COM1").readAt, c.text);
    }
}

TEST(LocalTime, OffsetsAreWrittenSignedInHoursAndMinutes) {
    EXPECT_EQ(UtcOffsetText(0), "+00:00");
    EXPECT_EQ(UtcOffsetText(19800), "+05:30");
    // 12600 s is 3 h and 1800 s: the sign stands once, in front, and the minutes are written
    // without one.
    EXPECT_EQ(UtcOffsetText(-12600), "-03:30");
    EXPECT_EQ(UtcOffsetText(-1800), "-00:30");  // a zone less than an hour behind keeps its sign
    EXPECT_EQ(UtcOffsetText(50400), "+14:00");
}
