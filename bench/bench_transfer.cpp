// vornel-bench-transfer: how long a page read and a page write take over a
// pseudo-terminal against vornel-sim at real 10 ms ticks, against their
// nominal tick budget: the ticks the same transfer needs when every reply is
// there on the first receive tick (the simulated unit in process), x 10 ms.
// Prints one line per figure: name, value, goal, met (tab-separated).
// Usage: vornel-bench-transfer [--repeat N] [--sim PATH]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LinkRig.h"
#include "SimProcess.h"
#include "session/LinkRequests.h"
#include "session/UnitCopy.h"
#include "session/LinkTexts.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"

namespace {

// Highest accepted ratio of the worst measured time to the budget, so a transfer may run 5 % over
// its nominal ticks. The goal text "<= 1.05" in main is typed out separately and has to change
// with it.
constexpr double GOAL_RATIO = 1.05;
constexpr double TICK_MS = 10.0;

// Ticks from the tick that starts the transfer's first state to the tick that
// completes it, with a unit that answers at once.
long NominalTicks(bool write) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    SimPortOpener opener(unit);
    SharedLink shared(opener);
    LinkSchedule& schedule = shared.Schedule();
    UnitCopy unitCopy;
    ShownTexts state;
    CalParams working{};
    ZeroRun zero;
    UnitSequencer seq(shared, unitCopy, state, working, zero);
    seq.Connect(ComNumber(1));
    // At most 200 steps bring the link to idle polling with a ready unit. Running out of steps is
    // not reported here; a request that is then refused gives -1 below.
    for (int i = 0;
         i < 200 && !(seq.State() == SequencerState::Poll && !shared.Exchange().AwaitingReply() && UnitReady(unitCopy));
         ++i)
        seq.Step();
    CalParams record{};
    SetFactoryDefaults(record);
    if (write ? RequestWrite(schedule, unitCopy, record) != RequestResult::Requested
              : RequestRead(schedule, unitCopy) != RequestResult::Requested)
        return -1;
    const SequencerState first = write ? SequencerState::WritePages : SequencerState::ReadPages;
    long ticks = 0;
    bool started = false;
    for (int i = 0; i < 5000; ++i) {
        // The step's own result marks completion, so the completing tick is counted as well as the
        // first one. If the first state is seen on pass 5 and the form load on pass 9, the result
        // is 5. A load before the first state was seen returns 0, which main rejects just like -1.
        const bool loaded = seq.Step().loadForm;
        unit.Advance(10);
        if (!started && seq.State() == first) started = true;
        if (started) ++ticks;
        if (loaded) return ticks;
    }
    return -1;
}

// Wall time and tick count of one completed transfer; ticks is counted the same way as in
// NominalTicks, so the two can be set side by side.
struct Measured {
    double ms = 0;
    long ticks = 0;
};

// Runs one transfer on a rig that stays connected between calls. It returns false when the request
// is refused, the link drops or 5000 ticks pass, and it fills out only on success.
bool MeasureOverPty(LinkRig& rig, bool write, Measured* out) {
    TickClock clock;
    for (int i = 0; i < 1000 && !(rig.seq.State() == SequencerState::Poll && !rig.shared.Exchange().AwaitingReply() &&
                                  UnitReady(rig.unitCopy) && rig.state.status == TEXT_ONLINE);
         ++i) {
        clock.Wait();
        rig.Step();
    }
    CalParams record{};
    SetFactoryDefaults(record);
    // Varies one field from 0 to 999 so that repeated writes do not all carry the same record. A
    // read does not use the record.
    record.time_2 = static_cast<uint16_t>(std::rand() % 1000);
    if (write ? RequestWrite(rig.schedule, rig.unitCopy, record) != RequestResult::Requested
              : RequestRead(rig.schedule, rig.unitCopy) != RequestResult::Requested)
        return false;
    const SequencerState first = write ? SequencerState::WritePages : SequencerState::ReadPages;
    // The rig outlives the run, so completion shows as a change from this count and not as a fixed
    // value.
    const long loads = rig.host.formLoads;
    const std::string offline = TEXT_OFFLINE;
    double start = 0;
    long ticks = 0;
    bool started = false;
    clock.Restart();
    for (int i = 0; i < 5000; ++i) {
        clock.Wait();
        // The tick's time is taken as it begins, as a window timer would fire.
        const double now = NowMs();
        rig.Step();
        // A transfer that went offline on the way would measure the recovery too, so it is dropped
        // and not timed.
        if (rig.state.status == offline || rig.host.reconnectWanted) return false;
        if (!started && rig.seq.State() == first) {
            started = true;
            start = now;
        }
        if (started) ++ticks;
        if (rig.host.formLoads != loads) {
            // The start is the beginning of the first tick and the end comes after the last step,
            // so 100 ticks measure about 99 tick lengths plus the work of the last step.
            out->ms = (NowMs() - start);
            out->ticks = ticks;
            return true;
        }
    }
    return false;
}

