/*
 * Steps the debug window's sequence against a simulated unit and checks what reaches the unit, the
 * log text and the shared copy of its values. Window actions only place a request in the link
 * schedule; ticks then carry it out between the two reads of the debug cycle, so a test acts, runs
 * ticks until the request is done and then looks at the simulator. The simulator and the clock
 * move together, one sequence step to each tick. Later tests close the window and let the main
 * sequence take over the same link, which needs Release before its first tick, and others collect
 * what each step reports as written.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "SequencerFixture.h"
#include "support/FrameCount.h"
#include "session/DebugSequencer.h"
#include "session/UnitCopy.h"
#include "link/DevLink.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/TickLoop.h"

namespace {

constexpr uint64_t TICK_100NS = 100000;  // 10 ms

// The debug window's sequence stepped tick by tick against the simulated unit,
// with a clock that moves 10 ms a tick.
class DebugSequencerTest : public testing::Test {
protected:
    // The port has to be open before Start, and the unit is marked as answering because the window
    // takes over a link that is already in use.
    void SetUp() override {
        ASSERT_TRUE(link.Open(ComNumber(1)));
        unitCopy.answering = true;  // the main polling hands over a unit that answers
        seq.Start();
    }
    DebugStepResult Tick() {
        // The simulator moves first, so whatever it delivers in these 10 ms is there for the step
        // that follows. The clock gains the same span: 100000 units of 100 ns.
        sim.Advance(10);
        now += TICK_100NS;
        DebugStepResult r = seq.Step();
        // The check for null is needed, as a std::string cannot be built from a null pointer.
        if (r.portError) portErrors.emplace_back(r.portError);
        zeroReads += r.zeroOffsetRead ? 1 : 0;
        trimReads += r.trimsRead ? 1 : 0;
        ++ticks;
        return r;
    }
    // The default limit of 5000 ticks is 50 seconds of simulated time.
    bool RunUntil(const std::function<bool()>& done, int limit = 5000) {
        return RunTicksUntil([this] { Tick(); }, done, limit);
    }
    // Log lines below the header, newest first.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::string& text = seq.LogText();
        // New lines are put in straight below the header, so reading on from there gives the
        // newest first. A last line without a line end is taken up to the end of the text, and a
        // log holding only the header gives an empty list.
        size_t at = LOG_HEADER_LENGTH;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    // Counts from the start of the test, not since the last call.
    int CountFrames(const std::string& prefix) const { return CountFramesStartingWith(sim, prefix); }
    // The sequence in `s`, about to send (false) or awaiting its frame's reply.
    bool At(DebugState s, bool awaitingReply) const {
        return seq.State() == s && exchange.AwaitingReply() == awaitingReply;
    }
    // Both halves are needed: the slot is empty and the sequence is back at the start of its
    // cycle. It also holds when nothing was asked for, so call it only after placing a request.
    bool RequestDone() const { return schedule.request == LinkRequest::None && At(DebugState::Debug1, false); }

    // The order of the members is the order of construction: the opener uses the simulator, the
    // shared link uses the opener, the references point into the shared link, and the sequence
    // comes last because it uses them all.
    SimUnit sim;
    SimPortOpener opener{sim};
    SharedLink shared{opener};
    DevLink& link = shared.Link();
    FrameExchange& exchange = shared.Exchange();
    LinkSchedule& schedule = shared.Schedule();
    LinkHandover& handover = shared.Handover();
    UnitCopy unitCopy;
    // A start well above zero, 500 seconds in units of 100 ns, shows up a log time that is not
    // counted from the opening of the window.
    uint64_t now = 5'000'000'000;
    DebugSequencer seq{shared, unitCopy, [this] { return now; }};
    std::vector<std::string> portErrors;
    int zeroReads = 0;
    int trimReads = 0;
    long ticks = 0;
};

TEST_F(DebugSequencerTest, OneLogLineACycleWithTheUnitsValues) {
    EXPECT_TRUE(At(DebugState::Debug1, false));
    EXPECT_EQ(seq.LogText(), LogHeader());
    sim.SetRawAngle(900);
    ASSERT_TRUE(RunUntil([&] { return Lines().size() == 1; }));
    // Saved now, because the ticks run on below while the expected time belongs to the first line.
    const long firstLineTicks = ticks;
    const std::string first = Lines()[0];
    // Td counts from the opening of the window.
    char td[16];
    // At least four digits: 12 ticks would give 0120>. The comparison takes five characters, so it
    // holds for a first line that comes before 10000 ms.
    std::snprintf(td, sizeof td, "%.4li>", firstLineTicks * 10);
    EXPECT_EQ(first.substr(0, 5), td);
    EXPECT_NE(first.find(" 52 "), std::string::npos) << first;
    EXPECT_NE(first.find("L+0900"), std::string::npos) << first;
    EXPECT_NE(first.find("c+0000"), std::string::npos) << first;  // cosine of 90.0 deg
    // One line costs exactly two frames, one for each debug block.
    EXPECT_EQ(sim.FrameLog(), (std::vector<std::string>{"S208F00R10P?", "S208F10R10P?"}));

    // Three lines mean three full cycles, hence three of each frame and no fourth one complete
    // yet.
    ASSERT_TRUE(RunUntil([&] { return Lines().size() == 3; }));
    EXPECT_EQ(CountFrames("S208F00R10P?"), 3);
    EXPECT_EQ(CountFrames("S208F10R10P?"), 3);
    EXPECT_EQ(Lines()[2], first);  // newest on top
    EXPECT_TRUE(portErrors.empty());
}

TEST_F(DebugSequencerTest, TrimFieldDrivesTheDacAndGivesTheTrimValue) {
    seq.OnTrimFocusIn(2);  // the 12.0mA field
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    // The lower twelve bits are 0x960, or 2400, which is 200 for each of the field's 12.0 mA.
    EXPECT_EQ(sim.OverrideWord(), 0xA960);
    EXPECT_EQ(CountFrames("S20011DA960P??"), 1);

    // A current measured 0.05 mA too high brings the value down by 10 from 2400. The result goes
    // back as text for the field and is also stored in the unit copy, ready for a later write.
    const std::optional<std::string> text = seq.OnTrimFocusOut(2, false, 12.05);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "2390");
    EXPECT_EQ(unitCopy.loopTrims[static_cast<size_t>(2)], 2390);
    // Leaving the field asks for an override again, this time with the word 0, which lets go of
    // the forced current.
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    EXPECT_EQ(sim.OverrideWord(), 0);

    // An empty field computes nothing but still ends the override.
    seq.OnTrimFocusIn(0);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    EXPECT_EQ(sim.OverrideWord(), 0xA320);
    EXPECT_FALSE(seq.OnTrimFocusOut(0, true, 0.0).has_value());
    // Nothing was read in this test, so the trim still has its starting value of 0, and the empty
    // field must not change it.
    EXPECT_EQ(unitCopy.loopTrims[static_cast<size_t>(0)], 0);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    EXPECT_EQ(sim.OverrideWord(), 0);
}

TEST_F(DebugSequencerTest, DesiredCurrentOverride) {
    seq.OnOverrideFocusOut(false, 10.5);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    // A desired current uses another scale than the trim fields: 10.5 times 128 is 1344, or 0x540,
    // below a leading B.
    EXPECT_EQ(sim.OverrideWord(), 0xB540);
    EXPECT_EQ(CountFrames("S20011DB540P??"), 1);
    seq.OnOverrideFocusOut(true, 0.0);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    EXPECT_EQ(sim.OverrideWord(), 0);
}

TEST_F(DebugSequencerTest, ZeroOffsetReadAndWrite) {
    sim.SetZeroOffset(1800);
    seq.RequestReadZero();
    ASSERT_TRUE(RunUntil([&] { return zeroReads == 1; }));
    // Offsets are held in tenths of a degree, so 1800 reads as 180.0.
    EXPECT_DOUBLE_EQ(seq.ZeroOffsetDegrees(), 180.0);
    EXPECT_EQ(schedule.request, LinkRequest::None);

    seq.RequestWriteZero(45.6);
    // The value is stored as soon as it is asked for, before any frame goes out: 45.6 becomes 456,
    // the 01C8 in the frame counted below.
    EXPECT_EQ(unitCopy.zeroOffset, 456);
    EXPECT_EQ(schedule.request, LinkRequest::WriteZero);
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::WriteZero, true); }));
    // The write holds the link for ten good-reply ticks before the cycle goes on.
    int ticksIn21 = 0;
    // The condition counts as well as tests: each time it is evaluated with the write still
    // waiting, one more tick is added.
    ASSERT_TRUE(RunUntil([&] {
        ticksIn21 += At(DebugState::WriteZero, true) ? 1 : 0;
        return RequestDone();
    }));
    EXPECT_EQ(sim.ZeroOffset(), 456);
    EXPECT_EQ(CountFrames("S20410E01C8P??"), 1);
    // The first good reply is judged in the tick that completes the frame.
    EXPECT_GE(ticksIn21, DEBUG_WRITE_WAIT - 1);
    EXPECT_EQ(exchange.HoldTicks(), DEBUG_WRITE_WAIT);
    // The held reply must be cleared at the end, or the next exchange could take it for its own.
    EXPECT_EQ(link.Rx()[0], '\0');
}

TEST_F(DebugSequencerTest, TrimValuesReadAndWrite) {
    sim.SetLoopTrim({790, 1610, 2400, 3190, 4010});
    seq.RequestReadTrim();
    ASSERT_TRUE(RunUntil([&] { return trimReads == 1; }));
    // The texts are padded to four digits, so 790 shows as 0790.
    const char* expected[] = {"0790", "1610", "2400", "3190", "4010"};
    for (int i = 0; i < TRIM_POINTS; ++i) EXPECT_EQ(seq.TrimText(i), expected[i]) << i;

    seq.OnTrimFocusOut(0, false, 4.01);
    // Leaving the field has filled the request slot with an override. It must finish first, since
    // a button is refused while another request is pending.
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    seq.RequestWriteTrim();
    EXPECT_EQ(schedule.request, LinkRequest::WriteTrim);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    // All five values are written together. Only the first has changed, from 4.01 mA measured; the
    // others go back as they were read, which is why the read has to come first.
    EXPECT_EQ(sim.LoopTrim(), (std::array<uint16_t, 5>{798, 1610, 2400, 3190, 4010}));
}

TEST_F(DebugSequencerTest, ReadRepliesCutShortAreTriedAgain) {
    sim.SetZeroOffset(1800);
    sim.SetLoopTrim({790, 1610, 2400, 3190, 4020});
    struct Case {
        DebugState state;
        std::function<void()> request;
    };
    const Case cases[] = {{DebugState::ReadZero, [&] { seq.RequestReadZero(); }},
                          {DebugState::ReadTrim, [&] { seq.RequestReadTrim(); }}};
    for (const Case& c : cases) {
        c.request();
        // Waits until the request is about to be sent, so that the short reply meets this read and
        // not one of the debug blocks.
        ASSERT_TRUE(RunUntil([&] { return At(c.state, false); }));
        sim.InjectFault(SimFault::Short);  // the answer to this very request
        ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    }
    // A read counts only when its reply was complete, so the failed attempt leaves no trace here.
    // It does show in the log, as one Offline line for each of the two reads.
    EXPECT_EQ(zeroReads, 1);
    EXPECT_EQ(trimReads, 1);
    EXPECT_DOUBLE_EQ(seq.ZeroOffsetDegrees(), 180.0);
    EXPECT_EQ(unitCopy.loopTrims[static_cast<size_t>(0)], 790);
    EXPECT_EQ(unitCopy.loopTrims[static_cast<size_t>(4)], 4020);
    int offline = 0;
    for (const std::string& line : Lines()) offline += line == "Offline" ? 1 : 0;
    EXPECT_EQ(offline, 2);
}

TEST_F(DebugSequencerTest, ButtonsWaitForAFreeSlotButTheOverrideDoesNot) {
    // No tick runs in this first part, so the request stays pending and the buttons after it find
    // the slot taken.
    seq.RequestWriteZero(10.0);
    EXPECT_EQ(schedule.request, LinkRequest::WriteZero);
    seq.RequestReadTrim();
    seq.RequestWriteTrim();
    seq.RequestReadZero();
    EXPECT_EQ(schedule.request, LinkRequest::WriteZero);
    // The value is kept for a later Write even though this one is refused.
    seq.RequestWriteZero(45.6);
    EXPECT_EQ(schedule.request, LinkRequest::WriteZero);
    EXPECT_EQ(unitCopy.zeroOffset, 456);

    // A read not yet started is replaced by the override.
    schedule.request = LinkRequest::None;
    seq.RequestReadTrim();
    seq.OnTrimFocusIn(4);
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    // The trim read was replaced before its frame was sent, so the unit never saw it.
    EXPECT_EQ(CountFrames("S20C900"), 0);
    EXPECT_EQ(sim.OverrideWord(), 0xAFA0);
}

TEST_F(DebugSequencerTest, OverrideAskedWhileARequestIsUnderWayIsNotLost) {
    sim.SetZeroOffset(1800);
    // The delayed reply keeps the link busy long enough for the override to be asked for in the
    // middle of a request.
    sim.InjectFault(SimFault::Delay, 1, 100);
    seq.RequestReadZero();
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::ReadZero, true); }));
    seq.OnTrimFocusIn(2);  // the DAC must really be forced before the user measures
    ASSERT_TRUE(RunUntil([&] { return zeroReads == 1; }));
    // Finishing the read must clear only its own request, not the override that took the slot
    // meanwhile.
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    EXPECT_EQ(sim.OverrideWord(), 0xA960);

    // Same for a write that is holding the link after its reply.
    seq.RequestWriteZero(12.3);
    // At least two hold ticks mean the good reply has arrived and the write is in its waiting
    // time.
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::WriteZero, true) && exchange.HoldTicks() >= 2; }));
    seq.OnTrimFocusOut(2, true, 0.0);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));
    // The write still takes effect, and the override that ends the forced current follows it.
    EXPECT_EQ(sim.ZeroOffset(), 123);
    EXPECT_EQ(sim.OverrideWord(), 0);
}

TEST_F(DebugSequencerTest, LogIsCutBackTo1110Characters) {
    size_t longest = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The longest text seen is remembered, so the run ends only when the log has passed
            // 29000 characters and then dropped below 2000. A short log at the start does not
            // satisfy it.
            longest = std::max(longest, seq.LogText().size());
            return longest > 29000 && seq.LogText().size() < 2000;
        },
        20000));
    // The 1110 characters include the header, which survives the cut.
    EXPECT_EQ(seq.LogText().size(), 1110u);
    EXPECT_EQ(seq.LogText().substr(0, LOG_HEADER_LENGTH), LogHeader());
}

TEST_F(DebugSequencerTest, SilentUnitLogsOfflineAndRetriesTheRequest) {
    ASSERT_TRUE(RunUntil([&] { return Lines().size() == 1; }));
    sim.InjectFault(SimFault::Silent);
    seq.RequestReadZero();
    // The first good line and two Offline lines above it: the request has gone unanswered more
    // than once.
    ASSERT_TRUE(RunUntil([&] { return Lines().size() == 3; }, 1200));
    EXPECT_EQ(Lines()[0], "Offline");
    EXPECT_EQ(Lines()[1], "Offline");
    EXPECT_TRUE(schedule.unsynced);
    // The unanswered read keeps its slot and is tried again, so it completes below without a
    // second press of the button.
    EXPECT_EQ(schedule.request, LinkRequest::ReadZero);
    EXPECT_EQ(zeroReads, 0);

    sim.InjectFault(SimFault::None);
    sim.SetZeroOffset(1234);
    ASSERT_TRUE(RunUntil([&] { return zeroReads == 1; }));
    EXPECT_DOUBLE_EQ(seq.ZeroOffsetDegrees(), 123.4);
    ASSERT_TRUE(RunUntil([&] { return Lines()[0] != "Offline"; }));
    EXPECT_NE(Lines()[0].find(">  "), std::string::npos);
}

TEST_F(DebugSequencerTest, WhileTheLineIsQuietNoRequestIsTakenAndNoneWaitsForItsReturn) {
    sim.SetZeroOffset(1800);
    ASSERT_TRUE(RunUntil([&] { return Lines().size() == 1; }));
    // A write asked for while debug block 1 waits for a reply that will not come.
    sim.SetSilent(true);
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::Debug1, true); }));
    // Accepted, because the silence has not been noticed yet: the reply to debug block 1 is still
    // being waited for.
    EXPECT_TRUE(seq.RequestWriteZero(12.3));
    ASSERT_TRUE(RunUntil([&] { return Lines()[0] == "Offline"; }, 1200));
    EXPECT_EQ(schedule.request, LinkRequest::None) << "not kept for whichever unit answers next";

    // Quiet: each button is refused and a forced current is not asked for; ending one is.
    EXPECT_FALSE(seq.RequestReadTrim());
    EXPECT_FALSE(seq.RequestWriteTrim());
    EXPECT_FALSE(seq.RequestReadZero());
    EXPECT_FALSE(seq.RequestWriteZero(45.6));
    // A current to be forced is dropped while the unit is quiet, but the empty field on the next
    // call ends an override and has to be kept, or the unit could come back with its output still
    // forced.
    seq.OnOverrideFocusOut(false, 12.0);
    EXPECT_EQ(schedule.request, LinkRequest::None);
    seq.OnOverrideFocusOut(true, 0.0);
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    ASSERT_TRUE(RunUntil([&] { return Lines().size() >= 3; }, 1200));
    EXPECT_EQ(schedule.request, LinkRequest::Override) << "ending an override waits for the unit";

    sim.SetSilent(false);
    ASSERT_TRUE(RunUntil([&] { return RequestDone() && Lines()[0] != "Offline"; }));
    // Neither 12.3 nor 45.6 has reached the unit: the first was dropped when the line went quiet
    // and the second was refused.
    EXPECT_EQ(sim.ZeroOffset(), 1800);
    EXPECT_EQ(sim.OverrideWord(), 0);
    EXPECT_TRUE(seq.RequestReadZero());
}

TEST_F(DebugSequencerTest, PortLostWhileSending) {
    // A filled send buffer while not awaiting a reply means the frame is on its way out, so the
    // port is lost during sending.
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::Debug1, false) && link.Tx()[0] != '\0'; }));
    sim.HangUp();
    DebugStepResult r = Tick();
    ASSERT_NE(r.portError, nullptr);
    EXPECT_STREQ(r.portError, "COM port error");
    EXPECT_TRUE(r.logChanged);
    // The earlier lines are gone: the log starts afresh with the error in front of the header.
    EXPECT_EQ(seq.LogText(), std::string(LOG_PORT_ERROR_PREFIX) + LogHeader());
    EXPECT_FALSE(link.IsOpen());
    // Further ticks on the closed link must stay silent, so that the user is told once.
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_EQ(portErrors.size(), 1u);
}

TEST_F(DebugSequencerTest, PortLostWhileReceiving) {
    // The late reply keeps the sequence waiting, so the port is lost on the receiving side. Its
    // message is spelt with other capitals than the one for sending, and the log gets no prefix.
    sim.InjectFault(SimFault::Delay, 1, 200);
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::Debug1, true); }));
    sim.HangUp();
    DebugStepResult r = Tick();
    ASSERT_NE(r.portError, nullptr);
    EXPECT_STREQ(r.portError, "COM Port Error");
    EXPECT_EQ(seq.LogText(), LogHeader());
    EXPECT_FALSE(link.IsOpen());
}

// Closing the window with one of its own requests outstanding, then the main
// sequence taking the link back.
class DebugCloseTest : public SequencerTest {
protected:
    uint64_t now = 0;
    // Built on the same shared link and unit copy as the main sequence in the base class. Only one
    // of the two may be stepped at a time: DebugTick drives this one, Tick the main one.
    DebugSequencer debug{shared, unitCopy, [this] { return now; }};

    bool AtDebug(DebugState s, bool awaitingReply) const {
        return debug.State() == s && exchange.AwaitingReply() == awaitingReply;
    }
    void DebugTick() {
        sim.Advance(10);
        now += TICK_100NS;
        debug.Step();
    }
    bool DebugRunUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            // Tested before each tick, so a condition that already holds costs no tick, and once
            // more after the last.
            if (done()) return true;
            DebugTick();
        }
        return done();
    }
    void OpenDebugWindow() {
        // The main sequence goes online first, as the window is opened on a working link. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(ConnectAndGoOnline());
        debug.Start();
        ASSERT_TRUE(DebugRunUntil([&] { return debug.LogText().size() > LOG_HEADER_LENGTH; }));
    }
    int CountAnyFrame(std::initializer_list<const char*> prefixes) const {
        int n = 0;
        for (const char* p : prefixes) n += CountFrames(p);
        return n;
    }
};

TEST_F(DebugCloseTest, OwnRequestPendingOrUnderWayIsDropped) {
    // A stale reply or half-sent frame must not reach the main sequence either.
    struct Request {
        LinkRequest request;
        DebugState state;
        bool write;
    };
    const Request requests[] = {{LinkRequest::WriteZero, DebugState::WriteZero, true},
                                {LinkRequest::ReadZero, DebugState::ReadZero, false},
                                {LinkRequest::ReadTrim, DebugState::ReadTrim, false},
                                {LinkRequest::WriteTrim, DebugState::WriteTrim, true}};
    const char* transferFrames[] = {"S20410E", "S20C10E", "S20C900", "S204900"};
    for (const Request& r : requests) {
        // Phase 0 is a request still waiting for its turn, 1 a frame half sent, 2 a reply awaited
        // and 3 a reply being held. Reads have no hold, so they stop after phase 2, which makes 14
        // rounds in all.
        for (int phase = 0; phase < (r.write ? 4 : 3); ++phase) {
            SCOPED_TRACE(testing::Message() << "request " << static_cast<int>(r.request) << " phase " << phase);
            OpenDebugWindow();
            // Waits for an empty send buffer at the start of the cycle, so that in phase 0 nothing
            // has gone out when the window closes.
            ASSERT_TRUE(DebugRunUntil([&] { return AtDebug(DebugState::Debug1, false) && link.Tx()[0] == '\0'; }));
            schedule.request = r.request;
            if (phase == 1) {  // frame half sent
                ASSERT_TRUE(DebugRunUntil([&] { return AtDebug(r.state, false) && link.TxIndex() > 4; }));
            } else if (phase == 2) {  // reply awaited
                sim.InjectFault(SimFault::Delay, 1, 300);
                ASSERT_TRUE(DebugRunUntil([&] { return AtDebug(r.state, true); }));
                // One more tick shows that the reply is really still outstanding and not just
                // arriving.
                DebugTick();
                ASSERT_TRUE(AtDebug(r.state, true));
            } else if (phase == 3) {  // a write's good reply held for the wait
                ASSERT_TRUE(DebugRunUntil([&] { return AtDebug(r.state, true) && exchange.HoldTicks() >= 3; }));
                ASSERT_NE(link.Rx()[0], '\0');
            }
            debug.Release();
            EXPECT_EQ(schedule.request, LinkRequest::None);
            // A frame on its way is finished by the main sequence's ticks; nothing
            // else of it stays behind for the main polling.
            EXPECT_EQ(handover.Active(), phase != 0);
            ASSERT_TRUE(RunUntil([&] { return !handover.Active(); }, 2000));
            // Counted only after the handover, so the frame that was allowed to finish is not
            // taken for a new transfer.
            const size_t framesBefore = sim.FrameLog().size();
            EXPECT_FALSE(exchange.AwaitingReply());
            EXPECT_EQ(link.Tx()[0], '\0');
            EXPECT_EQ(link.TxIndex(), 0);
            EXPECT_EQ(link.Rx()[0], '\0');
            EXPECT_EQ(exchange.HoldTicks(), 0);

            // The main sequence polls on without touching the zero offset or the trims.
            state.status.clear();
            host.statuses.clear();
            ASSERT_TRUE(RunUntil([&] { return state.status == "Online"; }, 2000));
            for (int i = 0; i < 200; ++i) Tick();
            EXPECT_EQ(schedule.request, LinkRequest::None);
            int transfers = 0;
            for (size_t f = framesBefore; f < sim.FrameLog().size(); ++f)
                for (const char* prefix : transferFrames) transfers += sim.FrameLog()[f].rfind(prefix, 0) == 0;
            EXPECT_EQ(transfers, 0);
        }
    }
}

TEST_F(DebugCloseTest, PendingOverrideIsCarriedOutByTheMainSequence) {
    OpenDebugWindow();
    debug.OnTrimFocusIn(1);
    ASSERT_TRUE(
        DebugRunUntil([&] { return schedule.request == LinkRequest::None && AtDebug(DebugState::Debug1, false); }));
    ASSERT_EQ(sim.OverrideWord(), 0xA640);
    // The trim field loses the focus as the window closes.
    debug.OnTrimFocusOut(1, true, 0.0);
    debug.Release();
    // Unlike the reads and writes, an override outlives the window: dropping it would leave the
    // DAC forced at 0xA640.
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    EXPECT_FALSE(handover.Active());
    ASSERT_TRUE(RunUntil([&] { return schedule.request == LinkRequest::None; }, 2000));
    EXPECT_EQ(sim.OverrideWord(), 0);
    // Sent exactly once, and by the main sequence, since the debug sequence was released before it
    // could start.
    EXPECT_EQ(CountFrames("S20011D0000P??"), 1);
}

TEST_F(DebugCloseTest, OverrideUnderWayIsLeftToFinish) {
    OpenDebugWindow();
    debug.OnOverrideFocusOut(false, 12.0);
    ASSERT_TRUE(DebugRunUntil([&] { return AtDebug(DebugState::Override, false) && link.TxIndex() > 4; }));
    debug.Release();
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    EXPECT_TRUE(handover.Active());  // the override frame goes on to its end
    ASSERT_TRUE(
        RunUntil([&] { return schedule.request == LinkRequest::None && At(SequencerState::Poll, false); }, 2000));
    // 12.0 times 128 is 1536, or 0x600. The single frame counted next shows that the main sequence
    // finishes the one under way and does not send it over again.
    EXPECT_EQ(sim.OverrideWord(), 0xB600);
    EXPECT_EQ(CountFrames("S20011DB600P??"), 1);
}

TEST_F(DebugCloseTest, OverrideRenewedWhileOneIsUnderWayIsWrittenAfterIt) {
    OpenDebugWindow();
    debug.OnTrimFocusIn(3);
    ASSERT_TRUE(DebugRunUntil([&] { return AtDebug(DebugState::Override, false) && link.TxIndex() > 4; }));
    // The trim field loses the focus as the window closes, its DAC frame half sent.
    debug.OnTrimFocusOut(3, true, 0.0);
    debug.Release();
    // The slot now stands for the newer override, while the frame still being sent carries the
    // older word.
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    ASSERT_TRUE(
        RunUntil([&] { return schedule.request == LinkRequest::None && At(SequencerState::Poll, false); }, 2000));
    // One frame of each: the half-sent 0xAC80 goes to its end first and the 0 follows. The final
    // word of 0 proves the order.
    EXPECT_EQ(CountFrames("S20011DAC80P??"), 1);
    EXPECT_EQ(CountFrames("S20011D0000P??"), 1);
    EXPECT_EQ(sim.OverrideWord(), 0);
}

}  // namespace

namespace {

// What the debug window's steps said was written, in order.
class DebugWriteTest : public DebugSequencerTest {
protected:
    void TickAndCollect() {
        // Goes through the base class's Tick, so the counters there keep working. Writes reported
        // in ticks run by plain RunUntil are not collected.
        const DebugStepResult r = Tick();
        if (r.trimWritten) trims.push_back(*r.trimWritten);
        if (r.zeroOffsetWritten) zeros.push_back(*r.zeroOffsetWritten);
    }
    bool CollectUntilDone(int limit = 5000) {
        for (int i = 0; i < limit; ++i) {
            // Checked before each tick, so the step that completes the request is still collected
            // before the loop ends.
            if (RequestDone()) return true;
            TickAndCollect();
        }
        return RequestDone();
    }

    std::vector<std::array<uint16_t, TRIM_POINTS>> trims;
    std::vector<ZeroOffsetWrite> zeros;
};

}  // namespace

TEST_F(DebugWriteTest, AZeroOffsetWrittenIsToldWithTheOffsetTheUnitHeldWhenKnown) {
    sim.SetZeroOffset(1800);
    seq.RequestWriteZero(45.6);
    // Nothing is lost by running these ticks without collecting, as a write is reported only after
    // its reply.
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::WriteZero, true); }));
    ASSERT_TRUE(CollectUntilDone());
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_EQ(zeros[0].newOffset, 456);
    EXPECT_FALSE(zeros[0].oldOffset.has_value()) << "nothing read or written in this window yet";
    EXPECT_EQ(sim.ZeroOffset(), 456);

    // Written before in this window: that is what the unit holds.
    seq.RequestWriteZero(12.3);
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::WriteZero, true); }));
    ASSERT_TRUE(CollectUntilDone());
    ASSERT_EQ(zeros.size(), 2u);
    EXPECT_EQ(zeros[1].newOffset, 123);
    // The old offset is the 456 acknowledged just before, without a new read.
    EXPECT_EQ(zeros[1].oldOffset, std::optional<uint16_t>(456));

    // Read from the unit: the offset read is the old one.
    sim.SetZeroOffset(2000);
    seq.RequestReadZero();
    ASSERT_TRUE(RunUntil([&] { return zeroReads == 1; }));
    seq.RequestWriteZero(30.0);
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::WriteZero, true); }));
    ASSERT_TRUE(CollectUntilDone());
    ASSERT_EQ(zeros.size(), 3u);
    EXPECT_EQ(zeros[2].newOffset, 300);
    EXPECT_EQ(zeros[2].oldOffset, std::optional<uint16_t>(2000));
    EXPECT_TRUE(trims.empty());
}

TEST_F(DebugWriteTest, TrimsWrittenAreToldOnceAcknowledgedWithTheValuesSent) {
    sim.SetLoopTrim({790, 1610, 2400, 3190, 4010});
    seq.RequestReadTrim();
    ASSERT_TRUE(RunUntil([&] { return trimReads == 1; }));
    seq.OnTrimFocusOut(0, false, 4.01);
    ASSERT_TRUE(RunUntil([&] { return RequestDone(); }));

    // A garbled reply: the write is sent again, and told once, when it is acknowledged.
    seq.RequestWriteTrim();
    // Stops just before sending, so that the garbled reply is the one to the trim write.
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::WriteTrim, false); }));
    sim.InjectFault(SimFault::Garbled);
    ASSERT_TRUE(CollectUntilDone());
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().front(), "Offline");  // the garbled reply
    const std::array<uint16_t, TRIM_POINTS> sent{798, 1610, 2400, 3190, 4010};
    // Two attempts but one report: the garbled reply does not count as an acknowledgement.
    ASSERT_EQ(trims.size(), 1u);
    EXPECT_EQ(trims[0], sent);
    EXPECT_EQ(sim.LoopTrim(), sent);

    // A value changed while the write waits for its acknowledgement is not what was sent.
    seq.RequestWriteTrim();
    ASSERT_TRUE(RunUntil([&] { return At(DebugState::WriteTrim, true); }));
    // The write is already out when the shared copy changes, so the report must come from the
    // values put in the frame and not from the copy as it stands when the reply arrives.
    unitCopy.loopTrims[static_cast<size_t>(1)] = 1700;
    ASSERT_TRUE(CollectUntilDone());
    ASSERT_EQ(trims.size(), 2u);
    EXPECT_EQ(trims[1], sent);
    EXPECT_TRUE(zeros.empty());
    // Three more seconds of plain cycles: a report belongs to the step that completed the write
    // and must not be repeated by later ones.
    for (int i = 0; i < 300; ++i) TickAndCollect();
    EXPECT_EQ(trims.size(), 2u) << "the debug cycle tells nothing more";
}
