// A transfer on a line that spoils its replies again and again: the sequencer
// restarts it from its first page a bounded number of times in a row, then
// gives it up with the faults it met and polls again. Stepped tick by tick
// against the simulated unit.

#include <gtest/gtest.h>

#include <string>

#include "SequencerFixture.h"
#include "session/LinkRequests.h"
#include "session/UnitCopy.h"
#include "session/UnitEvents.h"

namespace {

// Restarts are left out: they follow from these faults and would count the same trouble twice.
int Total(const RunFaults& f) { return f.garbled + f.badStatus + f.timedOut + f.cutShort; }

// A missing key gives "(none)", so it can't be mistaken for a detail that is present but empty.
std::string DetailOf(const SessionEvent& event, const std::string& key) {
    for (const SessionDetail& d : event.details)
        if (d.key == key) return d.value;
    return "(none)";
}

// Adds to the sequencer fixture the events that the steps give rise to, so a test can compare a
// run's outcomes with what was logged of it.
class RunGiveUpTest : public SequencerTest {
protected:
    // Puts the request the way the window would and expects it to be accepted, so the unit must be
    // ready before this is called.
    void Request(RunKind kind) {
        if (kind == RunKind::Read) {
            ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
        } else if (kind == RunKind::Write) {
            ASSERT_EQ(RequestWrite(schedule, unitCopy, ThreePointRecord()), RequestResult::Requested);
        } else {
            ASSERT_EQ(RequestFactoryReset(schedule, unitCopy), RequestResult::Requested);
        }
    }
    // The member pointer picks which field of the outcome is looked at: runStarted, runRestarting
    // or runFinished. The count covers the outcomes gathered since the test last cleared them.
    long Count(RunKind kind, RunKind StepOutcome::*member) const {
        return CountOutcomes([&](const StepOutcome& o) { return o.*member == kind; });
    }
    // Every step's outcome goes through the event source in order, so nothing that happens between
    // two checks is missed.
    void OnStepped(const StepOutcome& outcome) override {
        for (const SessionEvent& e : events.FromStep(outcome, state, zero, unitCopy)) logged.push_back(e);
    }

    UnitEventSource events;
    std::vector<SessionEvent> logged;
};

}  // namespace