void Row(const std::string& name, const std::string& value, const std::string& goal, bool met) {
    std::printf("%s\t%s\t%s\t%s\n", name.c_str(), value.c_str(), goal.c_str(), met ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    std::string sim = VORNEL_SIM_PATH;
    // Arguments are taken in pairs: an unknown name is skipped together with its value, and a last
    // argument without a value is ignored. A repeat count of 0 or one that is not a number becomes
    // 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--repeat")
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--sim")
            sim = argv[i + 1];
    }
    // Index 0 is the read and 1 the write, the same order as w in the loop below.
    const long nominal[2] = {NominalTicks(false), NominalTicks(true)};
    if (nominal[0] <= 0 || nominal[1] <= 0) {
        std::fprintf(stderr, "the in-process transfer did not complete\n");
        return 2;
    }

    SimProcess unit(sim);
    if (!unit.Start({"--factory"})) return 2;
    LinkRig rig;
    rig.opener.SetPath(unit.DevicePath());
    if (!rig.seq.Connect(ComNumber(1))) {
        std::fprintf(stderr, "cannot open %s: %s\n", unit.DevicePath().c_str(), rig.link.LastError().c_str());
        return 2;
    }
    int rc = 0;
    // A failed transfer ends the repeats of its own direction only. Runs finished before it are
    // still reported, and the write still follows a failed read.
    for (int w = 0; w < 2; ++w) {
        const bool write = w == 1;
        std::vector<Measured> runs;
        for (int r = 0; r < repeat; ++r) {
            Measured m;
            if (!MeasureOverPty(rig, write, &m)) {
                std::fprintf(stderr, "%s transfer did not complete cleanly\n", write ? "write" : "read");
                rc = 1;
                break;
            }
            runs.push_back(m);
        }
        if (runs.empty()) continue;
        double worst = 0, sum = 0;
        long worstTicks = 0;
        for (const Measured& m : runs) {
            worst = std::max(worst, m.ms);
            worstTicks = std::max(worstTicks, m.ticks);
            sum += m.ms;
        }
        // The worst run decides, not the mean. With 200 nominal ticks the budget is 2000 ms: a
        // worst run of 2080 ms gives 1.040 and meets the goal, 2120 ms gives 1.060 and does not. A
        // missed goal shows only in the row; the exit code changes only for transfers that did not
        // complete.
        const double budget = nominal[w] * TICK_MS;
        const double ratio = worst / budget;
        char value[160];
        std::snprintf(value, sizeof value,
                      "%.3f (worst of %zu: %.2f s for %ld ticks; budget %ld ticks = %.2f s; mean %.2f s)", ratio,
                      runs.size(), worst / 1000.0, worstTicks, nominal[w], budget / 1000.0, sum / runs.size() / 1000.0);
        Row(write ? "write transfer time / tick budget" : "read transfer time / tick budget", value, "<= 1.05",
            ratio <= GOAL_RATIO);
    }
    unit.Stop();
    return rc;
}
