// The table and debug windows take the link from the main polling, and give it
// back, at frame boundaries only: opened or closed at every tick of an
// exchange, the unit gets whole frames, no sequence decodes a reply it did not
// ask for, and the main polling goes on at once.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SequencerFixture.h"
#include "link/WireTap.h"
#include "session/DebugSequencer.h"
#include "session/UnitCopy.h"
#include "link/DevLink.h"
#include "session/UnitSequencer.h"
#include "session/TablePoller.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"

namespace {

constexpr uint64_t TICK_100NS = 100000;  // 10 ms
// A status poll from the idle tick to its judged reply: build, 12 characters,
// end of frame, reply (the simulated unit answers at once).
constexpr int STATUS_EXCHANGE_TICKS = 15;
// The end of a frame and its reply, after its last character.
constexpr int FRAME_END_AND_REPLY_TICKS = 2;
constexpr int TD_COLUMN = 5;  // "dddd>": the time column differs from run to run

// One fresh line per case: the simulated unit behind a tap, the main polling
// and both windows' sequences on one link, time moving 10 ms a tick.
struct Bench {
    SimUnit sim;
    SimPortOpener simPorts{sim};
    WireTapOpener ports{simPorts};
    SharedLink shared{ports};
    DevLink& link = shared.Link();
    FrameExchange& exchange = shared.Exchange();
    LinkSchedule& schedule = shared.Schedule();
    LinkHandover& handover = shared.Handover();
    UnitCopy unitCopy;
    ShownTexts state;
    CalParams working{};
    ZeroRun zero;
    RecordingHost host;
    UnitSequencer main{shared, unitCopy, state, working, zero};
    uint64_t now = 0;
    DebugSequencer debug{shared, unitCopy, [this] { return now; }};
    TablePoller table{shared, unitCopy};

    Bench() {
        host.seq = &main;
        host.state = &state;
        sim.SetRawAngle(900);
    }
    void Pass() {
        sim.Advance(10);
        now += TICK_100NS;
    }
    void MainTick() { Pass(), host.Step(); }
    void DebugTick() { Pass(), debug.Step(); }
    void TableTick() { Pass(), table.Step(); }
    // Ticks with `tick` until `done`; the ticks it took, or -1.
    int Until(void (Bench::*tick)(), const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i <= limit; ++i) {
            if (done()) return i;
            (this->*tick)();
        }
        return -1;
    }
    // Nothing of a frame on the wire yet, no reply awaited and no handover under way.
    bool AtBoundary() const {
        return !exchange.AwaitingReply() && (link.Tx()[0] == '\0' || link.TxIndex() == 0) && !handover.Active();
    }
    // The main polling at its status poll, or the debug cycle at its first block, at a boundary.
    bool AtMainBoundary() const { return main.State() == SequencerState::Poll && AtBoundary(); }
    bool AtDebugBoundary() const { return debug.State() == DebugState::Debug1 && AtBoundary(); }
    // Connected, online and identified; idle at the start of a status poll.
    // The unit stays unsynchronised, so every poll is followed by an identification.
    bool MainPolling() {
        if (!main.Connect(ComNumber(1))) return false;
        return Until(&Bench::MainTick,
                     [&] { return state.status == "Online" && !state.fwVersion.empty() && AtMainBoundary(); }) >= 0;
    }
    // Characters of a started frame not yet on the wire.
    int CharactersLeft() const {
        if (exchange.AwaitingReply() || link.Tx()[0] == '\0' || link.TxIndex() == 0) return 0;
        return static_cast<int>(std::strlen(link.Tx())) - link.TxIndex();
    }
    bool FrameStarted() const { return exchange.AwaitingReply() || (link.Tx()[0] != '\0' && link.TxIndex() > 0); }
    bool WholeFrames() const { return OnlyWholeFrames(ports.Written(), sim.FrameLog()); }
    std::vector<std::string> FramesSince(size_t first) const {
        return std::vector<std::string>(sim.FrameLog().begin() + static_cast<long>(first), sim.FrameLog().end());
    }
    // The newest log line below the header.
    std::string NewestLogLine() const {
        const std::string& text = debug.LogText();
        if (text.size() <= LOG_HEADER_LENGTH) return std::string();
        return text.substr(LOG_HEADER_LENGTH, text.find("\r\n", LOG_HEADER_LENGTH) - LOG_HEADER_LENGTH);
    }
    bool HasLogLine() const { return debug.LogText().size() > LOG_HEADER_LENGTH; }
};

