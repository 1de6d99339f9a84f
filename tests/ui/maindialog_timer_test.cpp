// The window's 10 ms tick: a precise timer, and the system's timer resolution
// raised to 1 ms for as long as the window lives (Windows' own tick is 15.6 ms),
// given back when it closes; a refusal is not given back.

#include <gtest/gtest.h>

#include <vector>

#include "support/CountingPeriod.h"
#include "support/MainDialogFixture.h"

class MainDialogTimer : public MainDialogFixture {};

TEST_F(MainDialogTimer, IsPreciseAndHoldsAOneMillisecondSystemTimerWhileTheWindowLives) {
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        CountingPeriod period(granted);
        options.timerPeriod = &period;
        options.startTimer = true;
        OpenOnline();
        EXPECT_EQ(window->Timer().timerType(), Qt::PreciseTimer);
        EXPECT_EQ(window->Timer().interval(), 10);
        EXPECT_TRUE(window->Timer().isActive());
        EXPECT_EQ(period.begun, (std::vector<unsigned>{1}));
        EXPECT_TRUE(period.ended.empty()) << "given back while the window still runs";
        window->reject();
        window.reset();
        EXPECT_EQ(period.begun, (std::vector<unsigned>{1}));
        EXPECT_EQ(period.ended, granted ? std::vector<unsigned>{1} : std::vector<unsigned>{});
    }
}
