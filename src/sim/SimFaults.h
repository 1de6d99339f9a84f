#pragma once
// Fault injection for the simulated unit: faults queued for the next answers,
// or drawn at random for a share of them (the same draw for a seed on every
// platform).

#include <cstdint>
#include <deque>

enum class SimFault {
    None,       // InjectFault(None) clears queued faults and silence
    NoReply,    // the frame is swallowed
    BadStatus,  // second line does not start with "19"
    Garbled,    // an extra line feed inside the reply
    Short,      // data cut in half, status still good
    Delay,      // reply held back for delayMs of Advance()
    Silent,     // no replies at all until SetSilent(false) or InjectFault(None)
    HangUp      // the line drops instead of answering
};

class SimFaultPlan {
public:
    // The next `count` answers get `fault` (after those queued before).
    void Queue(SimFault fault, int count, int delayMs);
    // Queued and periodic faults are dropped (random ones stay).
    void Clear() {
        m_queued.clear();
        m_every = 0;
    }
    // Every `every`-th answer from now on gets `fault` (0 stops it); queued faults
    // come first, but the answers they spoil are counted too.
    void SetEvery(SimFault fault, int every, int delayMs);
    // Each answer gets a random fault with probability `share` (0..1); never Silent.
    void SetRandom(double share, uint32_t seed, bool allowHangUp);
    // The fault for the next answer (None for a good answer), and its delay.
    SimFault Next(int* delayMs);

private:
    struct Queued {
        SimFault fault;
        int count;
        int delayMs;
    };
    uint32_t NextRandom();

    std::deque<Queued> m_queued;
    double m_randomShare = 0.0;
    bool m_randomHangUp = false;
    uint64_t m_randomState = 0;
    SimFault m_everyFault = SimFault::None;
    int m_every = 0;
    int m_everyDelayMs = 0;
    long m_answersCounted = 0;
};
