/*
 * Paces the run on the steady clock. Both tick methods wait for the same running deadline and
 * differ only in how many stop requests end the wait.
 */
#include "cli/TickSource.h"

#include <thread>

SteadyTicks::SteadyTicks(const volatile std::sig_atomic_t* stop, TimerPeriod& period)
    : m_stop(stop), m_fineTimer(period, TIMER_RESOLUTION_MS) {}

bool SteadyTicks::NextTick() { return Wait(1); }

bool SteadyTicks::NextFinishingTick() { return Wait(2); }

bool SteadyTicks::Wait(std::sig_atomic_t requests) {
    const auto stopped = [this, requests] { return m_stop != nullptr && *m_stop >= requests; };
    const auto period = std::chrono::milliseconds(TICK_MS);
    const auto now = Clock::now();
    if (!m_started) {
        m_started = true;
        m_next = now;
    }
    m_next += period;
    // With the deadline just moved to 100 ms, a call at 105 keeps it and the next one falls at
    // 110; a call at 111 moves it to 111.
    if (m_next + period < now) m_next = now;
    // A signal is noticed at the latest on the next tick.
    while (Clock::now() < m_next) {
        if (stopped()) return false;
        std::this_thread::sleep_until(m_next);
    }
    return !stopped();
}
