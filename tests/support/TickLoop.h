#pragma once
// The loop every stepped fixture runs: time passes only when the fixture ticks
// (the simulated unit and the clock move by one tick), never by sleeping.

#include <functional>

// Calls `tick` until `done` holds; false when it did not within `limit` ticks.
template <class Tick>
bool RunTicksUntil(Tick&& tick, const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        tick();
    }
    return done();
}
