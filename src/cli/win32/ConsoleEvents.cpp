#include "cli/win32/ConsoleEvents.h"

#include <windows.h>

namespace {

volatile std::sig_atomic_t* g_stop = nullptr;

// When its console closes, the process is ended soon after the handler
// returns: give the command loop a moment (it looks every 10 ms) to finish.
constexpr DWORD CLOSE_GRACE_MS = 2000;

}  // namespace

void SetStopRequestFlag(volatile std::sig_atomic_t* stop) { g_stop = stop; }

bool HandleConsoleEvent(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (g_stop != nullptr) *g_stop = 1;
            return true;
        case CTRL_CLOSE_EVENT:
            if (g_stop != nullptr) *g_stop = 1;
            Sleep(CLOSE_GRACE_MS);
            return true;
        default:
            return false;
    }
}
