#include "session/TimerPeriod.h"

#include <windows.h>

#include <mmsystem.h>

namespace {

// The multimedia timer's period is counted per process by the system: every
// timeBeginPeriod is matched by one timeEndPeriod of the same value.
class MultimediaTimerPeriod : public TimerPeriod {
public:
    bool Begin(unsigned ms) override { return timeBeginPeriod(ms) == TIMERR_NOERROR; }
    bool End(unsigned ms) override { return timeEndPeriod(ms) == TIMERR_NOERROR; }
};

}  // namespace

TimerPeriod& SystemTimerPeriod() {
    static MultimediaTimerPeriod period;
    return period;
}
