#pragma once
// A simulated instrument behind the port interface in the test's own time:
// what is written reaches the bench at the test's clock, what the bench has
// due by then is read back. The cable can be pulled.

#include <cstdint>
#include <memory>
#include <string>

#include "instsim/BenchResponder.h"
#include "link/SerialPort.h"

struct BenchClock {
    int64_t nowMs = 1000;
};

class BenchLoopPort : public SerialPort {
public:
    BenchLoopPort(BenchResponder& bench, const BenchClock& clock, bool& pulled)
        : m_bench(bench), m_clock(clock), m_pulled(pulled) {}
    int Read(uint8_t* buffer, int max) override {
        if (m_pulled) return -1;
        m_pending += m_bench.TakeDue(m_clock.nowMs);
        const int n = std::min<int>(max, static_cast<int>(m_pending.size()));
        std::copy(m_pending.begin(), m_pending.begin() + n, buffer);
        m_pending.erase(0, static_cast<size_t>(n));
        return n;
    }
    int Write(const uint8_t* data, int length) override {
        if (m_pulled) return -1;
        m_bench.Receive(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)), m_clock.nowMs);
        return length;
    }
    bool IsUsable() const override { return !m_pulled; }

private:
    BenchResponder& m_bench;
    const BenchClock& m_clock;
    bool& m_pulled;
    std::string m_pending;
};