// Ticks of one main poll cycle (status, then identification) from idle to idle.
int MainCycleTicks() {
    Bench probe;
    EXPECT_TRUE(probe.MainPolling());
    bool identified = false;
    const int ticks = probe.Until(&Bench::MainTick, [&] {
        identified = identified || (probe.main.State() == SequencerState::Ident && probe.exchange.AwaitingReply());
        return identified && probe.AtMainBoundary();
    });
    EXPECT_GT(ticks, 2 * STATUS_EXCHANGE_TICKS - 2);
    return ticks;
}

TEST(WindowHandover, DebugWindowOpenedAtAnyTickLogsOnlyDebugBlockReplies) {
    // What the first line shows when the window opens between two polls.
    Bench reference;
    ASSERT_TRUE(reference.MainPolling());
    reference.debug.Start();
    ASSERT_GE(reference.Until(&Bench::DebugTick, [&] { return reference.HasLogLine(); }), 0);
    const std::string expected = reference.NewestLogLine().substr(TD_COLUMN);
    ASSERT_NE(expected.find("00001 52"), std::string::npos) << expected;

    const int cycle = MainCycleTicks();
    for (int k = 0; k <= cycle; ++k) {
        auto bench = std::make_unique<Bench>();
        Bench& b = *bench;
        ASSERT_TRUE(b.MainPolling());
        for (int i = 0; i < k; ++i) b.MainTick();
        SCOPED_TRACE(testing::Message() << "opened " << k << " ticks into the poll, state "
                                        << static_cast<int>(b.main.State()) << ", " << b.link.TxIndex()
                                        << " characters out");
        const bool mainFrameOnItsWay = b.CharactersLeft() > 0;
        const size_t framesBefore = b.sim.FrameLog().size();

        b.debug.Start();
        ASSERT_GE(b.Until(&Bench::DebugTick, [&] { return b.HasLogLine(); }), 0);
        EXPECT_EQ(b.NewestLogLine().substr(TD_COLUMN), expected);
        EXPECT_TRUE(b.WholeFrames()) << b.ports.Written();
        // The main polling's frame ends first; the first debug frame is block 1's own request.
        const std::vector<std::string> after = b.FramesSince(framesBefore);
        ASSERT_EQ(after.size(), mainFrameOnItsWay ? 3u : 2u);
        if (mainFrameOnItsWay) {
            EXPECT_TRUE(after[0] == "S208600R07P?" || after[0] == "S2083F0R04P?") << after[0];
        }
        EXPECT_EQ(after[after.size() - 2], "S208F00R10P?");
        EXPECT_EQ(after.back(), "S208F10R10P?");
    }
}

TEST(WindowHandover, TableWindowOpenedAtAnyTickShowsOnlyItsOwnStatusReplies) {
    Bench reference;
    ASSERT_TRUE(reference.MainPolling());
    reference.table.Start();
    ASSERT_GE(reference.Until(&Bench::TableTick, [&] { return !reference.table.Status().empty(); }), 0);
    ASSERT_EQ(reference.table.Status(), "Online");
    const std::string position = reference.table.PointerPos();

    const int cycle = MainCycleTicks();
    for (int k = 0; k <= cycle; ++k) {
        auto bench = std::make_unique<Bench>();
        Bench& b = *bench;
        ASSERT_TRUE(b.MainPolling());
        for (int i = 0; i < k; ++i) b.MainTick();
        SCOPED_TRACE(testing::Message() << "opened " << k << " ticks into the poll, state "
                                        << static_cast<int>(b.main.State()));
        const bool mainFrameOnItsWay = b.CharactersLeft() > 0;
        const size_t framesBefore = b.sim.FrameLog().size();

        b.table.Start();
        ASSERT_GE(b.Until(&Bench::TableTick, [&] { return !b.table.Status().empty(); }), 0);
        // An identification reply taken for a status would show "Error".
        EXPECT_EQ(b.table.Status(), "Online");
        EXPECT_EQ(b.table.PointerPos(), position);
        EXPECT_TRUE(b.WholeFrames()) << b.ports.Written();
        const std::vector<std::string> after = b.FramesSince(framesBefore);
        ASSERT_EQ(after.size(), mainFrameOnItsWay ? 2u : 1u);
        EXPECT_EQ(after.back(), "S208600R07P?");
    }
}

// What the debug window is doing when it closes.
struct DebugExchange {
    const char* what;
    LinkRequest request;  // None: the plain debug cycle
};

