// What each main-sequencer step reports it ended, for every kind of run and
// the ways a run can fail, against the simulated unit tick by tick.

#include <gtest/gtest.h>

#include "SequencerFixture.h"
#include "session/LinkRequests.h"
#include "session/UnitCopy.h"
#include "session/LinkTexts.h"

namespace {

bool Started(const StepOutcome& o, RunKind kind) { return o.runStarted == kind; }
bool Finished(const StepOutcome& o, RunKind kind) { return o.runFinished == kind; }
bool AnyRunEnded(const StepOutcome& o) {
    return o.runFinished != RunKind::None || o.runRestarting != RunKind::None || o.runAbandoned != RunKind::None;
}

}  // namespace

TEST_F(SequencerTest, PollingReportsEachJudgedReplyAndComingOnlineOnce) {
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(RunUntil([&] { return CountFrames("S208600") >= 4 && Idle(); }));
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.cameOnline; }), 1);
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.statusPolled; }), CountFrames("S208600"));
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.identified; }), CountFrames("S2083F0"));
    // Every judged reply answered the frame sent before it, and each was good.
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.reply == ReplyVerdict::Good; }),
              CountFrames("S208600") + CountFrames("S2083F0"));
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) {
                  return o.reply == ReplyVerdict::Good && o.replyTo != CommandNumber(FrameType::Status) &&
                         o.replyTo != CommandNumber(FrameType::Ident);
              }),
              0);
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) {
                  return o.runStarted != RunKind::None || AnyRunEnded(o) || o.wentOffline || o.lineLost;
              }),
              0);
    EXPECT_FALSE(seq.Offline());
    EXPECT_EQ(seq.Run(), RunKind::None);
}

TEST_F(SequencerTest, GoingOfflineAndComingBackAreReportedWithTheVerdict) {
    ASSERT_TRUE(ConnectAndGoOnline());
    struct Case {
        SimFault fault;
        ReplyVerdict verdict;
    } cases[] = {
        {SimFault::BadStatus, ReplyVerdict::Bad},
        {SimFault::Garbled, ReplyVerdict::Garbled},
        {SimFault::NoReply, ReplyVerdict::TimedOut},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunUntil([&] { return Idle(); }, 1000));
        outcomes.clear();
        sim.InjectFault(c.fault);
        ASSERT_TRUE(RunUntil([&] { return state.status == "Offline"; }, 1000));
        ASSERT_FALSE(outcomes.empty());
        const StepOutcome offline = outcomes.back();
        EXPECT_TRUE(offline.wentOffline);
        EXPECT_EQ(offline.reply, c.verdict);
        EXPECT_EQ(offline.replyTo, CommandNumber(FrameType::Status));
        EXPECT_EQ(offline.runRestarting, RunKind::None);
        EXPECT_TRUE(seq.Offline());
        ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 1000));
        EXPECT_TRUE(outcomes.back().cameOnline);
        EXPECT_TRUE(outcomes.back().statusPolled);
        EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.cameOnline; }), 1);
        EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.wentOffline; }), 1);
    }
}

// Each run kind, requested as its command does, reports one start and one finish.
struct RunCase {
    const char* name;
    RunKind kind;
    int finalReplyTo;  // command type of the reply the last step judged
};

// Found by GoogleTest through argument-dependent lookup, so a failing parameter is shown by its
// name and not as raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunOutcomeTest : public SequencerTest, public testing::WithParamInterface<RunCase> {};

