/*
 * Steps the link's sequencer tick by tick against a simulated unit and checks the frames sent, the
 * texts shown and the records left on both sides. A test sets up the unit, brings the link online,
 * leaves a request in the shared schedule and ticks until a state or a text appears. The sequencer
 * takes the request up between polls and clears it when the run ends. The last tests try the
 * request functions alone, which refuse a unit that is not ready.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "SequencerFixture.h"
#include "session/LinkRequests.h"
#include "session/UnitCopy.h"
#include "link/HexText.h"
#include "session/LinkTexts.h"

namespace {

// Compares the raw bytes and not the unpacked fields, so filler between the fields counts too. The
// pages before FIRST_PAGE are left out, as a write never sends them.
bool MemoryHolds(const SimUnit& sim, const CalParams& record) {
    DeviceImage expected;
    PackImage(record, expected);
    return std::equal(expected.begin() + FIRST_PAGE * PAGE_SIZE, expected.end(),
                      sim.Memory().begin() + FIRST_PAGE * PAGE_SIZE);
}

}  // namespace

TEST_F(SequencerTest, ConnectPollsAndIdentifiesUntilATransferCompletes) {
    ASSERT_TRUE(seq.Connect(ComNumber(1)));
    EXPECT_EQ(state.status, "Offline");
    EXPECT_TRUE(schedule.unsynced);
    EXPECT_EQ(sim.GetStats().inits, 1);
    ASSERT_TRUE(ConnectAndGoOnline());
    EXPECT_EQ(state.fwVersion, "Vornel 1.0.7");
    // The poll comes first and the identification follows. The digits after R are a byte count in
    // hex: 07 here, 10 for a page of 16.
    EXPECT_EQ(sim.FrameLog().at(0), "S208600R07P?");
    EXPECT_EQ(sim.FrameLog().at(1), "S2083F0R04P?");

    // While unsynced every poll is followed by an identification.
    sim.ClearFrameLog();
    // Waiting for Idle as well lets the identification after the last poll go out, or the two
    // counts could differ by one.
    ASSERT_TRUE(RunUntil([&] { return CountFrames("S208600") >= 4 && Idle(); }));
    EXPECT_EQ(CountFrames("S2083F0"), CountFrames("S208600"));

    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    // A completed transfer clears unsynced, and polls then go out without an identification.
    ASSERT_TRUE(RunUntil([&] { return schedule.request == LinkRequest::None && Idle(); }));
    EXPECT_FALSE(schedule.unsynced);
    sim.ClearFrameLog();
    ASSERT_TRUE(RunUntil([&] { return CountFrames("S208600") >= 3; }));
    EXPECT_EQ(CountFrames("S2083F0"), 0);
}

// The poll S208600R07P? has twelve characters, so twelve and two make the fourteen ticks expected.
TEST_F(SequencerTest, StatusPollTakesFrameLengthPlusTwoTicksToSend) {
    ASSERT_TRUE(ConnectAndGoOnline());
    // Goes through one whole reply first, so the timing starts right where a poll is about to be
    // built.
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::Poll, true); }));
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    long start = ticks;
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::Poll, true); }));
    EXPECT_EQ(ticks - start, 14);
}

// The wrong type shows only in the version text. The status still follows the unit, as the change
// to Busy proves.
TEST_F(SequencerTest, WrongDeviceIsShownButPollingGoesOn) {
    sim.SetDeviceType(5);
    ASSERT_TRUE(seq.Connect(ComNumber(1)));
    ASSERT_TRUE(RunUntil([&] { return state.fwVersion == "Wrong device!"; }));
    EXPECT_EQ(state.status, "Online");
    sim.SetStatus(113);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Busy"; }));
    EXPECT_EQ(state.fwVersion, "Wrong device!");
}

// 82 reads as Online and 113 as Busy, while 7 stands for the codes without a text of their own,
// shown as Error.
TEST_F(SequencerTest, StatusTextsFollowTheUnit) {
    ASSERT_TRUE(ConnectAndGoOnline());
    sim.SetStatus(113);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Busy"; }, 200));
    sim.SetStatus(7);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Error"; }, 200));
    sim.SetStatus(82);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 200));
}

TEST_F(SequencerTest, ServiceStatusEndsTheOverrideAndDropsARequest) {
    ASSERT_TRUE(ConnectAndGoOnline());
    // Status 150 makes the sequencer leave polling to write the override word, which has been set
    // to 0.
    sim.SetStatus(150);
    sim.ClearFrameLog();
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::Override, false); }, 200));
    EXPECT_EQ(state.status, "Service");
    EXPECT_EQ(unitCopy.live.override_word, 0);
    // A request left during the override write is lost with it.
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 200));
    EXPECT_EQ(schedule.request, LinkRequest::None);
    ASSERT_GE(sim.FrameLog().size(), 2u);
    // The last four digits before P are the word written, 0000.
    EXPECT_EQ(sim.FrameLog().back(), "S20011D0000P??");
    sim.SetStatus(82);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 200));
    // No page was ever asked for, so the request is gone and not merely late.
    EXPECT_EQ(CountFrames("S20CF"), 0);
    EXPECT_EQ(sim.FrameLog().back().substr(0, 7), "S208600");
}

TEST_F(SequencerTest, LiveTextsFromTheUnit) {
    sim.SetNoTarget(true);  // blank memory: output error value 0xFFFF
    ASSERT_TRUE(ConnectAndGoOnline());
    EXPECT_EQ(state.pointerPos, "Error");
    // Without a pointer position there is nothing to read off the gauge, so the text is empty and
    // not a number.
    EXPECT_EQ(state.gauge, "");
    EXPECT_EQ(state.output, "Err Cal");
    sim.SetNoTarget(false);
    // Positions are in tenths of a degree, so 1234 shows as 123.4.
    sim.SetToolPosition(1234);
    ASSERT_TRUE(RunUntil([&] { return state.pointerPos == "123.4"; }, 200));
    EXPECT_EQ(state.live.pos_L, 1234);
}

// Calls the formatting directly on values set by hand, without waiting for a poll.
TEST_F(SequencerTest, ShowLiveDataFormatsTheWindowsCopy) {
    SetFactoryDefaults(unitCopy.params);  // 225.0 deg reads 0.0, 135.0 deg reads 100.0
    struct Case {
        int16_t pos_L, pos_F;
        uint16_t out_C;
        uint8_t status;
        const char *pointer, *gauge, *output, *text;
    } cases[] = {
        {0, 0, 640, 82, "0.0", "50.0", "5.00", "Online"},
        {2250, 2250, 512, 113, "225.0", "0.0", "4.00", "Busy"},
        {-1, 100, 0xFFFF, 150, "Error", "", "Err Cal", "Service"},
        {1800, 1800, 0, 0, "180.0", "", "0.00", "Error"},  // between the end points: no reading
        {10, -5, 1, 1, "-0.5", "", "0.01", "Error"},
    };
    for (const Case& c : cases) {
        state.live.pos_L = c.pos_L;
        state.live.pos_F = c.pos_F;
        state.live.out_C = c.out_C;
        state.live.status = c.status;
        // A reading that can't be given must wipe the old text, not leave it standing.
        state.gauge = "stale";
        seq.ShowLiveData();
        EXPECT_EQ(state.pointerPos, c.pointer);
        EXPECT_EQ(state.gauge, c.gauge) << c.pointer;
        EXPECT_EQ(state.output, c.output);
        EXPECT_EQ(state.status, c.text);
    }
    // The reading uses the link's record, not the window's.
    unitCopy.params = CalParams{};
    SetFactoryDefaults(working);
    state.live.pos_L = state.live.pos_F = 2250;
    seq.ShowLiveData();
    EXPECT_EQ(state.gauge, "");
}

TEST_F(SequencerTest, GoingOfflineAndBack) {
    ASSERT_TRUE(ConnectAndGoOnline());
    // Cleared by hand, as no transfer has run, so that the fault can be seen to set it again.
    schedule.unsynced = false;
    // One bad status in a reply is enough to go offline, and all live texts are emptied with it.
    sim.InjectFault(SimFault::BadStatus);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Offline"; }, 200));
    EXPECT_EQ(state.fwVersion, "");
    EXPECT_EQ(state.pointerPos, "");
    EXPECT_EQ(state.gauge, "");
    EXPECT_EQ(state.output, "");
    EXPECT_TRUE(schedule.unsynced);
    EXPECT_TRUE(At(SequencerState::Poll, false));
    // What was received is thrown away, so the next reply starts in an empty buffer.
    EXPECT_EQ(link.Rx()[0], '\0');
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online" && state.fwVersion == "Vornel 1.0.7"; }, 200));

    // Silence: the 500th receive step gives up.
    sim.SetSilent(true);
    // The count below has to start at the first receive step, not somewhere in the sending.
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::Poll, true); }, 200));
    long start = ticks;
    ASSERT_TRUE(RunUntil([&] { return state.status == "Offline"; }, 1000));
    EXPECT_EQ(ticks - start, 500);
    sim.SetSilent(false);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 200));
}

// The unit's answer to the initialisation gets in the way of the first poll's reply. That poll
// fails and the next one succeeds.
TEST_F(SequencerTest, AnAnswerToTheInitialisationSpoilsOnlyTheFirstReply) {
    sim.SetAnswerInit(true);
    ASSERT_TRUE(seq.Connect(ComNumber(1)));
    // One wait for the start of receiving and one for its end, so the status is looked at just
    // after the first reply.
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::Poll, true); }));
    ASSERT_TRUE(RunUntil([&] { return !At(SequencerState::Poll, true); }));
    EXPECT_EQ(state.status, "Offline");
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 200));
}

// The texts and the page count run from 0 to 13, while the unit's pages run from 2 to 15.
TEST_F(SequencerTest, ReadFetchesPagesTwoToFifteen) {
    const CalParams record = ThreePointRecord();
    sim.LoadParams(record);
    ASSERT_TRUE(ConnectAndGoOnline());
    host.statuses.clear();
    host.progress.clear();
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    EXPECT_EQ(schedule.request, LinkRequest::ReadPages);
    ASSERT_TRUE(RunUntil([&] { return schedule.request == LinkRequest::None && Idle(); }));

    std::vector<std::string> expected;
    for (int p = 0; p < 14; ++p)
        expected.push_back("Transmitting " + std::string(p < 10 ? "0" : "") + std::to_string(p));
    ASSERT_GE(host.statuses.size(), 14u);
    // Only the first fourteen are compared, because the status goes on changing once the transfer
    // is over.
    EXPECT_EQ(std::vector<std::string>(host.statuses.begin(), host.statuses.begin() + 14), expected);
    // The page count times 100 over 14, cut to a whole number: page 1 gives 7, page 7 gives 50 and
    // page 13 gives 92. The final 0 empties the bar.
    EXPECT_EQ(host.progress, (std::vector<int>{0, 7, 14, 21, 28, 35, 42, 50, 57, 64, 71, 78, 85, 92, 0}));
    EXPECT_TRUE(SameParams(working, record));
    EXPECT_TRUE(SameParams(unitCopy.params, record));
    // The window is told to load the record once, at the end, and not page by page.
    EXPECT_EQ(host.loads, 1);
    int reads = 0;
    for (const std::string& f : sim.FrameLog()) {
        if (f.rfind("S20CF", 0) == 0) {
            // The address within the memory is the page times 16: the first read asks for 20 in
            // hex and the last for F0.
            EXPECT_EQ(f, "S20CF" + Hex8(static_cast<uint8_t>((reads + 2) * 16)) + "R10P?");
            ++reads;
        }
    }
    EXPECT_EQ(reads, 14);
}

// After each page's reply the sequencer holds for ten ticks before it goes on to the next page.
TEST_F(SequencerTest, WriteSendsEveryPageAndWaitsTenTicksAfterEach) {
    const CalParams record = ThreePointRecord();
    ASSERT_TRUE(ConnectAndGoOnline());
    host.statuses.clear();
    host.progress.clear();
    ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
    EXPECT_EQ(schedule.request, LinkRequest::WritePages);

    // For each page, the values the hold count takes while its reply is in.
    std::vector<std::vector<int>> waits(14);
    for (int i = 0; i < 20000 && !(schedule.request == LinkRequest::None && Idle()); ++i) {
        // State and page are taken before the tick, since the tick itself may already move on to
        // the next page.
        const bool pageReply = At(SequencerState::WritePages, true);
        const int page = seq.Page();
        Tick();
        if (pageReply && exchange.HoldTicks() > 0) waits[static_cast<size_t>(page)].push_back(exchange.HoldTicks());
    }
    // The loop also ends at its limit, so the end of the write has to be checked here.
    ASSERT_TRUE(schedule.request == LinkRequest::None && Idle());
    for (int p = 0; p < 14; ++p) {
        EXPECT_EQ(waits[p], (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "page " << p + 2;
    }

    std::vector<std::string> expected;
    for (int p = 0; p < 14; ++p) expected.push_back("Receiving " + std::string(p < 10 ? "0" : "") + std::to_string(p));
    ASSERT_GE(host.statuses.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(host.statuses.begin(), host.statuses.begin() + 14), expected);
    // Divided by 13 here and not by 14 as in a read, so the last page, 13, reaches 100 before the
    // bar is emptied.
    EXPECT_EQ(host.progress, (std::vector<int>{0, 7, 15, 23, 30, 38, 46, 53, 61, 69, 76, 84, 92, 100, 0}));
    EXPECT_TRUE(MemoryHolds(sim, record));
    EXPECT_TRUE(SameParams(sim.Params(), record));
    EXPECT_EQ(host.loads, 1);
    // A finished write leaves both sides with the same record, just as a read does.
    EXPECT_FALSE(schedule.unsynced);
    EXPECT_EQ(CountFrames("S204F"), 14);
}

// Pages already fetched are not kept: the whole read starts over.
TEST_F(SequencerTest, AFaultAtPageSevenRestartsTheReadAtPageTwo) {
    const CalParams record = ThreePointRecord();
    sim.LoadParams(record);
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Transmitting 07"; }));
    // The text shows 07 as the page is asked for, so the fault falls on that page's reply.
    sim.InjectFault(SimFault::BadStatus);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Offline"; }, 1000));
    EXPECT_TRUE(At(SequencerState::Poll, false));
    // The request outlives the fault, and that is what starts the run again on the next tick.
    EXPECT_EQ(schedule.request, LinkRequest::ReadPages);
    Tick();
    EXPECT_TRUE(At(SequencerState::ReadPages, false));
    EXPECT_EQ(seq.Page(), 0);
    // The tick before only changed the state. This one builds the frame, and address 20 is page 2.
    Tick();
    EXPECT_STREQ(link.Tx(), "S20CF20R10P?");
    EXPECT_EQ(state.status, "Transmitting 00");
    EXPECT_EQ(state.progress, 0);
    ASSERT_TRUE(RunUntil([&] { return schedule.request == LinkRequest::None && Idle(); }));
    EXPECT_TRUE(SameParams(working, record));
}

TEST_F(SequencerTest, AFailedWriteStartsAgainFromPageTwo) {
    const CalParams record = ThreePointRecord();
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Receiving 05"; }));
    sim.InjectFault(SimFault::Garbled);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Offline"; }, 1000));
    // Ten ticks are fewer than a poll needs to be sent, so the write starts again without a poll
    // in between.
    ASSERT_TRUE(RunUntil([&] { return state.status == "Receiving 00"; }, 10));
    // No reply at all: the 500-step time-out, then page 2 again.
    ASSERT_TRUE(RunUntil([&] { return state.status == "Receiving 03"; }));
    sim.InjectFault(SimFault::NoReply);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Offline"; }, 1000));
    ASSERT_TRUE(RunUntil([&] { return schedule.request == LinkRequest::None && Idle(); }));
    // Page 2 goes out at the first start, after the garbled reply and after the time-out.
    EXPECT_EQ(CountFrames("S204F20"), 3);
    EXPECT_TRUE(MemoryHolds(sim, record));
}

// The shift is the target less the live position, and the new offset is the stored one plus the
// shift, both wrapped at 3600. In the last case 100 less 3500 gives -3400, which wraps to 200.
TEST_F(SequencerTest, ZeroRunAddsTheShiftToTheStoredOffset) {
    struct Case {
        uint16_t stored;
        uint16_t livePos;
        uint16_t target;
        uint16_t written;
    } cases[] = {
        {100, 2300, 2250, 50},       // shift 3550 (-5.0 deg) + 100 wraps to 50
        {0xFFFF, 1000, 2250, 1250},  // never set: counts as 0
        {0, 3500, 100, 200},
    };
    // Each case has its own unit, link and sequencer, so no offset or schedule is carried over.
    for (const Case& c : cases) {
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
        UnitSequencer q(shared, unitCopy, s, sWorking, sZero);
        h.seq = &q;
        h.state = &s;
        unit.SetZeroOffset(c.stored);
        ASSERT_TRUE(q.Connect(ComNumber(1)));
        // Steps until the condition holds or the limit is reached, and tells which by asking once
        // more.
        auto run = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 5000 && !done(); ++i) {
                unit.Advance(10);
                h.Step();
            }
            return done();
        };
        // Waits between two polls, so that no reply overwrites the position set next.
        ASSERT_TRUE(run([&] {
            return s.status == "Online" && q.State() == SequencerState::Poll && !shared.Exchange().AwaitingReply() &&
                   l.Tx()[0] == '\0';
        }));
        s.live.pos_L = static_cast<int16_t>(c.livePos);  // as the last poll showed it
        ASSERT_EQ(CheckZeroPossible(unitCopy), RequestResult::Requested);
        RequestZero(sched, s, sZero, c.target);
        EXPECT_EQ(sched.request, LinkRequest::ReadZero);
        h.statuses.clear();
        // First the write has to be out, then its reply taken. Polling is also the state before
        // the run, so waiting for that alone could end too early.
        ASSERT_TRUE(run([&] { return q.State() == SequencerState::WriteZero && shared.Exchange().AwaitingReply(); }));
        ASSERT_TRUE(run([&] { return q.State() == SequencerState::Poll; }));
        EXPECT_EQ(unit.ZeroOffset(), c.written) << c.stored;
        EXPECT_EQ(sched.request, LinkRequest::None);
        ASSERT_GE(h.statuses.size(), 2u);
        EXPECT_EQ(h.statuses[0], "Transmitting");
        EXPECT_EQ(h.statuses[1], "Receiving");
        ASSERT_GE(unit.FrameLog().size(), 2u);
        // The test stops as polling resumes, so the last two frames are the zero run's own: the
        // read of the offset and its write.
        EXPECT_EQ(unit.FrameLog()[unit.FrameLog().size() - 2], "S20C10ER02P?");
        EXPECT_EQ(unit.FrameLog().back(), "S20410E" + Hex16(c.written) + "P??");
    }
}

// The unit may have stored the offset even though its reply was spoiled. Here 10 and 20 make 30,
// and a repeated run would add the 20 again and make 50.
TEST_F(SequencerTest, AFailedZeroWriteIsNotRepeated) {
    sim.SetZeroOffset(10);
    ASSERT_TRUE(ConnectAndGoOnline());
    RequestZero(schedule, state, zero, static_cast<uint16_t>(state.live.pos_L + 20));
    // The fault is injected only now, so that it spoils the reply to the write and not the one to
    // the read.
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::WriteZero, false); }));
    sim.InjectFault(SimFault::BadStatus);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Offline"; }, 1000));
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 1000));
    EXPECT_EQ(CountFrames("S20410E"), 1);
    // The reading half is not repeated either, because the request was already cleared.
    EXPECT_EQ(CountFrames("S20C10E"), 1);
    EXPECT_EQ(schedule.request, LinkRequest::None);
}

TEST_F(SequencerTest, ReadPressedDuringAWriteIsLost) {
    const CalParams record = ThreePointRecord();
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Receiving 04"; }));
    // Takes the write's place in the schedule, which holds one request. The write runs on by its
    // own state and clears whatever request is there when it ends.
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return schedule.request == LinkRequest::None && Idle(); }));
    long polls = CountFrames("S208600");
    // Three more polls give a request that was only delayed the time to show up.
    ASSERT_TRUE(RunUntil([&] { return CountFrames("S208600") >= polls + 3; }, 500));
    EXPECT_EQ(CountFrames("S20CF"), 0);
    EXPECT_TRUE(MemoryHolds(sim, record));
}

TEST_F(SequencerTest, WritePressedDuringAReadIsLostAndTheReadWins) {
    const CalParams onUnit = ThreePointRecord();
    sim.LoadParams(onUnit);
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Transmitting 03"; }));
    CalParams other{};
    SetFactoryDefaults(other);
    // This puts the defaults into the link's record while pages are still coming in. The finished
    // read has to replace all of them.
    ASSERT_EQ(RequestWrite(schedule, unitCopy, other), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return schedule.request == LinkRequest::None && Idle(); }));
    EXPECT_TRUE(SameParams(unitCopy.params, onUnit));
    EXPECT_TRUE(SameParams(working, onUnit));
    long polls = CountFrames("S208600");
    ASSERT_TRUE(RunUntil([&] { return CountFrames("S208600") >= polls + 3; }, 500));
    EXPECT_EQ(CountFrames("S204F"), 0);
}

TEST_F(SequencerTest, PulledLineWhileReceivingReportsAndReconnects) {
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::Poll, true); }));
    sim.HangUp();
    Tick();
    // The text for a failed receive is spelt differently from the one for a failed send, which the
    // next test checks.
    ASSERT_EQ(host.portErrors, std::vector<std::string>{"COM Port Error"});
    EXPECT_EQ(host.reconnects, 1);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(state.status, "Offline");
    // Once for the first connection and once for the reconnection.
    EXPECT_EQ(opener.OpenCount(), 2);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 300));
    EXPECT_EQ(host.portErrors.size(), 1u);
}

TEST_F(SequencerTest, PulledLineWhileSendingReportsAndReconnects) {
    ASSERT_TRUE(ConnectAndGoOnline());
    // Three characters of the frame are out, so the line is pulled in the middle of sending.
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::Poll, false) && link.TxIndex() == 3; }));
    sim.HangUp();
    Tick();
    ASSERT_EQ(host.portErrors, std::vector<std::string>{"COM port error"});
    EXPECT_EQ(host.reconnects, 1);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 300));
}

TEST_F(SequencerTest, APortThatCannotBeReopenedLeavesTheLinkQuiet) {
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestWrite(schedule, unitCopy, ThreePointRecord()), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Receiving 02"; }));
    opener.SetAvailable(false);
    host.stepFromMessageBox = true;  // ticks arrive while the box is open
    sim.HangUp();
    // A hundred ticks on a closed port must bring no second message and no second attempt.
    for (int i = 0; i < 100; ++i) Tick();
    EXPECT_EQ(host.portErrors.size(), 1u);
    EXPECT_EQ(host.reconnects, 1);
    EXPECT_EQ(state.status, "COM Error");
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(schedule.request, LinkRequest::WritePages);  // kept by a failed connect

    // The user picks a port that works: the write starts again.
    opener.SetAvailable(true);
    ASSERT_TRUE(seq.Connect(ComNumber(1)));
    // A connect that succeeds clears the request, where the failed one above kept it.
    EXPECT_EQ(schedule.request, LinkRequest::None);
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 300));
}

// A message box runs its own message loop, so timer ticks can enter the sequencer while a step is
// still waiting on the box. Those inner steps must leave the link alone.
TEST_F(SequencerTest, NestedStepsFromAMessageBoxDoNothing) {
    ASSERT_TRUE(ConnectAndGoOnline());
    host.stepFromMessageBox = true;
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::Poll, true); }));
    sim.HangUp();
    long framesBefore = sim.GetStats().frames;
    Tick();
    EXPECT_EQ(host.portErrors.size(), 1u);
    EXPECT_EQ(sim.GetStats().frames, framesBefore);
    EXPECT_EQ(link.Tx()[0], '\0');  // no frame was built by the nested ticks
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 300));
}

TEST_F(SequencerTest, FailedConnectKeepsTheLinksRunState) {
    ASSERT_TRUE(ConnectAndGoOnline());
    // Set by hand so that a failed connect which marked the link unsynced would be noticed.
    schedule.unsynced = false;
    ASSERT_EQ(RequestWrite(schedule, unitCopy, ThreePointRecord()), RequestResult::Requested);
    // The first page is out, its reply awaited.
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::WritePages, true); }));
    opener.SetAvailable(false);
    // Another port than the one in use. The texts are emptied as on going offline, but the run's
    // state, page and request stay.
    EXPECT_FALSE(seq.Connect(ComNumber(4)));
    EXPECT_EQ(opener.LastNumber(), ComNumber(4));
    EXPECT_EQ(state.status, "COM Error");
    EXPECT_EQ(state.fwVersion, "");
    EXPECT_EQ(state.pointerPos, "");
    EXPECT_EQ(state.gauge, "");
    EXPECT_EQ(state.output, "");
    EXPECT_TRUE(At(SequencerState::WritePages, true));
    EXPECT_EQ(seq.Page(), 0);
    EXPECT_EQ(schedule.request, LinkRequest::WritePages);
    EXPECT_FALSE(schedule.unsynced);
    EXPECT_FALSE(link.LastError().empty());
    // With the port closed, ticks neither move the run on nor report an error.
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_TRUE(At(SequencerState::WritePages, true));
    EXPECT_EQ(seq.Page(), 0);
    EXPECT_TRUE(host.portErrors.empty());
}

TEST(LinkRequests, NeedAnOnlineOrServiceUnit) {
    LinkSchedule schedule;
    UnitCopy unitCopy;
    const CalParams record = ThreePointRecord();
    // A status other than Online or Service, or any status from a line that has
    // gone quiet since it was said.
    struct Case {
        uint8_t status;
        bool answering;
    };
    // The last two rows have a good status but a unit that no longer answers, and that alone is
    // enough to refuse.
    for (const Case c :
         {Case{0, true}, Case{113, true}, Case{7, true}, Case{255, true}, Case{82, false}, Case{150, false}}) {
        unitCopy.live.status = c.status;
        unitCopy.answering = c.answering;
        EXPECT_FALSE(UnitReady(unitCopy)) << int(c.status);
        EXPECT_EQ(RequestRead(schedule, unitCopy), RequestResult::NotReady);
        EXPECT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::NotReady);
        EXPECT_EQ(RequestFactoryReset(schedule, unitCopy), RequestResult::NotReady);
        EXPECT_EQ(schedule.request, LinkRequest::None);
        // A refused write must not leave its record in the link's copy, where readings are worked
        // out from it.
        EXPECT_FALSE(SameParams(unitCopy.params, record));
    }
    EXPECT_STREQ(RequestMessage(RequestResult::NotReady), "Vornel is not ready");
    unitCopy.answering = true;
    for (uint8_t status : {82, 150}) {
        unitCopy.live.status = status;
        EXPECT_TRUE(UnitReady(unitCopy));
        schedule.request = LinkRequest::None;
        EXPECT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
        EXPECT_EQ(schedule.request, LinkRequest::ReadPages);
        // Accepted although a read is already waiting: the later request replaces the earlier one.
        EXPECT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
        EXPECT_EQ(schedule.request, LinkRequest::WritePages);
        EXPECT_TRUE(SameParams(unitCopy.params, record));
        // A reset puts the factory defaults into the link's record, in place of the one given to
        // the write.
        EXPECT_EQ(RequestFactoryReset(schedule, unitCopy), RequestResult::Requested);
        CalParams factory{};
        SetFactoryDefaults(factory);
        EXPECT_TRUE(SameParams(unitCopy.params, factory));
    }
}

TEST(LinkRequests, ZeroNeedsAValidPosition) {
    LinkSchedule schedule;
    UnitCopy unitCopy;
    unitCopy.answering = true;
    unitCopy.live.pos_L = -1;
    unitCopy.live.status = STATUS_ONLINE;
    // The unit is ready but its position is negative, so the message is about the target and not
    // the link.
    EXPECT_EQ(CheckZeroPossible(unitCopy), RequestResult::NoPosition);
    EXPECT_STREQ(RequestMessage(RequestResult::NoPosition),
                 "Invalid pointer position!\nPossibly the target is missing");
    unitCopy.live.status = 113;
    EXPECT_EQ(CheckZeroPossible(unitCopy), RequestResult::NotCommunicating);
    EXPECT_STREQ(RequestMessage(RequestResult::NotCommunicating), "Vornel is not ready or is not communicating");
    // Position 0 is valid, and a valid position from an answering unit is enough even while the
    // status is 113.
    unitCopy.live.pos_L = 0;
    EXPECT_EQ(CheckZeroPossible(unitCopy), RequestResult::Requested);
    EXPECT_STREQ(RequestMessage(RequestResult::Requested), "");
    // The last position and status of a line gone quiet are not the unit's now.
    unitCopy.live.status = STATUS_ONLINE;
    unitCopy.answering = false;
    EXPECT_EQ(CheckZeroPossible(unitCopy), RequestResult::NotCommunicating);
    unitCopy.answering = true;

    ShownTexts state;
    ZeroRun zero;
    struct Case {
        int16_t live;
        uint16_t target;
        uint16_t shift;
    } cases[] = {{1000, 2250, 1250}, {3000, 2250, 2850}, {2300, 2250, 3550}, {3500, 100, 200}};
    for (const Case& c : cases) {
        schedule.request = LinkRequest::None;
        // The shift is taken from the position shown in the window, not from the link's copy,
        // which still holds 0.
        state.live.pos_L = c.live;
        RequestZero(schedule, state, zero, c.target);
        EXPECT_EQ(zero.shift, c.shift);
        EXPECT_EQ(schedule.request, LinkRequest::ReadZero);
    }
}
