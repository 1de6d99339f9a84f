#pragma once
// The resolution of the system's timer while the link is paced (a vornel-cli
// command, the window). Windows wakes a sleeping thread and fires timers on its
// timer tick, 15.6 ms unless a program asks for a finer one: a 10 ms pace would
// stretch to 15.6 ms. Linux sleeps to the microsecond and needs nothing.

// The timer resolution asked for while the link is paced.
constexpr unsigned TIMER_RESOLUTION_MS = 1;

class TimerPeriod {
public:
    virtual ~TimerPeriod() = default;
    // Asks for a tick of `ms` milliseconds; false when the system refused it
    // (then there is nothing to give back).
    virtual bool Begin(unsigned ms) = 0;
    // Gives back what a Begin(ms) that succeeded got; false when the system refused.
    virtual bool End(unsigned ms) = 0;
};

// This system's: timeBeginPeriod and timeEndPeriod on Windows, nothing elsewhere.
TimerPeriod& SystemTimerPeriod();

// A finer tick for as long as the hold lives, given back when it ends.
class FineTimerHold {
public:
    FineTimerHold(TimerPeriod& period, unsigned ms);
    ~FineTimerHold();
    FineTimerHold(const FineTimerHold&) = delete;
    FineTimerHold& operator=(const FineTimerHold&) = delete;

    bool Held() const { return m_held; }

private:
    TimerPeriod& m_period;
    unsigned m_ms;
    bool m_held;
};