TEST_P(RunOutcomeTest, StartsOnceAndFinishesOnceOnItsLastStep) {
    const RunCase& c = GetParam();
    const CalParams record = ThreePointRecord();
    sim.LoadParams(record);
    sim.SetZeroOffset(100);
    sim.SetToolPosition(2300);
    ASSERT_TRUE(ConnectAndGoOnline());
    outcomes.clear();
    switch (c.kind) {
        case RunKind::Read:
            ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
            break;
        case RunKind::Write: {
            CalParams changed = record;
            changed.time_1 = 77;
            ASSERT_EQ(RequestWrite(schedule, unitCopy, changed), RequestResult::Requested);
            break;
        }
        case RunKind::FactoryReset:
            ASSERT_EQ(RequestFactoryReset(schedule, unitCopy), RequestResult::Requested);
            break;
        case RunKind::Zero:
            RequestZero(schedule, state, zero, 2250);
            break;
        case RunKind::None:
        case RunKind::ReadBack:
            FAIL();
    }
    ASSERT_TRUE(RunUntil([&] { return !outcomes.empty() && AnyRunEnded(outcomes.back()); }));
    const StepOutcome last = outcomes.back();
    EXPECT_EQ(last.runFinished, c.kind) << c.name;
    EXPECT_EQ(last.reply, ReplyVerdict::Good);
    EXPECT_EQ(last.replyTo, c.finalReplyTo);
    EXPECT_EQ(last.replyPage, c.finalReplyTo == CommandNumber(FrameType::WriteZero) ? -1 : LAST_PAGE);
    EXPECT_TRUE(At(SequencerState::Poll, false));
    EXPECT_EQ(schedule.request, LinkRequest::None);
    EXPECT_EQ(seq.Run(), RunKind::None);
    EXPECT_EQ(CountOutcomes([&](const StepOutcome& o) { return Started(o, c.kind); }), 1);
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.runStarted != RunKind::None; }), 1);
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) {
                  return o.runRestarting != RunKind::None || o.runAbandoned != RunKind::None || o.wentOffline;
              }),
              0);
    // What the finish claims is true of the unit.
    CalParams factory{};
    SetFactoryDefaults(factory);
    switch (c.kind) {
        case RunKind::Read:
            EXPECT_TRUE(SameParams(working, record));
            break;
        case RunKind::Write:
            EXPECT_EQ(sim.Params().time_1, 77);
            break;
        case RunKind::FactoryReset:
            EXPECT_TRUE(SameParams(sim.Params(), factory));
            break;
        case RunKind::Zero:
            EXPECT_EQ(sim.ZeroOffset(), 50);  // shift 3550 on top of 100
            break;
        case RunKind::None:
        case RunKind::ReadBack:
            break;
    }
    // Nothing more is claimed once polling has resumed.
    const size_t at = outcomes.size();
    ASSERT_TRUE(RunUntil([&] { return CountFrames("S208600") >= 3 && Idle(); }, 1000));
    for (size_t i = at; i < outcomes.size(); ++i) EXPECT_FALSE(AnyRunEnded(outcomes[i]));
}

INSTANTIATE_TEST_SUITE_P(EachKind, RunOutcomeTest,
                         testing::Values(RunCase{"read", RunKind::Read, CommandNumber(FrameType::ReadPage)},
                                         RunCase{"write", RunKind::Write, CommandNumber(FrameType::WritePage)},
                                         RunCase{"factory reset", RunKind::FactoryReset,
                                                 CommandNumber(FrameType::WritePage)},
                                         RunCase{"zero", RunKind::Zero, CommandNumber(FrameType::WriteZero)}),
                         [](const testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.kind == RunKind::Read           ? "Read"
                                                : info.param.kind == RunKind::Write        ? "Write"
                                                : info.param.kind == RunKind::FactoryReset ? "FactoryReset"
                                                                                           : "Zero");
                         });

