/*
 * Pairs a granted Begin with one End of the same value.
 */
#include "session/TimerPeriod.h"

FineTimerHold::FineTimerHold(TimerPeriod& period, unsigned ms) : m_period(period), m_ms(ms), m_held(period.Begin(ms)) {}

FineTimerHold::~FineTimerHold() {
    if (m_held) m_period.End(m_ms);
}
