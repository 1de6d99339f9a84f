#pragma once
// A stand-in for the system's timer resolution: records each call; `grant` is
// what Begin answers.

#include <vector>

#include "session/TimerPeriod.h"

class CountingPeriod : public TimerPeriod {
public:
    explicit CountingPeriod(bool grant) : m_grant(grant) {}
    bool Begin(unsigned ms) override {
        begun.push_back(ms);
        return m_grant;
    }
    bool End(unsigned ms) override {
        ended.push_back(ms);
        return true;
    }
    std::vector<unsigned> begun, ended;

private:
    bool m_grant;
};