TEST_F(SequencerTest, ABadPageRestartsTheRunWhichThenFinishesOnce) {
    const CalParams record = ThreePointRecord();
    sim.LoadParams(record);
    ASSERT_TRUE(ConnectAndGoOnline());
    struct Case {
        RunKind kind;
        const char* atStatus;
        SimFault fault;
        ReplyVerdict verdict;
        int replyTo;
        int page;  // counter shown in the status text + 2
    } cases[] = {
        {RunKind::Read, "Transmitting 07", SimFault::BadStatus, ReplyVerdict::Bad, CommandNumber(FrameType::ReadPage),
         9},
        {RunKind::Read, "Transmitting 03", SimFault::Short, ReplyVerdict::CutShort, CommandNumber(FrameType::ReadPage),
         5},
        {RunKind::Write, "Receiving 05", SimFault::Garbled, ReplyVerdict::Garbled, CommandNumber(FrameType::WritePage),
         7},
        {RunKind::Write, "Receiving 11", SimFault::NoReply, ReplyVerdict::TimedOut, CommandNumber(FrameType::WritePage),
         13},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            RunUntil([&] { return Idle() && schedule.request == LinkRequest::None && UnitReady(unitCopy); }, 1000));
        outcomes.clear();
        if (c.kind == RunKind::Read) {
            ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
        } else {
            ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
        }
        ASSERT_TRUE(RunUntil([&] { return state.status == c.atStatus; }));
        sim.InjectFault(c.fault);
        ASSERT_TRUE(RunUntil([&] { return outcomes.back().wentOffline; }, 1000));
        const StepOutcome offline = outcomes.back();
        EXPECT_EQ(offline.reply, c.verdict) << c.atStatus;
        EXPECT_EQ(offline.replyTo, c.replyTo);
        EXPECT_EQ(offline.replyPage, c.page);
        EXPECT_EQ(offline.runRestarting, c.kind);
        EXPECT_EQ(offline.runAbandoned, RunKind::None);
        EXPECT_EQ(offline.runFinished, RunKind::None);
        // The next tick takes the same request up again.
        Tick();
        EXPECT_EQ(outcomes.back().runStarted, c.kind);
        ASSERT_TRUE(RunUntil([&] { return outcomes.back().runFinished != RunKind::None; }));
        EXPECT_EQ(outcomes.back().runFinished, c.kind);
        EXPECT_EQ(CountOutcomes([&](const StepOutcome& o) { return Started(o, c.kind); }), 2);
        EXPECT_EQ(CountOutcomes([&](const StepOutcome& o) { return Finished(o, c.kind); }), 1);
        EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.runAbandoned != RunKind::None; }), 0);
    }
    EXPECT_TRUE(SameParams(working, record));
}

TEST_F(SequencerTest, AFailedZeroWriteIsAbandonedUnlessTheRepeatOptionIsOn) {
    for (bool repeat : {false, true}) {
        SimUnit unit;
        SimPortOpener ports(unit);
        SharedLink shared(ports);
        DevLink& l = shared.Link();
        LinkSchedule& sched = shared.Schedule();
        UnitCopy unitCopy;
        ShownTexts s;
        CalParams sWorking{};
        ZeroRun sZero;
        RecordingHost h;
        UnitSequencer q(shared, unitCopy, s, sWorking, sZero, UnitSequencerOptions{.repeatFailedZeroWrite = repeat});
        h.seq = &q;
        h.state = &s;
        EXPECT_EQ(q.Options().repeatFailedZeroWrite, repeat);
        unit.SetZeroOffset(10);
        unit.SetToolPosition(1000);
        std::vector<StepOutcome> seen;
        auto run = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 5000 && !done(); ++i) {
                unit.Advance(10);
                seen.push_back(h.Step());
            }
            return done();
        };
        auto count = [&](const std::function<bool(const StepOutcome&)>& match) {
            long n = 0;
            for (const StepOutcome& o : seen) n += match(o) ? 1 : 0;
            return n;
        };
        ASSERT_TRUE(q.Connect(ComNumber(1)));
        ASSERT_TRUE(
            run([&] { return s.status == "Online" && q.State() == SequencerState::Poll && l.Tx()[0] == '\0'; }));
        seen.clear();
        RequestZero(sched, s, sZero, 1100);  // shift +10.0 deg
        ASSERT_TRUE(run([&] { return q.State() == SequencerState::WriteZero; }));
        unit.InjectFault(SimFault::BadStatus);
        ASSERT_TRUE(run([&] { return !seen.empty() && seen.back().wentOffline; }));
        EXPECT_EQ(seen.back().runRestarting, repeat ? RunKind::Zero : RunKind::None);
        EXPECT_EQ(seen.back().runAbandoned, repeat ? RunKind::None : RunKind::Zero);
        EXPECT_EQ(sched.request, repeat ? LinkRequest::WriteZero : LinkRequest::None);
        ASSERT_TRUE(run([&] {
            return s.status == "Online" && q.State() == SequencerState::Poll && l.Tx()[0] == '\0' &&
                   sched.request == LinkRequest::None;
        }));
        EXPECT_EQ(count([](const StepOutcome& o) { return o.runFinished == RunKind::Zero; }), repeat ? 1 : 0);
        EXPECT_EQ(count([](const StepOutcome& o) { return o.runStarted == RunKind::Zero; }), repeat ? 2 : 1);
        long writes = 0, reads = 0;
        for (const std::string& f : unit.FrameLog()) {
            writes += f.rfind("S20410E", 0) == 0 ? 1 : 0;
            reads += f.rfind("S20C10E", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(reads, 1);  // the offset is read and shifted once only
        EXPECT_EQ(writes, repeat ? 2 : 1);
        // The second write carries the same sum: 10 + 100 = 110.
        if (repeat) {
            EXPECT_EQ(unit.ZeroOffset(), 110);
        }
    }
}

