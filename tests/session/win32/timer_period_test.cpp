// The multimedia timer's period on Windows: asked for and given back without
// error, as vornel-cli does around every command and the window while it runs.

#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include "session/TimerPeriod.h"

TEST(WindowsTimerPeriod, OneMillisecondIsGrantedAndGivenBack) {
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_LE(caps.wPeriodMin, TIMER_RESOLUTION_MS);
    TimerPeriod& period = SystemTimerPeriod();
    EXPECT_TRUE(period.Begin(TIMER_RESOLUTION_MS));
    EXPECT_TRUE(period.End(TIMER_RESOLUTION_MS));
    // A period nobody asked for cannot be given back: End says what the system said.
    EXPECT_FALSE(period.End(caps.wPeriodMax + 1));
}
