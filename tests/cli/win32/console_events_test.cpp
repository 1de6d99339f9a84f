// Ctrl+C and Ctrl+Break on Windows end a command as SIGINT does on Linux.

#include <gtest/gtest.h>

#include <windows.h>

#include <csignal>

#include "cli/win32/ConsoleEvents.h"

TEST(WindowsConsoleEvents, CtrlCAndCtrlBreakAskTheCommandToStop) {
    for (const DWORD event : {DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}}) {
        volatile std::sig_atomic_t stop = 0;
        SetStopRequestFlag(&stop);
        EXPECT_TRUE(HandleConsoleEvent(event)) << event;
        EXPECT_EQ(stop, 1) << event;
        // A second request ends the finishing of the frame in flight; more count no further.
        for (const int expected : {2, 2}) {
            EXPECT_TRUE(HandleConsoleEvent(event)) << event;
            EXPECT_EQ(stop, expected) << event;
        }
    }
    SetStopRequestFlag(nullptr);
}

TEST(WindowsConsoleEvents, OtherEventsAreLeftToTheSystem) {
    volatile std::sig_atomic_t stop = 0;
    SetStopRequestFlag(&stop);
    // FALSE tells Windows to try the next handler, so the flag has to stay 0.
    EXPECT_FALSE(HandleConsoleEvent(CTRL_LOGOFF_EVENT));
    EXPECT_FALSE(HandleConsoleEvent(CTRL_SHUTDOWN_EVENT));
    EXPECT_EQ(stop, 0);
    SetStopRequestFlag(nullptr);
    EXPECT_TRUE(HandleConsoleEvent(CTRL_C_EVENT)) << "no flag yet: still handled, nothing written";
}