// A run has fourteen pages, so with each tenth reply spoiled it can't get through. The first start
// and ten restarts make eleven starts, each ended by one fault, and the eleventh fault gives the
// run up.
TEST_F(RunGiveUpTest, EveryTenthReplySpoiledGivesTheRunUpAfterTenRestartsWithItsFaults) {
    struct Case {
        RunKind kind;
        SimFault fault;
        // The one counter that must take all the faults of the case.
        int RunFaults::*counted;
    } cases[] = {
        {RunKind::Read, SimFault::Garbled, &RunFaults::garbled},
        {RunKind::Read, SimFault::BadStatus, &RunFaults::badStatus},
        {RunKind::Read, SimFault::Short, &RunFaults::cutShort},
        {RunKind::Write, SimFault::NoReply, &RunFaults::timedOut},
        {RunKind::FactoryReset, SimFault::Garbled, &RunFaults::garbled},
    };
    sim.LoadParams(ThreePointRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(RunKindName(c.kind)) + " " + std::to_string(static_cast<int>(c.fault)));
        // A request is accepted only from a ready unit, and the case before this one may still be
        // settling.
        ASSERT_TRUE(RunUntil(
            [&] { return Idle() && schedule.request == LinkRequest::None && state.status == "Online"; }, 2000));
        outcomes.clear();
        logged.clear();
        // Kept for the Read case, which must leave the unit's memory as it was.
        const CalParams before = sim.Params();
        Request(c.kind);
        sim.SetPeriodicFault(c.fault, 10);
        // Stops at the very step that gives up, so the last outcome is the one holding the faults.
        ASSERT_TRUE(RunUntil([&] { return !outcomes.empty() && outcomes.back().runGivenUp != RunKind::None; }, 40000));
        const StepOutcome given = outcomes.back();
        EXPECT_EQ(given.runGivenUp, c.kind);
        // Giving up also reports the run as abandoned.
        EXPECT_EQ(given.runAbandoned, c.kind);
        EXPECT_EQ(given.faults.restarts, 10);
        EXPECT_EQ(given.faults.*(c.counted), 11);
        EXPECT_EQ(Total(given.faults), 11) << "no other kind of fault was counted";
        // The eleventh fault is followed by no restart, so there is one restart fewer than starts.
        EXPECT_EQ(Count(c.kind, &StepOutcome::runRestarting), 10);
        EXPECT_EQ(Count(c.kind, &StepOutcome::runStarted), 11);
        EXPECT_EQ(Count(c.kind, &StepOutcome::runFinished), 0);
        // The request is cleared and nothing is left counted.
        EXPECT_EQ(schedule.request, LinkRequest::None);
        // The counts were handed over in the outcome, and the sequencer's own are back at zero for
        // the next run.
        EXPECT_EQ(seq.Run(), RunKind::None);
        EXPECT_EQ(Total(seq.Faults()) + seq.Faults().restarts, 0);
        EXPECT_EQ(state.progress, 0);
        // Logged once, with what the run met.
        int givenUpEvents = 0;
        for (const SessionEvent& e : logged) {
            if (DetailOf(e, "fault") != "transfer given up") continue;
            ++givenUpEvents;
            EXPECT_EQ(e.kind, SessionEventKind::LinkFault);
            EXPECT_EQ(DetailOf(e, "run"), RunKindName(c.kind));
            EXPECT_EQ(DetailOf(e, "restarts"), "10");
            // The event gives the other counters as well, as "0" and not left out.
            const int garbled = c.counted == &RunFaults::garbled ? 11 : 0;
            EXPECT_EQ(DetailOf(e, "garbled"), std::to_string(garbled));
            EXPECT_EQ(DetailOf(e, "time_outs"), std::to_string(c.counted == &RunFaults::timedOut ? 11 : 0));
        }
        EXPECT_EQ(givenUpEvents, 1);

        // Polling goes on, and no page is asked for any more.
        sim.SetPeriodicFault(SimFault::None, 0);
        // S20CF frames ask for pages and S204F frames write them. Once the run is given up their
        // number must stand still while polls go on.
        const int pages = CountFrames("S20CF") + CountFrames("S204F");
        ASSERT_TRUE(RunUntil([&] { return CountFrames("S208600") >= 3 && state.status == "Online"; }, 2000));
        ASSERT_TRUE(RunUntil([&] { return CountFrames("S208600") >= 6; }, 2000));
        EXPECT_EQ(CountFrames("S20CF") + CountFrames("S204F"), pages);
        // A write or a reset may have stored some pages before it was given up, so only a Read is
        // held to this.
        if (c.kind == RunKind::Read) {
            EXPECT_TRUE(SameParams(sim.Params(), before));
        }
        // The next case counts its frames from nothing.
        sim.ClearFrameLog();
    }
}

// Each of the three runs uses up all ten restarts. If a finished run left its count behind, the
// next one would be given up at its first fault.
TEST_F(RunGiveUpTest, ARunThatCompletesStartsTheCountAfreshAndTheBoundIsTenInARow) {
    ASSERT_TRUE(ConnectAndGoOnline());
    for (RunKind kind : {RunKind::Write, RunKind::Read, RunKind::Read}) {
        SCOPED_TRACE(RunKindName(kind));
        ASSERT_TRUE(
            RunUntil([&] { return Idle() && schedule.request == LinkRequest::None && UnitReady(unitCopy); }, 2000));
        outcomes.clear();
        Request(kind);
        sim.SetPeriodicFault(SimFault::Garbled, 10);
        // Ten restarts are allowed: the line then recovers and the run completes.
        ASSERT_TRUE(RunUntil([&] { return seq.Faults().restarts == 10; }, 40000));
        EXPECT_EQ(seq.Faults().garbled, 10);
        sim.SetPeriodicFault(SimFault::None, 0);
        ASSERT_TRUE(RunUntil([&] { return outcomes.back().runFinished != RunKind::None; }, 2000));
        EXPECT_EQ(outcomes.back().runFinished, kind);
        EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.runGivenUp != RunKind::None; }), 0);
        EXPECT_EQ(seq.Faults().restarts, 0);
        EXPECT_EQ(seq.Faults().garbled, 0);
    }
}