TEST(WindowHandover, DebugWindowClosedAtAnyTickHandsBackWholeFrames) {
    const DebugExchange exchanges[] = {
        {"debug blocks", LinkRequest::None},
        {"trim read", LinkRequest::ReadTrim},
        {"zero-offset write", LinkRequest::WriteZero},
    };
    const uint16_t newOffset = 456;
    for (const DebugExchange& exchange : exchanges) {
        // Opened, one cycle logged, then at the start of a cycle the exchange begins.
        auto prepare = [&](Bench& b) {
            ASSERT_TRUE(b.MainPolling());
            b.sim.SetLoopTrim({790, 1610, 2400, 3190, 4010});
            b.debug.Start();
            ASSERT_GE(b.Until(&Bench::DebugTick, [&] { return b.HasLogLine() && b.AtDebugBoundary(); }), 0);
            if (exchange.request == LinkRequest::ReadTrim) b.debug.RequestReadTrim();
            if (exchange.request == LinkRequest::WriteZero) b.debug.RequestWriteZero(newOffset * 0.1);
        };
        Bench probe;
        prepare(probe);
        const size_t lines = probe.debug.LogText().size();
        const int length = probe.Until(&Bench::DebugTick, [&] {
            return probe.schedule.request == LinkRequest::None && probe.AtDebugBoundary() &&
                   (exchange.request != LinkRequest::None || probe.debug.LogText().size() > lines);
        });
        ASSERT_GT(length, 0) << exchange.what;

        for (int k = 0; k <= length; ++k) {
            auto bench = std::make_unique<Bench>();
            Bench& b = *bench;
            prepare(b);
            for (int i = 0; i < k; ++i) b.DebugTick();
            SCOPED_TRACE(testing::Message()
                         << exchange.what << ", closed " << k << " ticks in, state "
                         << static_cast<int>(b.debug.State()) << ", " << b.link.TxIndex() << " characters out");
            const int charactersLeft = b.CharactersLeft();
            const bool zeroWriteOut = exchange.request == LinkRequest::WriteZero && b.FrameStarted() &&
                                      b.debug.State() == DebugState::WriteZero;
            const bool zeroWriteDone = b.sim.ZeroOffset() == newOffset && !zeroWriteOut;
            const uint16_t counter = b.unitCopy.live.val_n;
            uint16_t trims[TRIM_POINTS];
            for (int i = 0; i < TRIM_POINTS; ++i) trims[i] = b.unitCopy.loopTrims[static_cast<size_t>(i)];
            const std::string log = b.debug.LogText();

            b.debug.Release();
            EXPECT_EQ(b.schedule.request, LinkRequest::None);  // its own request is dropped
            // A stray tick of the closed window does nothing.
            const DebugStepResult stray = b.debug.Step();
            EXPECT_FALSE(stray.logChanged);
            b.state.status.clear();
            b.host.statuses.clear();
            const int toFree = b.Until(&Bench::MainTick, [&] { return !b.handover.Active(); });
            const size_t framesAtFree = b.sim.FrameLog().size();
            const int toOnline = b.Until(&Bench::MainTick, [&] { return b.state.status == "Online"; });
            ASSERT_GE(toFree, 0);
            ASSERT_GE(toOnline, 0);

            EXPECT_TRUE(b.WholeFrames()) << b.ports.Written();
            // The main polling starts as soon as the frame in flight is over.
            EXPECT_LE(toFree, charactersLeft + FRAME_END_AND_REPLY_TICKS + DEBUG_WRITE_WAIT);
            EXPECT_LE(toOnline, STATUS_EXCHANGE_TICKS);
            EXPECT_EQ(b.host.statuses, std::vector<std::string>{"Online"});
            const std::vector<std::string> mainFrames = b.FramesSince(framesAtFree);
            ASSERT_FALSE(mainFrames.empty());
            EXPECT_EQ(mainFrames[0], "S208600R07P?");
            // The reply of the frame in flight was thrown away, not decoded.
            EXPECT_EQ(b.unitCopy.live.val_n, counter);
            for (int i = 0; i < TRIM_POINTS; ++i)
                EXPECT_EQ(b.unitCopy.loopTrims[static_cast<size_t>(i)], trims[i]) << i;
            EXPECT_EQ(b.debug.LogText(), log);
            // A zero offset that reached the unit whole is stored; one not started never goes out.
            if (exchange.request == LinkRequest::WriteZero) {
                EXPECT_EQ(b.sim.ZeroOffset(), zeroWriteOut || zeroWriteDone ? newOffset : 0);
            }
            for (int i = 0; i < 100; ++i) b.MainTick();
            for (const std::string& frame : b.FramesSince(framesAtFree))
                EXPECT_EQ(
                    frame.rfind("S208F", 0) == 0 || frame.rfind("S20C900", 0) == 0 || frame.rfind("S20410E", 0) == 0,
                    false)
                    << frame;
            EXPECT_EQ(b.schedule.request, LinkRequest::None);
        }
    }
}

