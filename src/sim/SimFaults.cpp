/*
 * Decides for each answer whether it is spoiled and how. Next asks three sources in a fixed order:
 * the queue, the periodic fault, then the random draw. The counter and the random state advance
 * between calls, so it must be called once for each answer.
 */
#include "sim/SimFaults.h"

void SimFaultPlan::Queue(SimFault fault, int count, int delayMs) {
    // An entry with count 0 would still spoil one answer, because Next uses an entry before it
    // counts down.
    if (count <= 0) return;
    m_queued.push_back({fault, count, delayMs});
}

void SimFaultPlan::SetRandom(double share, uint32_t seed, bool allowHangUp) {
    m_randomShare = share;
    m_randomHangUp = allowHangUp;
    m_randomState = seed;
}

uint32_t SimFaultPlan::NextRandom() {
    // splitmix64: the same sequence for a seed on every platform
    uint64_t z = (m_randomState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

void SimFaultPlan::SetEvery(SimFault fault, int every, int delayMs) {
    m_everyFault = fault;
    m_every = every > 0 ? every : 0;
    m_everyDelayMs = delayMs;
    m_answersCounted = 0;
}

SimFault SimFaultPlan::Next(int* delayMs) {
    *delayMs = 0;
    // Counted before the queue is looked at: with every at 3, a queued fault on answer 3 replaces
    // the periodic one, which next falls on answer 6.
    const bool periodic = m_every > 0 && ++m_answersCounted % m_every == 0;
    if (!m_queued.empty()) {
        Queued& f = m_queued.front();
        const SimFault fault = f.fault;
        *delayMs = f.delayMs;
        if (--f.count <= 0) m_queued.pop_front();
        return fault;
    }
    if (periodic) {
        *delayMs = m_everyDelayMs;
        return m_everyFault;
    }
    if (m_randomShare <= 0.0) return SimFault::None;
    // The roll is at least 0 and below 1, so a share of 1 spoils each answer that gets here.
    const double roll = NextRandom() / 4294967296.0;
    if (roll >= m_randomShare) return SimFault::None;
    static const SimFault faults[] = {SimFault::NoReply, SimFault::BadStatus, SimFault::Garbled,
                                      SimFault::Short,   SimFault::Delay,     SimFault::HangUp};
    // HangUp stands last in the table, so drawing from five leaves it out.
    const uint32_t kinds = m_randomHangUp ? 6 : 5;
    const SimFault fault = faults[NextRandom() % kinds];
    if (fault == SimFault::Delay) *delayMs = 20 + static_cast<int>(NextRandom() % 600);
    return fault;
}
