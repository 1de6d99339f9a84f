/*
 * Checks the text lines that link events are turned into, first in whole sessions of the sequencer
 * against a simulated unit, then in the formatter, the ring of kept lines, the view and the stream
 * on their own. A link hands its events to one observer, which stamps them from the clock function
 * it was given. LineTrace numbers its lines from 1, and a reader asks for those from a given
 * number on, which is how TraceView catches up after a pause and learns how many it missed. The
 * columns have fixed positions that the fixture's helpers cut at, so a change of layout has to be
 * made in both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "link/FakePort.h"
#include "SequencerFixture.h"
#include "link/LineTrace.h"
#include "session/LinkRequests.h"
#include "session/UnitCopy.h"

namespace {

// The main sequencer against the simulated unit with the line monitor's trace
// hooked in; the trace's clock is the unit's, so time stamps are exact.
class LineTraceTest : public SequencerTest {
protected:
    // Hooked in before any test connects, so the opening of the port is traced as well.
    LineTraceTest() { link.SetObserver(&trace); }

    std::vector<std::string> AllLines() const {
        std::vector<std::string> lines;
        trace.LinesSince(1, lines);
        return lines;
    }
    // Lines whose command and event columns are these (time stamp and text aside).
    std::vector<std::string> Find(const std::string& command, const std::string& event) const {
        // Matches come oldest first, so front() is the earliest. An empty result means the event
        // has not happened yet, which is what the waits in RunUntil test for.
        std::vector<std::string> found;
        for (const std::string& line : AllLines())
            if (Command(line) == command && Event(line) == event) found.push_back(line);
        return found;
    }
    // The time takes characters 0 to 9, the command 12 to 25, the event 28 to 38, and the text
    // starts at 40.
    static std::string Command(const std::string& line) { return Trimmed(line.substr(12, 14)); }
    static std::string Event(const std::string& line) { return Trimmed(line.substr(28, 11)); }
    // A line without text ends after its event, with no padding, so it can be shorter than 40 and
    // substr would throw.
    static std::string Text(const std::string& line) { return line.size() > 40 ? line.substr(40) : ""; }
    // Relies on exactly three decimals: 5.140 gives 5 * 1000 + 140, but a stamp of 5.14 would
    // count as 5014.
    static uint64_t Ms(const std::string& line) {
        const std::string stamp = Trimmed(line.substr(0, 10));
        const size_t dot = stamp.find('.');
        return std::stoull(stamp.substr(0, dot)) * 1000 + std::stoull(stamp.substr(dot + 1));
    }
    static std::string Trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        return s;
    }
    // Compares whole lines, stamp included, and finds the first equal one. A line that is not
    // there gives the number of lines, which is out of range for an index.
    size_t IndexOf(const std::string& line) const {
        const std::vector<std::string> lines = AllLines();
        return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }

    // The clock reads the simulated unit's time, so stamps advance with the simulation and not
    // with the speed of the machine.
    LineTrace trace{TRACE_DEFAULT_LINES, [this] { return static_cast<uint64_t>(sim.NowMs()); }};
};

}  // namespace

TEST_F(LineTraceTest, StatusPollShowsFrameAndJudgedReplyWithTimeStamps) {
    ASSERT_TRUE(seq.Connect(ComNumber(1)));
    ASSERT_TRUE(RunUntil([&] { return !Find("status", "good").empty(); }));

    const std::vector<std::string> lines = AllLines();
    // ASSERT, because the fixed indexes below would read past the end of a shorter list.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "     0.000  port            opened");
    EXPECT_EQ(lines[1], "     0.000  init            sent        J0280");
    // The first tick builds the frame and twelve send one character each: the
    // frame is out, and traced, with its last character 130 ms after the connect.
    EXPECT_EQ(lines[2], "     0.130  status          sent        S208600R07P?");
    const std::string reply = Find("status", "good").front();
    // A blank unit: status 52, both positions, and no output without a table.
    EXPECT_EQ(Text(reply).substr(0, 5), "A2052");
    // Three characters for A20, 14 of data, and six for the ending, where each line feed is shown
    // as a backslash and an n.
    EXPECT_EQ(Text(reply).size(), 3u + 14u + 6u);
    EXPECT_EQ(Text(reply).substr(17), "\\n19\\n");
    EXPECT_GT(Ms(reply), Ms(lines[2]));
    // The identification follows while the link is unsynchronised.
    ASSERT_TRUE(RunUntil([&] { return !Find("ident", "good").empty(); }));
    EXPECT_EQ(Text(Find("ident", "sent").front()), "S2083F0R04P?");
}

TEST_F(LineTraceTest, GarbledPageReplyAndTheReadStartingAgain) {
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    // The reply to page 4's frame comes back with an extra line feed.
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::ReadPages, false) && seq.Page() == 4 - FIRST_PAGE; }));
    sim.InjectFault(SimFault::Garbled);
    ASSERT_TRUE(RunUntil([&] { return schedule.request == LinkRequest::None && Idle(); }));

    const std::vector<std::string> garbled = Find("read page 04", "garbled");
    ASSERT_EQ(garbled.size(), 1u);
    const std::string shown = Text(garbled[0]);
    size_t feeds = 0;
    // Counts the escaped line feeds; moving on by one is enough to get past the match just found.
    // A good reply shows two, so the extra one makes three.
    for (size_t i = shown.find("\\n"); i != std::string::npos; i = shown.find("\\n", i + 1)) ++feeds;
    EXPECT_EQ(feeds, 3u) << shown;
    const size_t at = IndexOf(garbled[0]);
    const std::vector<std::string> lines = AllLines();
    // Offline, with the read still requested: it starts again from page 2 at once.
    ASSERT_LT(at + 2, lines.size());
    EXPECT_EQ(Command(lines[at - 1]) + "/" + Event(lines[at - 1]), "read page 04/sent");
    EXPECT_EQ(Command(lines[at + 1]) + "/" + Event(lines[at + 1]), "read page 02/sent");
    EXPECT_EQ(Text(lines[at + 1]), "S20CF20R10P?");
    EXPECT_EQ(Command(lines[at + 2]) + "/" + Event(lines[at + 2]), "read page 02/good");
    // Once in the read that broke off and once in the new one. Page 15 is answered once, as the
    // first read got no further than page 4.
    EXPECT_EQ(Find("read page 02", "sent").size(), 2u);
    EXPECT_EQ(Find("read page 15", "good").size(), 1u);
}

TEST_F(LineTraceTest, TimeOutComesFiveSecondsAfterTheFrame) {
    ASSERT_TRUE(ConnectAndGoOnline());
    // No reply at all, so the status poll has to run into its time limit.
    sim.InjectFault(SimFault::NoReply);
    ASSERT_TRUE(RunUntil([&] { return !Find("status", "time-out").empty(); }, 1000));
    const std::string timeout = Find("status", "time-out").front();
    const size_t at = IndexOf(timeout);
    // at() throws on a bad index, where operator[] would read outside the list.
    const std::string sent = AllLines().at(at - 1);
    EXPECT_EQ(Command(sent) + "/" + Event(sent), "status/sent");
    // The step that finds the frame's end, then 500 receive steps of 10 ms each.
    EXPECT_EQ(Ms(timeout) - Ms(sent), 5010u);
    // Nothing was received, so the line ends after the event.
    EXPECT_EQ(Text(timeout), "");
    // Polling goes on: the next frame is traced too.
    ASSERT_TRUE(RunUntil([&] { return AllLines().size() > at + 2; }));
    EXPECT_EQ(Command(AllLines()[at + 1]) + "/" + Event(AllLines()[at + 1]), "status/sent");
}

TEST_F(LineTraceTest, EachKindOfFaultIsNamed) {
    struct Case {
        SimFault fault;
        const char* event;
    };
    // HangUp stands last because it takes the line down, while the other three are met on one open
    // connection.
    const Case cases[] = {
        {SimFault::BadStatus, "bad status"},
        {SimFault::Garbled, "garbled"},
        {SimFault::Short, "cut short"},
        {SimFault::HangUp, "line lost"},
    };
    ASSERT_TRUE(ConnectAndGoOnline());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Wait for a fresh status poll, so the fault lands on its reply.
        ASSERT_TRUE(RunUntil([&] { return At(SequencerState::Poll, false) && link.Tx()[0] != '\0'; }));
        sim.InjectFault(c.fault);
        ASSERT_TRUE(RunUntil([&] { return !Find("status", c.event).empty(); }, 200));
        // The trace is not cleared between rounds, so exactly one line also shows that no other
        // round produced this event.
        EXPECT_EQ(Find("status", c.event).size(), 1u);
        if (c.fault == SimFault::HangUp) {
            EXPECT_FALSE(Find("port", "opened").empty());
        }
    }
    // After the lost line the window reconnects: the port opens again.
    EXPECT_EQ(Find("port", "opened").size(), 2u);
}

TEST_F(LineTraceTest, TheFrameAUnitHangsUpOnIsTracedAsSentBeforeTheLostLine) {
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    // The unit takes page 7's frame whole and hangs up instead of answering it.
    ASSERT_TRUE(RunUntil([&] { return At(SequencerState::ReadPages, false) && seq.Page() == 7 - FIRST_PAGE; }));
    sim.InjectFault(SimFault::HangUp);
    ASSERT_TRUE(RunUntil([&] { return !Find("read page 07", "line lost").empty(); }, 200));
    // The unit logged the frame, so it arrived complete and the trace has to show it as sent
    // although no answer followed.
    EXPECT_EQ(sim.FrameLog().back(), "S20CF70R10P?");

    const std::string lost = Find("read page 07", "line lost").front();
    const std::vector<std::string> sent = Find("read page 07", "sent");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Text(sent[0]), "S20CF70R10P?");
    // Nothing may come between the two lines: the frame is traced first, then the loss.
    EXPECT_EQ(IndexOf(sent[0]) + 1, IndexOf(lost));
    EXPECT_EQ(Command(AllLines().at(IndexOf(sent[0]) - 1)) + "/" + Event(AllLines().at(IndexOf(sent[0]) - 1)),
              "read page 06/good");
    // Stamped when the last character went to the port: twelve ticks after the frame was built.
    const std::string good = AllLines().at(IndexOf(sent[0]) - 1);
    // One tick to build the frame and twelve for its twelve characters, at 10 ms each, make 130.
    EXPECT_EQ(Ms(sent[0]) - Ms(good), 130u);
}

TEST_F(LineTraceTest, ReplyWaitedOnAfterAWriteIsOneLine) {
    ASSERT_TRUE(ConnectAndGoOnline());
    CalParams record{};
    SetFactoryDefaults(record);
    ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return schedule.request == LinkRequest::None && Idle(); }));
    // One sent and one good line for each page: a reply that takes several receive steps must not
    // be traced again at each of them.
    for (int page = FIRST_PAGE; page <= LAST_PAGE; ++page) {
        const std::string command = TraceCommandName(CommandNumber(FrameType::WritePage), page);
        EXPECT_EQ(Find(command, "sent").size(), 1u) << command;
        EXPECT_EQ(Find(command, "good").size(), 1u) << command;
    }
}

TEST_F(LineTraceTest, TracingDoesNotChangeWhatGoesOverTheLine) {
    // The same session twice, once traced: frames and the ticks they arrive on match.
    auto session = [](bool traced) {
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
        UnitSequencer sq(shared, unitCopy, s, sWorking, sZero);
        h.seq = &sq;
        h.state = &s;
        LineTrace t;
        // The trace exists in both runs and is hooked in for one.
        if (traced) l.SetObserver(&t);
        std::vector<std::pair<int, std::string>> arrivals;
        sq.Connect(ComNumber(1));
        for (int tick = 0; tick < 1500; ++tick) {
            // The steps are fixed to tick numbers so both runs get them at the same moment: a page
            // read at tick 100 and a garbled reply at 400, which puts the error path under
            // comparison too.
            if (tick == 100) sched.request = LinkRequest::ReadPages;
            if (tick == 400) unit.InjectFault(SimFault::Garbled);
            unit.Advance(10);
            // The log's length before the step tells which frames arrived during it; those are
            // stored with the tick, so the comparison covers timing as well as content.
            const size_t before = unit.FrameLog().size();
            h.Step();
            for (size_t i = before; i < unit.FrameLog().size(); ++i) arrivals.emplace_back(tick, unit.FrameLog()[i]);
        }
        return arrivals;
    };
    const auto plain = session(false);
    const auto traced = session(true);
    // Two empty runs would be equal too, so this makes sure there was traffic to compare.
    EXPECT_GT(plain.size(), 20u);
    EXPECT_EQ(plain, traced);
}

TEST(LineTraceFormat, EscapesWhatIsNotPrintable) {
    struct Case {
        std::string in;
        std::string out;
    };
    // A backslash is doubled so that text holding a backslash and an n can't be taken for a line
    // feed. The byte 0xFF must come out as two hex digits even where char is signed.
    const Case cases[] = {
        {"A20\n19\n", "A20\\n19\\n"},
        {"a\rb", "a\\rb"},
        {"back\\slash", "back\\\\slash"},
        {std::string("\x01\x7F\xFF", 3), "\\x01\\x7F\\xFF"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeLineText(c.in), c.out);
}

TEST(LineTraceFormat, CommandNamesAndColumns) {
    // Pages are padded to two digits, while commands without a page ignore the number.
    EXPECT_EQ(TraceCommandName(CommandNumber(FrameType::ReadPage), 5), "read page 05");
    EXPECT_EQ(TraceCommandName(CommandNumber(FrameType::WritePage), 15), "write page 15");
    EXPECT_EQ(TraceCommandName(CommandNumber(FrameType::WriteOverride), 0), "write override");
    // An unknown command number gives a dash instead of failing.
    EXPECT_EQ(TraceCommandName(99, 0), "-");
    EXPECT_EQ(FormatTraceLine(123456,
                              LinkTraceEvent{LinkEvent::CutShort, CommandNumber(FrameType::ReadZero), 0, "A20\n19\n"}),
              "   123.456  read zero       cut short   A20\\n19\\n");
    // Without a command the column reads port. 7 ms is padded to .007, and this event fills its 11
    // characters, leaving one blank before the text.
    EXPECT_EQ(FormatTraceLine(7, LinkTraceEvent{LinkEvent::OpenFailed, TRACE_CMD_NONE, 0, "busy"}),
              "     0.007  port            open failed busy");
}

TEST(LineTraceRing, KeepsTheNewestLinesAndCountsWhatWasMissed) {
    uint64_t now = 0;
    LineTrace trace(3, [&] { return now; });
    for (int i = 0; i < 5; ++i) {
        // The clock moves before each event, so event i is stamped (i + 1) * 10 ms; the one with
        // text 2 gets 0.030.
        now += 10;
        trace.OnLinkEvent(LinkTraceEvent{LinkEvent::Sent, CommandNumber(FrameType::Status), 0, std::to_string(i)});
    }
    EXPECT_EQ(trace.Size(), 3u);
    std::vector<std::string> lines;
    uint64_t dropped = 0;
    // Five events take the numbers 1 to 5 and the ring keeps 3 to 5. Asking from 1 therefore
    // misses two, and the result, 6, is the number to ask from next time.
    EXPECT_EQ(trace.LinesSince(1, lines, &dropped), 6u);
    EXPECT_EQ(dropped, 2u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "     0.030  status          sent        2");
    lines.clear();
    EXPECT_EQ(trace.LinesSince(5, lines, &dropped), 6u);
    EXPECT_EQ(dropped, 0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front(), "     0.050  status          sent        4");
    trace.Clear();
    EXPECT_EQ(trace.Size(), 0u);
    lines.clear();
    // Clearing empties the ring but numbering goes on: the next line is still 6, so a reader's
    // position stays valid.
    EXPECT_EQ(trace.LinesSince(1, lines, &dropped), 6u);
    EXPECT_TRUE(lines.empty());
}

TEST(LineTraceView, PauseFreezesTheViewAndClearEmptiesBoth) {
    // The ring is smaller than the view, so a long enough pause loses lines that the view would
    // have had room for.
    LineTrace trace(4, [] { return uint64_t{0}; });
    TraceView view(10);
    auto event = [&](const char* text) {
        trace.OnLinkEvent(LinkTraceEvent{LinkEvent::Good, CommandNumber(FrameType::Ident), 0, text});
    };
    event("one");
    EXPECT_TRUE(view.Refresh(trace));
    EXPECT_EQ(view.NewLines().size(), 1u);
    // Refresh returns whether the view changed; with nothing new since the last call it returns
    // false.
    EXPECT_FALSE(view.Refresh(trace));

    view.SetPaused(true);
    event("two");
    // The trace goes on recording during the pause; only the view stands still, and it takes up
    // the waiting line once resumed.
    EXPECT_FALSE(view.Refresh(trace));
    EXPECT_EQ(view.Lines().size(), 1u);
    view.SetPaused(false);
    EXPECT_TRUE(view.Refresh(trace));
    EXPECT_EQ(view.Lines().size(), 2u);
    EXPECT_NE(view.Text().find("two\n"), std::string::npos);

    // Paused past the ring's size: the lines that were lost are counted.
    view.SetPaused(true);
    for (int i = 0; i < 6; ++i) event("more");
    view.SetPaused(false);
    EXPECT_TRUE(view.Refresh(trace));
    ASSERT_EQ(view.NewLines().size(), 5u);
    EXPECT_EQ(view.NewLines().front(), DroppedLinesNote(2));

    // Clears the trace along with the view and moves the view's position on, so the next Refresh
    // doesn't report the cleared lines as dropped.
    view.Clear(trace);
    EXPECT_TRUE(view.Lines().empty());
    EXPECT_EQ(view.Text(), "");
    EXPECT_EQ(trace.Size(), 0u);
    event("after");
    EXPECT_TRUE(view.Refresh(trace));
    EXPECT_EQ(view.Lines().size(), 1u) << "no note for lines cleared on purpose";
}

TEST(LineTraceView, HoldsAtMostItsCapacity) {
    // Room for 100 lines, so the ring drops none and the limit seen below is the view's own.
    LineTrace trace(100, [] { return uint64_t{0}; });
    TraceView view(5);
    for (int i = 0; i < 12; ++i)
        trace.OnLinkEvent(LinkTraceEvent{LinkEvent::Sent, CommandNumber(FrameType::Status), 0, "x"});
    view.Refresh(trace);
    EXPECT_EQ(view.Lines().size(), 5u);
}

TEST(LineTraceStream, WritesEachLineAsItHappens) {
    std::ostringstream out;
    // Starts at 1000 to show that stamps count from the start of the trace: the port opens at
    // 0.000, and 250 ms later reads 0.250.
    uint64_t now = 1000;
    StreamTrace stream(out, [&] { return now; });
    FakeOpener opener;
    DevLink link(opener);
    link.SetObserver(&stream);
    ASSERT_TRUE(link.Open(ComNumber(1)));
    now += 250;
    link.Send(EncodeReadZero(link.BusAddress()));
    // The frame goes out over repeated steps, and its sent line is expected once the last step
    // reports Done.
    while (link.SendStep() != SendResult::Done) {
    }
    EXPECT_EQ(out.str(),
              "     0.000  port            opened\n"
              "     0.000  init            sent        J0280\n"
              "     0.250  read zero       sent        S20C10ER02P?\n");
    // A reply cut short: the status is good but the offset is missing.
    opener.line.Send("A20\n19\n");
    // The link accepts the reply as Good, while the trace looks at its content too and names it
    // cut short.
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Good);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Good);  // still one reply
    link.Close();
    // The 13 skips the frame's twelve characters and the line feed after them, leaving what was
    // written since.
    EXPECT_EQ(out.str().substr(out.str().find("S20C10ER02P?\n") + 13),
              "     0.250  read zero       cut short   A20\\n19\\n\n"
              "     0.250  port            closed\n");
}

TEST(LineTraceStream, AFailedOpenAndALostLineAreTold) {
    std::ostringstream out;
    StreamTrace stream(out, [] { return uint64_t{0}; });
    FakeOpener opener;
    DevLink link(opener);
    link.SetObserver(&stream);
    opener.available = false;
    EXPECT_FALSE(link.Open(ComNumber(3)));
    // The reason the port gave goes into the text column.
    EXPECT_NE(out.str().find("port            open failed COM3 is busy"), std::string::npos) << out.str();
    opener.available = true;
    ASSERT_TRUE(link.Open(ComNumber(3)));
    opener.line.usable = false;
    // The first step finds the line gone and reports it; the second meets a link already closed
    // and must add nothing.
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Closed);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Closed);
    const std::string text = out.str();
    EXPECT_NE(text.find("line lost"), std::string::npos) << text;
    // The first and last match coincide when the text occurs once. The check before it is needed,
    // as both would also be npos if it were absent.
    EXPECT_EQ(text.find("line lost"), text.rfind("line lost")) << "a closed link is not lost again";
}
