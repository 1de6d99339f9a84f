#include "session/TimerPeriod.h"

namespace {

// Sleeps already end on time here: there is nothing to ask for.
class PreciseSleeps : public TimerPeriod {
public:
    bool Begin(unsigned) override { return true; }
    bool End(unsigned) override { return true; }
};

}  // namespace

TimerPeriod& SystemTimerPeriod() {
    static PreciseSleeps period;
    return period;
}
