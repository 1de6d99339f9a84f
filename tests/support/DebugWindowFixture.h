#pragma once
// The Debug window against the in-process simulated unit, with scripted message
// boxes. Tests tick as the main window's timer does, ten simulated milliseconds
// (and as much of the window's clock) per tick: while the window's sequence has
// the link, the session is stepped and the step handed to the window.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "link/DevLink.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/ScriptedPrompter.h"
#include "support/TickLoop.h"
#include "session/UnitSession.h"
#include "ui/DebugWindow.h"

class DebugWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(link.Open(ComNumber(1)));
        unitCopy.answering = true;  // the main polling hands over a unit that answers
        dlg = std::make_unique<DebugWindow>(&session, prompter, nullptr, [this] { return now; });
    }
    void Tick() {
        sim.Advance(10);
        now += 100000;
        if (session.Debug() != nullptr) dlg->ShowStep(session.Step());
    }
    // The window's sequence at the start of its cycle, nothing sent yet of its first block.
    bool AtCycleStart() const { return dlg->Sequencer()->State() == DebugState::Debug1 && !exchange.AwaitingReply(); }
    bool TickUntil(const std::function<bool()>& done, int limit = 3000) {
        return RunTicksUntil([this] { Tick(); }, done, limit);
    }

    uint64_t now = 1000000000;
    SimUnit sim;
    SimPortOpener opener{sim};
    UnitSession session{opener};
    SharedLink& shared = session.Shared();
    DevLink& link = shared.Link();
    FrameExchange& exchange = shared.Exchange();
    LinkSchedule& schedule = shared.Schedule();
    LinkHandover& handover = shared.Handover();
    UnitCopy& unitCopy = session.Unit();
    ScriptedPrompter prompter;
    std::unique_ptr<DebugWindow> dlg;
};
