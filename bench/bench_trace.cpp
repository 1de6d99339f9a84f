// vornel-bench-trace: what the line monitor's trace costs the 10 ms tick. The
// main sequencer polls and reads the in-process simulated unit for a fixed
// number of ticks, once without and once with the trace hooked in; the extra
// time per tick is set against the tick. Prints one line per figure: name,
// value, goal, met (tab-separated).
// Usage: vornel-bench-trace [--ticks N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "link/DevLink.h"
#include "link/LineTrace.h"
#include "session/UnitSequencer.h"
#include "session/UnitCopy.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"

namespace {

constexpr double GOAL_EXTRA_US = 10.0;  // 0.1 % of a 10 ms tick

struct Run {
    double usPerTick;
    long lines;
};

// Wall time of the sequencer steps alone (the unit's own work is outside the clock).
Run TimeTicks(long ticks, bool traced) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    SimPortOpener ports(unit);
    SharedLink shared(ports);
    DevLink& link = shared.Link();
    LinkSchedule& schedule = shared.Schedule();
    UnitCopy unitCopy;
    ShownTexts state;
    CalParams working{};
    ZeroRun zero;
    UnitSequencer seq(shared, unitCopy, state, working, zero);
    LineTrace trace;
    if (traced) link.SetObserver(&trace);
    seq.Connect(ComNumber(1));
    std::chrono::steady_clock::duration spent{};
    for (long t = 0; t < ticks; ++t) {
        // A read now and then, so page frames are traced as well as polls.
        if (t % 2000 == 100) schedule.request = LinkRequest::ReadPages;
        if (t % 500 == 250) unit.InjectFault(SimFault::Garbled);
        unit.Advance(10);
        const auto start = std::chrono::steady_clock::now();
        seq.Step();
        spent += std::chrono::steady_clock::now() - start;
    }
    const double us = std::chrono::duration<double, std::micro>(spent).count();
    return Run{us / static_cast<double>(ticks), static_cast<long>(trace.NextNumber() - 1)};
}

}  // namespace

int main(int argc, char** argv) {
    long ticks = 200000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
            ticks = std::max(1000L, std::atol(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: vornel-bench-trace [--ticks N]\n");
            return 2;
        }
    }
    // Best of three each, so a busy machine spoils as little as possible.
    double plain = 1e9, traced = 1e9;
    long lines = 0;
    for (int round = 0; round < 3; ++round) {
        plain = std::min(plain, TimeTicks(ticks, false).usPerTick);
        const Run run = TimeTicks(ticks, true);
        traced = std::min(traced, run.usPerTick);
        lines = run.lines;
    }
    const double extra = std::max(0.0, traced - plain);
    std::printf("trace: tick untraced\t%.2f us\t-\t-\n", plain);
    std::printf("trace: tick traced (%ld lines in %ld ticks)\t%.2f us\t-\t-\n", lines, ticks, traced);
    std::printf("trace: extra per tick\t%.2f us\t<= %.0f us\t%s\n", extra, GOAL_EXTRA_US,
                extra <= GOAL_EXTRA_US ? "yes" : "no");
    return 0;
}