// Restarts alone must not add up to a give-up when runs finish in between.
TEST_F(RunGiveUpTest, ALineSpoilingRarelyStillCompletesEveryRun) {
    sim.LoadParams(ThreePointRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    // One reply in 23 (a prime, so the faults wander over the pages) and one in 200 at random.
    sim.SetPeriodicFault(SimFault::BadStatus, 23);
    sim.SetRandomFaults(0.005, 7, false);
    for (RunKind kind : {RunKind::Read, RunKind::Write, RunKind::Read, RunKind::Write, RunKind::Read}) {
        // A fault on a poll can take the unit offline, so each run first waits until a request
        // would be accepted again.
        ASSERT_TRUE(
            RunUntil([&] { return Idle() && schedule.request == LinkRequest::None && UnitReady(unitCopy); }, 4000));
        Request(kind);
        ASSERT_TRUE(RunUntil([&] { return outcomes.back().runFinished == kind; }, 40000)) << RunKindName(kind);
    }
    // Shows that the faults did reach some transfers. Without this the test would also pass on an
    // undisturbed line.
    EXPECT_GE(CountOutcomes([](const StepOutcome& o) { return o.runRestarting != RunKind::None; }), 2);
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.runGivenUp != RunKind::None; }), 0);
    EXPECT_TRUE(SameParams(sim.Params(), ThreePointRecord()));
    EXPECT_TRUE(SameParams(working, ThreePointRecord()));
}

// With a bound of 0 the first fault gives the run up. With 3 there are three restarts and four
// faults.
TEST_F(RunGiveUpTest, TheBoundIsAnOption) {
    for (int bound : {0, 3}) {
        SCOPED_TRACE(bound);
        ShownTexts ownState;
        CalParams ownStateWorking{};
        ZeroRun ownStateZero;
        RecordingHost ownHost;
        // A second sequencer on the fixture's link and unit copy, with its own texts, record and
        // zero run. The fixture's own must not be stepped meanwhile, so the loops below use step
        // and not Tick.
        UnitSequencer own(shared, unitCopy, ownState, ownStateWorking, ownStateZero,
                          UnitSequencerOptions{.maxRestarts = bound});
        ownHost.seq = &own;
        ownHost.state = &ownState;
        EXPECT_EQ(own.Options().maxRestarts, bound);
        ASSERT_TRUE(own.Connect(ComNumber(1)));
        std::vector<StepOutcome> seen;
        auto step = [&] {
            sim.Advance(10);
            seen.push_back(ownHost.Step());
        };
        for (int i = 0; i < 2000 && ownState.status != "Online"; ++i) step();
        // Waits until no reply is awaited and no frame is waiting to be sent, so the request meets
        // a sequencer between two polls.
        for (int i = 0;
             i < 2000 && !(own.State() == SequencerState::Poll && !exchange.AwaitingReply() && link.Tx()[0] == '\0');
             ++i)
            step();
        // The schedule is the shared one, so the request reaches the second sequencer.
        ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
        sim.SetPeriodicFault(SimFault::Garbled, 5);
        for (int i = 0; i < 20000 && (seen.empty() || seen.back().runGivenUp == RunKind::None); ++i) step();
        ASSERT_EQ(seen.back().runGivenUp, RunKind::Read);
        EXPECT_EQ(seen.back().faults.restarts, bound);
        EXPECT_EQ(seen.back().faults.garbled, bound + 1);
        // The simulated unit serves both bounds, and the next connection needs a good line.
        sim.SetPeriodicFault(SimFault::None, 0);
    }
}
