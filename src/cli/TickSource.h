#pragma once
// What drives vornel-cli's sequencer: a tick every 10 ms, as the window's timer.
// Tests put in their own source that lets simulated time pass instead.

#include <chrono>
#include <csignal>

#include "session/TimerPeriod.h"

constexpr int TICK_MS = 10;

class TickSource {
public:
    virtual ~TickSource() = default;
    // Returns when the next tick is due; false when the run is to stop.
    virtual bool NextTick() = 0;
    // A tick after the run was told to stop, while the frame in flight is
    // finished: false when told again (the command then ends at once).
    virtual bool NextFinishingTick() { return false; }
    // True once the run is to stop (asked between ticks, e.g. while a write waits).
    virtual bool StopRequested() const { return false; }
};

// Real time: sleeps to the next 10 ms deadline of the steady clock. A run that
// fell behind (a stalled machine) starts afresh from now instead of firing a
// burst of ticks, like a timer. `stop` counts the stop requests (a signal
// handler adds one): the first ends the run, the second the finishing ticks.
// For as long as it lives it holds the system's timer at 1 ms (`period`), so
// that sleeps end on the 10 ms deadline and not on the system's coarser tick.
class SteadyTicks : public TickSource {
public:
    explicit SteadyTicks(const volatile std::sig_atomic_t* stop, TimerPeriod& period = SystemTimerPeriod());
    bool NextTick() override;
    bool NextFinishingTick() override;
    bool StopRequested() const override { return m_stop != nullptr && *m_stop != 0; }

private:
    using Clock = std::chrono::steady_clock;
    // Sleeps to the next deadline; false as soon as `stop` holds `requests` requests.
    bool Wait(std::sig_atomic_t requests);
    const volatile std::sig_atomic_t* m_stop;
    FineTimerHold m_fineTimer;
    Clock::time_point m_next{};
    bool m_started = false;
};
