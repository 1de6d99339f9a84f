#pragma once
// vornel-sim with --tap, and what its tap holds taken apart as the unit takes
// it: every byte the unit received belongs to a frame, or is counted as stray.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "sim/SimFrames.h"
#include "support/CheckedChild.h"

// What the unit received, taken apart as the unit takes it.
struct TapReading {
    std::vector<std::string> frames;
    std::size_t strayBytes = 0;  // bytes that are part of no frame
};

inline TapReading ReadTap(const std::string& bytes) {
    SimFrameAssembler assembler;
    TapReading reading;
    std::size_t inFrames = 0;
    for (char c : bytes) {
        switch (assembler.Take(c)) {
            case SimFrameEvent::Frame:
                reading.frames.push_back(assembler.TakeFrame());
                inFrames += reading.frames.back().size();
                break;
            case SimFrameEvent::Init:
                reading.frames.emplace_back("J0280");
                inFrames += 5;
                break;
            case SimFrameEvent::None:
                break;
        }
    }
    reading.strayBytes = bytes.size() - inFrames;
    return reading;
}

// The simulated unit with a tap, factory-fresh.
class TappedSim {
public:
    explicit TappedSim(const CliTempDir& dir, const std::string& name)
        : m_tap(dir.File(name + ".tap")), m_sim({"--factory", "--tap", m_tap}) {}

    const std::string& Device() const { return m_sim.Device(); }
    Sim& Program() { return m_sim; }

    // Every byte sent so far: after two console answers the simulator's loop
    // has read the line at least once since the program ended.
    std::string Received() {
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(m_sim.CommandUntil("silent off", "ok silent off"));
        return Slurp(m_tap);
    }

private:
    std::string m_tap;
    Sim m_sim;
};