TEST(WindowHandover, TableWindowClosedAtAnyTickHandsBackWholeFrames) {
    auto prepare = [](Bench& b) {
        ASSERT_TRUE(b.MainPolling());
        b.table.Start();
        ASSERT_GE(b.Until(&Bench::TableTick, [&] { return !b.table.Status().empty() && b.AtBoundary(); }), 0);
    };
    Bench probe;
    prepare(probe);
    probe.sim.SetToolPosition(1234);
    const int length = probe.Until(&Bench::TableTick, [&] { return probe.table.PointerPos() == "123.4"; });
    ASSERT_GT(length, 0);

    for (int k = 0; k <= length; ++k) {
        auto bench = std::make_unique<Bench>();
        Bench& b = *bench;
        prepare(b);
        for (int i = 0; i < k; ++i) b.TableTick();
        SCOPED_TRACE(testing::Message() << "closed " << k << " ticks in, "
                                        << (b.exchange.AwaitingReply() ? "awaiting the reply" : "sending"));
        const int charactersLeft = b.CharactersLeft();

        b.table.Release();
        b.state.status.clear();
        b.host.statuses.clear();
        const int toFree = b.Until(&Bench::MainTick, [&] { return !b.handover.Active(); });
        const int toOnline = b.Until(&Bench::MainTick, [&] { return b.state.status == "Online"; });
        ASSERT_GE(toFree, 0);
        ASSERT_GE(toOnline, 0);
        EXPECT_TRUE(b.WholeFrames()) << b.ports.Written();
        EXPECT_LE(toFree, charactersLeft + FRAME_END_AND_REPLY_TICKS);
        EXPECT_LE(toOnline, STATUS_EXCHANGE_TICKS);
        EXPECT_EQ(b.host.statuses, std::vector<std::string>{"Online"});
    }
}

TEST(WindowHandover, WindowOpenedAndClosedBeforeItTookTheLink) {
    Bench b;
    ASSERT_TRUE(b.MainPolling());
    ASSERT_GE(b.Until(&Bench::MainTick,
                      [&] {
                          return b.main.State() == SequencerState::Ident && !b.exchange.AwaitingReply() &&
                                 b.link.TxIndex() == 4;
                      }),
              0);
    b.debug.Start();
    b.DebugTick();
    b.debug.Release();
    EXPECT_TRUE(b.handover.Active());
    const size_t framesBefore = b.sim.FrameLog().size();
    b.state.status.clear();
    ASSERT_GE(b.Until(&Bench::MainTick, [&] { return b.state.status == "Online"; }), 0);
    EXPECT_TRUE(b.WholeFrames()) << b.ports.Written();
    const std::vector<std::string> after = b.FramesSince(framesBefore);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], "S2083F0R04P?");
    EXPECT_EQ(after[1], "S208600R07P?");
    EXPECT_EQ(b.debug.LogText(), LogHeader());
}

// A port opened anew has nothing in flight: the main sequence's Connect drops
// a handover under way, so its ticks poll at once instead of finishing a frame
// the new port never carried.
TEST(WindowHandover, AReconnectCancelsTheHandover) {
    Bench b;
    ASSERT_TRUE(b.MainPolling());
    ASSERT_GE(b.Until(&Bench::MainTick,
                      [&] {
                          return b.main.State() == SequencerState::Ident && !b.exchange.AwaitingReply() &&
                                 b.link.TxIndex() == 4;
                      }),
              0);
    b.debug.Start();
    ASSERT_TRUE(b.handover.Active());
    ASSERT_TRUE(b.main.Connect(ComNumber(1)));
    EXPECT_FALSE(b.handover.Active());
    EXPECT_EQ(b.handover.Step(), HandoverStep::Free);
    EXPECT_EQ(b.main.State(), SequencerState::Poll);
    EXPECT_FALSE(b.exchange.AwaitingReply());
}

TEST(WindowHandover, PortLostWhileTheWindowWaitsForTheMainFrame) {
    struct Case {
        const char* what;
        bool whileSending;
        const char* message;
    };
    const Case cases[] = {{"sending", true, "COM port error"}, {"receiving", false, "COM Port Error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        ASSERT_TRUE(b.MainPolling());
        b.sim.InjectFault(SimFault::Delay, 1, 300);
        ASSERT_GE(b.Until(&Bench::MainTick,
                          [&] { return c.whileSending ? b.link.TxIndex() == 3 : b.exchange.AwaitingReply(); }),
                  0);
        b.debug.Start();
        b.sim.HangUp();
        b.Pass();
        const DebugStepResult r = b.debug.Step();
        ASSERT_NE(r.portError, nullptr);
        EXPECT_STREQ(r.portError, c.message);
        EXPECT_FALSE(b.link.IsOpen());
        EXPECT_FALSE(b.handover.Active());
    }
}

}  // namespace
