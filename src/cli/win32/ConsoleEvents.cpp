#include "cli/win32/ConsoleEvents.h"

#include <windows.h>

namespace {

volatile std::sig_atomic_t* g_stop = nullptr;

// When its console closes, the process is ended soon after the handler
// returns: give the command loop a moment (it looks every 10 ms) to finish.
constexpr DWORD CLOSE_GRACE_MS = 2000;

// The first request lets the frame in flight finish, the second ends at once.
void CountStopRequest() {
    if (g_stop != nullptr && *g_stop < 2) *g_stop = *g_stop + 1;
}

}  // namespace

void SetStopRequestFlag(volatile std::sig_atomic_t* stop) { g_stop = stop; }

bool HandleConsoleEvent(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            CountStopRequest();
            return true;
        case CTRL_CLOSE_EVENT:
            CountStopRequest();
            Sleep(CLOSE_GRACE_MS);
            return true;
        default:
            return false;
    }
}
