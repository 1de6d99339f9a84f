#pragma once
// One test point's pressure: the set point sent, control started, then the
// controller read once a poll until it reports in-limits, within a bounded
// time. A leak or a stuck controller ends NotReached with what it reads; an
// instrument fault ends Failed with the instrument's message.

#include <cstdint>
#include <string>

#include "instruments/PressureController.h"

enum class WaitStatus { Busy, Reached, NotReached, Failed };

class SetPointWait {
public:
    // A poll of 150 ms takes a point within one poll of the controller's in-limits moment.
    static constexpr int POLL_MS = 150;

    SetPointWait(PressureController& controller, double target, PressureUnit unit, int limitMs, int decimals = 1)
        : m_controller(controller), m_target(target), m_unit(unit), m_limitMs(limitMs), m_decimals(decimals) {}

    void Start(int64_t nowMs);
    WaitStatus Tick(int64_t nowMs);
    WaitStatus Status() const { return m_status; }
    // The last reading (converted to the point's unit); valid once one was taken.
    const ControllerReading& Last() const { return m_last; }
    bool HasReading() const { return m_hasReading; }
    // When it reported in-limits (Reached).
    int64_t ReachedMs() const { return m_reachedMs; }
    // Why it ended NotReached or Failed.
    const std::string& Message() const { return m_message; }

private:
    enum class Phase { SetPoint, Control, Poll };
    void Finish(WaitStatus status, const std::string& message);

    PressureController& m_controller;
    double m_target;
    PressureUnit m_unit;
    int m_limitMs;
    int m_decimals;
    Phase m_phase = Phase::SetPoint;
    WaitStatus m_status = WaitStatus::Busy;
    int64_t m_startMs = 0;
    int64_t m_lastPollMs = 0;
    bool m_readTaken = false;  // the last poll's reading was looked at
    int64_t m_reachedMs = 0;
    ControllerReading m_last;
    bool m_hasReading = false;
    std::string m_message;
};
