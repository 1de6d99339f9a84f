#pragma once
// When a test point may be taken: fed the unit's polls one at a time, it holds
// the newest run of polls whose readings all lie within the band, and calls the
// unit steady once that run reaches back over the settle time. A step or noise
// wider than the band drops the polls before it, so the wait starts again; so
// does a poll without a position, reading or current, and a clock that goes
// back. The point taken is the median of the run's polls, each value on its own.

#include <cstdint>
#include <deque>

#include "model/Angles.h"

struct CheckPoll {
    uint16_t position = NO_POSITION;  // 0.1 deg
    int16_t reading = NO_READING;     // 0.1 gauge unit
    uint16_t current = NO_CURRENT;    // 1/128 mA
    int64_t ms = 0;                   // when the poll came in
};

struct SettledPoint {
    double position = 0.0;  // 0.1 deg, 0 up to 3600; the median is taken across 0.0 deg
    double reading = 0.0;   // gauge units
    double current = 0.0;   // mA
    int polls = 0;          // how many polls the medians are of
};

class SettleRule {
public:
    // `band` in gauge units, `settleMs` in ms.
    SettleRule(double band, int64_t settleMs);

    // Takes one poll; returns Steady() after it.
    bool Feed(const CheckPoll& poll);
    bool Steady() const { return m_steady; }
    // The medians of Polls(); the point to take once Steady().
    SettledPoint Point() const;
    // The run the rule holds, oldest first: once steady, just the polls of the
    // last settle time.
    const std::deque<CheckPoll>& Polls() const { return m_polls; }
    // Forgets every poll: the wait starts again (for the next point, or a retake).
    void Reset();

    double Band() const { return m_band; }
    int64_t SettleMs() const { return m_settleMs; }

private:
    bool WithinBand() const;

    double m_band;
    int64_t m_settleMs;
    std::deque<CheckPoll> m_polls;
    bool m_steady = false;
};
