/*
 * Holds a timer period for an object's lifetime, ending it only if Begin succeeded.
 */
#include "cli/TimerPeriod.h"

FineTimerHold::FineTimerHold(TimerPeriod& period, unsigned ms)
    : m_period(period), m_ms(ms), m_bHeld(period.Begin(ms)) {}

FineTimerHold::~FineTimerHold() {
    if (m_bHeld) m_period.End(m_ms);
}