TEST_F(SequencerTest, ARequestThatReplacedTheRunningOneIsWhatStartsAfterAFault) {
    const CalParams record = ThreePointRecord();
    ASSERT_TRUE(ConnectAndGoOnline());
    outcomes.clear();
    ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Receiving 04"; }));
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    sim.InjectFault(SimFault::BadStatus);
    ASSERT_TRUE(RunUntil([&] { return outcomes.back().wentOffline; }, 1000));
    EXPECT_EQ(outcomes.back().runAbandoned, RunKind::Write);
    EXPECT_EQ(outcomes.back().runRestarting, RunKind::None);
    Tick();
    EXPECT_EQ(outcomes.back().runStarted, RunKind::Read);
    ASSERT_TRUE(RunUntil([&] { return outcomes.back().runFinished != RunKind::None; }));
    EXPECT_EQ(outcomes.back().runFinished, RunKind::Read);
}

TEST_F(SequencerTest, ALostLineIsReportedAndTheReconnectDropsTheRun) {
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestWrite(schedule, unitCopy, ThreePointRecord()), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Receiving 02" && exchange.AwaitingReply(); }));
    outcomes.clear();
    sim.HangUp();
    Tick();
    const StepOutcome lost = outcomes.back();
    EXPECT_TRUE(lost.lineLost);
    ASSERT_NE(lost.portError, nullptr);
    EXPECT_STREQ(lost.portError, "COM Port Error");
    EXPECT_EQ(host.portErrors, std::vector<std::string>{"COM Port Error"});
    EXPECT_EQ(lost.runAbandoned, RunKind::Write);  // the reconnect cleared the request
    EXPECT_EQ(seq.Run(), RunKind::None);
    EXPECT_TRUE(seq.Offline());
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 300));
    EXPECT_TRUE(outcomes.back().cameOnline);
    EXPECT_EQ(CountOutcomes([](const StepOutcome& o) { return o.runStarted != RunKind::None; }), 0);
}

TEST_F(SequencerTest, ARunLeftUnfinishedByAServiceWindowIsReportedWhenPollingResumes) {
    ASSERT_TRUE(ConnectAndGoOnline());
    RequestZero(schedule, state, zero, 1000);
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::WriteZero, true); }));
    EXPECT_EQ(seq.Run(), RunKind::Zero);
    // The debug window took the link over and gave it back idle.
    ASSERT_TRUE(RunUntil([&] { return exchange.HoldTicks() >= 1; }));
    link.ClearReply();
    exchange.Reset();
    handover.Begin();
    ASSERT_FALSE(handover.Active());
    outcomes.clear();
    Tick();
    EXPECT_EQ(outcomes.back().runAbandoned, RunKind::Zero);
    EXPECT_EQ(seq.Run(), RunKind::None);
}

// The names are C strings, so they are compared by content; comparing with EXPECT_EQ would compare
// addresses.
TEST(RunKindNames, AreTheCommandWords) {
    EXPECT_STREQ(RunKindName(RunKind::Read), "read");
    EXPECT_STREQ(RunKindName(RunKind::Write), "write");
    EXPECT_STREQ(RunKindName(RunKind::FactoryReset), "factory reset");
    EXPECT_STREQ(RunKindName(RunKind::Zero), "zero");
    EXPECT_STREQ(RunKindName(RunKind::None), "");
}
