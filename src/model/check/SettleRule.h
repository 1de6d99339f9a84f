#pragma once
// When a test point may be taken: fed the unit's polls one at a time, it holds
// the polls of the last settle time and calls the unit steady once they reach
// back over that time with the readings within the band, the pointer's
// positions within the position band, and more than half of them inside the
// span (a pointer jittering at an end of the span stands outside it now and
// then: such a poll has a position but no reading, and is counted, not
// believed). A poll without a position, and a clock that goes back, start the
// wait again. The point taken is the median of the polls inside the span, each
// value on its own.

#include <cstdint>
#include <deque>

#include "model/unit/Angles.h"

struct CheckPoll {
    uint16_t position = NO_POSITION;  // 0.1 deg
    int16_t reading = NO_READING;     // 0.1 gauge unit
    uint16_t current = NO_CURRENT;    // 1/128 mA
    int64_t ms = 0;                   // when the poll came in
};

struct SettledPoint {
    double position = 0.0;      // 0.1 deg, 0 up to 3600; the median is taken across 0.0 deg
    double reading = 0.0;       // gauge units
    double current = 0.0;       // mA
    int polls = 0;              // how many polls the medians are of (those inside the span)
    double outsideShare = 0.0;  // of the polls held, the share outside the span (0 to 1)
};

// Why the rule does not call the unit steady (yet).
enum class SettleWait {
    None,         // steady
    NoPolls,      // nothing held since the wait began
    Time,         // within the bands, the settle time not yet covered
    Spread,       // the readings spread wider than the band
    Position,     // the pointer's positions spread wider than the position band
    OutsideSpan,  // half the polls or more stand outside the span
};

// What the polls held say, for the steadiness shown while waiting.
struct SettleState {
    SettleWait wait = SettleWait::NoPolls;
    int64_t remainingMs = 0;      // the settle time still to wait at best; 0 once steady
    double spread = 0.0;          // gauge units, of the readings inside the span
    double positionSpread = 0.0;  // 0.1 deg
    int polls = 0;                // held
    int outside = 0;              // of them, outside the span
};

class SettleRule {
public:
    // `band` in gauge units, `settleMs` in ms, `positionBand` in 0.1 deg (none
    // given: the position is not judged).
    SettleRule(double band, int64_t settleMs, double positionBand = 3600.0);

    // Takes one poll; returns Steady() after it.
    bool Feed(const CheckPoll& poll);
    bool Steady() const { return m_steady; }
    // The medians of the polls held inside the span; the point to take once Steady().
    SettledPoint Point() const;
    // The polls held, oldest first: those of the last settle time (and the one
    // just before it, which tells that the time is covered).
    const std::deque<CheckPoll>& Polls() const { return m_polls; }
    SettleState State() const;
    // Forgets every poll: the wait starts again (for the next point, or a retake).
    void Reset();

    double Band() const { return m_band; }
    double PositionBand() const { return m_positionBand; }
    int64_t SettleMs() const { return m_settleMs; }

private:
    SettleState Judge() const;

    double m_band;
    int64_t m_settleMs;
    double m_positionBand;
    std::deque<CheckPoll> m_polls;
    bool m_steady = false;
};
