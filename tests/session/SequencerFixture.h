#pragma once
// The main sequencer stepped tick by tick against the simulated unit in one
// process: each tick lets 10 ms pass on the unit, then runs one step.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/FrameCount.h"
#include "link/DevLink.h"
#include "session/UnitSequencer.h"
#include "session/UnitCopy.h"
#include "model/unit/CalParams.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/SampleRecords.h"
#include "support/TickLoop.h"

// Steps the sequencer as the window does and records what the window would
// show of each step; after a lost line it shows the error, then connects again.
class RecordingHost {
public:
    UnitSequencer* seq = nullptr;
    ShownTexts* state = nullptr;
    ComNumber portNumber;
    int shows = 0, loads = 0, reconnects = 0;
    bool stepFromMessageBox = false;  // the timer ticking under the port error's box
    std::vector<std::string> portErrors;
    std::vector<std::string> statuses;  // each status text change, as shown
    std::vector<int> progress;          // each progress change, as shown

    // One tick of the window's timer: the step's outcome, with the run a
    // reconnection after a lost line cut.
    StepOutcome Step() {
        StepOutcome outcome = seq->Step();
        if (outcome.shown || outcome.loadForm) Show();
        if (outcome.loadForm) ++loads;
        if (outcome.lineLost) {
            portErrors.emplace_back(outcome.portError);
            if (stepFromMessageBox) {
                for (int i = 0; i < 5; ++i) seq->Step();
            }
            ++reconnects;
            seq->Connect(portNumber, &outcome);
            Show();
        }
        return outcome;
    }
    void Show() {
        ++shows;
        if (statuses.empty() || statuses.back() != state->status) statuses.push_back(state->status);
        if (progress.empty() || progress.back() != state->progress) progress.push_back(state->progress);
    }
};

class SequencerTest : public testing::Test {
protected:
    SequencerTest() {
        host.seq = &seq;
        host.state = &state;
    }

    void Tick() {
        sim.Advance(10);
        outcomes.push_back(host.Step());
        ++ticks;
        OnStepped(outcomes.back());
    }
    // What a fixture feeds each step's outcome to (a record keeper, the session log's events).
    virtual void OnStepped(const StepOutcome&) {}
    // How many of the recorded step outcomes satisfy `match`.
    long CountOutcomes(const std::function<bool(const StepOutcome&)>& match) const {
        long n = 0;
        for (const StepOutcome& o : outcomes) n += match(o) ? 1 : 0;
        return n;
    }
    // Ticks until `done` holds; false when it did not within `limit` ticks.
    bool RunUntil(const std::function<bool()>& done, int limit = 20000) {
        return RunTicksUntil([this] { Tick(); }, done, limit);
    }
    // The sequencer in `s`, about to send (false) or awaiting its frame's reply.
    bool At(SequencerState s, bool awaitingReply) const {
        return seq.State() == s && exchange.AwaitingReply() == awaitingReply;
    }
    bool Idle() const {
        return seq.State() == SequencerState::Poll && !exchange.AwaitingReply() && link.Tx()[0] == '\0';
    }
    bool ConnectAndGoOnline() {
        if (!seq.Connect(ComNumber(1))) return false;
        return RunUntil([&] { return state.status == "Online" && !state.fwVersion.empty() && Idle(); });
    }
    int CountFrames(const std::string& prefix) const { return CountFramesStartingWith(sim, prefix); }

    SimUnit sim;
    SimPortOpener opener{sim};
    SharedLink shared{opener};
    DevLink& link = shared.Link();
    FrameExchange& exchange = shared.Exchange();
    LinkSchedule& schedule = shared.Schedule();
    LinkHandover& handover = shared.Handover();
    UnitCopy unitCopy;
    ShownTexts state;
    CalParams working{};
    ZeroRun zero;
    RecordingHost host;
    UnitSequencer seq{shared, unitCopy, state, working, zero};
    long ticks = 0;
    std::vector<StepOutcome> outcomes;  // one per Tick()
};
