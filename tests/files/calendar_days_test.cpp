// Dates as day numbers (files/CalendarDays.h): round trips across leap days
// and centuries, and texts that are no date refused.

#include <gtest/gtest.h>

#include "files/CalendarDays.h"

TEST(CalendarDays, DatesAndDayNumbersGoBothWays) {
    // 2000 is a leap year because 400 divides it, and 2100 is not, so day 47541 is March 1, the
    // day right after February 28. Days before 1970 count down from -1.
    const struct {
        const char* date;
        long long day;
    } cases[] = {{"1970-01-01", 0},     {"2000-02-29", 11016}, {"2027-01-04", 20822},
                 {"2028-02-29", 21243}, {"1969-12-31", -1},    {"2100-03-01", 47541}};
    for (const auto& c : cases) {
        long long day = 0;
        ASSERT_TRUE(DayOfDate(c.date, &day)) << c.date;
        EXPECT_EQ(day, c.day) << c.date;
        EXPECT_EQ(DateOfDay(c.day), c.date);
    }
    // The last text names a real day but lacks the padding zeros, so it is refused too.
    for (const char* none : {"2027-02-29", "2100-02-29", "2027-13-01", "2027-00-10", "2027-01-32", "27-01-04",
                             "2027/01/04", "", "2027-1-4"}) {
        long long day = 0;
        EXPECT_FALSE(DayOfDate(none, &day)) << none;
    }
    long long seconds = 0;
    ASSERT_TRUE(SecondsOfUtcTime("2027-01-04T10:00:00Z", &seconds));
    // 20822 days of 86400 seconds make 1799020800, and ten hours add 36000.
    EXPECT_EQ(seconds, 1799056800);
    EXPECT_FALSE(SecondsOfUtcTime("2027-01-04 10:00:00", &seconds));
    EXPECT_FALSE(SecondsOfUtcTime("2027-01-04T24:00:00Z", &seconds));
}
