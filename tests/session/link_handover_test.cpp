/*
 * Tests how a link passes from one user to the next while a frame may be half sent or its reply
 * still due. The fixture puts the link into a chosen state over a scripted line, calls Begin, then
 * steps the handover and compares the outcomes, the characters written and what is left in the
 * schedule. A started frame goes through sending, collecting and, for a stored write, holding
 * before the link is free. Link, exchange, schedule and handover all come from one SharedLink, so
 * a state set through one is seen by the others.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/FakePort.h"
#include "session/SharedLink.h"

namespace {

constexpr char STATUS_FRAME[] = "S208600R07P?";
constexpr char GOOD_STATUS_REPLY[] = "A2052012C012C0200\n19\n";
constexpr char GOOD_WRITE_REPLY[] = "A20\n19\n";

// The handover alone, over a scripted line: what reaches the unit, what
// becomes of the reply, and what is asked of the link afterwards.
class HandoverTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(link.Open(ComNumber(1)));
        line().written.clear();
    }
    FakeLine& line() { return opener.line; }
    // `frame` built and `sent` characters of it already out.
    void InFlight(const char* frame, int sent) { link.SetTx(frame, sent); }
    // `frame` is out whole and its reply awaited.
    void AwaitingReplyTo(const Frame& frame) {
        exchange.Send(frame);
        // Steps carry the frame out until its reply is due; the bound of 1000 keeps a frame that
        // never gets there from hanging the test.
        for (int i = 0; i < 1000 && !exchange.AwaitingReply(); ++i) exchange.Step();
        // With the record emptied here, anything found in it later was written after the frame, by
        // the handover under test.
        line().written.clear();
    }
    // Steps until the handover is over; the steps' outcomes in order.
    std::vector<HandoverStep> RunOut(int limit = 1000) {
        // A handover that is already over gives an empty list, so check for that before using
        // back().
        std::vector<HandoverStep> steps;
        while (handover.Active() && limit-- > 0) steps.push_back(handover.Step());
        return steps;
    }

    // Members are initialised in this order: the opener must exist before the SharedLink that is
    // built on it, and that before the references to its parts.
    FakeOpener opener;
    SharedLink shared{opener};
    DevLink& link = shared.Link();
    FrameExchange& exchange = shared.Exchange();
    LinkSchedule& schedule = shared.Schedule();
    LinkHandover& handover = shared.Handover();
};

// Uses its own opener instead of the fixture, whose SetUp has already opened the port.
TEST(SharedLink, StartsWithNothingAskedNothingInFlight) {
    FakeOpener opener;
    SharedLink shared{opener};
    EXPECT_EQ(shared.Schedule().request, LinkRequest::None);
    EXPECT_EQ(shared.Schedule().run, RunKind::None);
    EXPECT_FALSE(shared.Schedule().unsynced);
    EXPECT_FALSE(shared.Exchange().AwaitingReply());
    EXPECT_FALSE(shared.Handover().Active());
    EXPECT_EQ(shared.Handover().Turns(), 0);
}

TEST_F(HandoverTest, AtAFrameBoundaryTheNewOwnerStartsAtOnce) {
    struct Case {
        const char* what;
        const char* frame;
    };
    const Case cases[] = {
        {"idle, nothing built", ""},
        {"frame built, not one character out", STATUS_FRAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InFlight(c.frame, 0);
        // The fixture lives on through both cases, so the count is compared with its value before
        // Begin, not with a fixed number.
        const int turns = handover.Turns();
        handover.Begin();
        EXPECT_FALSE(handover.Active());
        EXPECT_EQ(handover.Last(), HandoverStep::Free);
        EXPECT_EQ(handover.Turns(), turns + 1);  // the new owner starts at its first state
        EXPECT_FALSE(exchange.AwaitingReply());
        // A frame not started is dropped: the new owner builds its own.
        EXPECT_EQ(link.Tx()[0], '\0');
        EXPECT_EQ(link.SendStep(), SendResult::Idle);
        // Stepping a handover that is over is harmless: it answers Free again and writes nothing.
        EXPECT_EQ(handover.Step(), HandoverStep::Free);
        EXPECT_EQ(line().written, "");
    }
}

TEST_F(HandoverTest, AStartedFrameIsSentWholeAndItsReplyThrownAway) {
    InFlight(STATUS_FRAME, 5);
    // InFlight only sets the link's state and writes nothing, so the five characters are put on
    // record by hand. The handover then adds the other seven, and the record can be compared with
    // the whole frame of 12.
    line().written = "S2086";  // what already went out
    handover.Begin();
    ASSERT_TRUE(handover.Active());
    EXPECT_FALSE(exchange.AwaitingReply());  // still being sent

    std::vector<HandoverStep> steps;
    // One character goes out per step: 12 in the frame less 5 sent makes 7 steps. An eighth step,
    // still reported as Sending, finds the end of the frame and starts the wait for the reply.
    for (int i = 0; i < 7; ++i) steps.push_back(handover.Step());
    EXPECT_EQ(line().written, STATUS_FRAME);
    EXPECT_EQ(steps, std::vector<HandoverStep>(7, HandoverStep::Sending));
    // The end of the frame: its reply is awaited.
    EXPECT_EQ(handover.Step(), HandoverStep::Sending);
    EXPECT_TRUE(exchange.AwaitingReply());
    EXPECT_EQ(handover.Step(), HandoverStep::Collecting);

    // A reply may arrive in pieces. The first five characters do not complete it, so the handover
    // stays in Collecting until the rest is there.
    line().Send("A2052");
    EXPECT_EQ(handover.Step(), HandoverStep::Collecting);
    line().Send(std::string(GOOD_STATUS_REPLY).substr(5));
    EXPECT_EQ(handover.Step(), HandoverStep::ReplyDropped);
    EXPECT_FALSE(handover.Active());
    EXPECT_EQ(handover.Last(), HandoverStep::ReplyDropped);
    EXPECT_FALSE(exchange.AwaitingReply());
    // Thrown away undecoded: the handover holds none of the unit's values.
    EXPECT_EQ(link.Rx()[0], '\0');
    EXPECT_EQ(link.RxTicks(), 0);
    EXPECT_FALSE(schedule.unsynced);
    EXPECT_EQ(line().written, STATUS_FRAME);
}

TEST_F(HandoverTest, FailedRepliesAreThrownAwayAndLeaveTheLinkUnsynchronised) {
    struct Case {
        const char* what;
        std::string reply;
    };
    const Case cases[] = {
        {"bad status line", "A2052\n1A\n"},
        {"garbled", "A20\n\n19\n"},
        {"no reply at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or the mark left by the case before would let this one pass.
        schedule.unsynced = false;
        link.SetRxTimeout(20);
        link.SetRxTicks(0);
        AwaitingReplyTo(EncodeStatus(link.BusAddress()));
        line().Send(c.reply);
        handover.Begin();
        const std::vector<HandoverStep> steps = RunOut();
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), HandoverStep::ReplyFailed);
        // A missing reply takes its full time-out, as it would for its sender.
        if (c.reply.empty()) {
            // Each step without a reply counts one tick: from 0 with a time-out of 20, the
            // twentieth step is the one that fails.
            EXPECT_EQ(steps.size(), 20u);
        }
        EXPECT_TRUE(schedule.unsynced);
        EXPECT_FALSE(exchange.AwaitingReply());
        EXPECT_EQ(link.Rx()[0], '\0');
        // Nothing is sent again after a failure; the handover does not retry.
        EXPECT_EQ(line().written, "");
    }
}

TEST_F(HandoverTest, AStoredWriteHoldsTheLinkAsItsSenderWould) {
    struct Case {
        const char* what;
        Frame frame;  // what was sent, its reply now awaited
        // Steps for which the sender has already held the link. They count towards the same hold
        // of 9, so 4 waited leaves 5 and 2 waited leaves 7.
        int waitedAlready;
        size_t holdSteps;
    };
    const int addr = link.BusAddress();
    const Case cases[] = {
        {"zero offset, just acknowledged", EncodeWriteZero(addr, 100), 0, 9},
        {"zero offset, half held", EncodeWriteZero(addr, 100), 4, 5},
        {"trim values", EncodeWriteTrim(addr, {1, 2, 3, 4, 5}), 0, 9},
        {"memory page", EncodeWritePage(addr, 2, DeviceImage{}), 2, 7},
        {"last memory page", EncodeWritePage(addr, LAST_PAGE, DeviceImage{}), 0, 9},
        {"override: not stored, no hold", EncodeWriteOverride(addr, 0), 0, 0},
        {"zero offset read: no hold", EncodeReadZero(addr), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AwaitingReplyTo(c.frame);
        line().Send(GOOD_WRITE_REPLY);
        // Its sender held the link so long already.
        for (int i = 0; i < c.waitedAlready; ++i) ASSERT_EQ(exchange.Step(), ExchangeStep::Holding);
        handover.Begin();
        const std::vector<HandoverStep> steps = RunOut();
        // One more step than the hold, because the reply is dropped on the step after the last
        // Holding. This must be fatal on a mismatch, since the loop below indexes the list up to
        // holdSteps.
        ASSERT_EQ(steps.size(), c.holdSteps + 1);
        for (size_t i = 0; i < c.holdSteps; ++i) EXPECT_EQ(steps[i], HandoverStep::Holding) << i;
        EXPECT_EQ(steps.back(), HandoverStep::ReplyDropped);
        EXPECT_FALSE(exchange.AwaitingReply());
        EXPECT_EQ(exchange.HoldTicks(), 0);
        EXPECT_EQ(link.Rx()[0], '\0');
    }
}

TEST_F(HandoverTest, TheRequestTheFrameServesIsSettledOnlyByItsGoodReply) {
    struct Case {
        const char* what;
        LinkRequest pendingAtEnd;  // what the slot holds when the reply comes
        std::string reply;
        LinkRequest pendingAfter;
    };
    const Case cases[] = {
        {"acknowledged", LinkRequest::Override, GOOD_WRITE_REPLY, LinkRequest::None},
        {"a newer request meanwhile", LinkRequest::ReadZero, GOOD_WRITE_REPLY, LinkRequest::ReadZero},
        {"not acknowledged: tried again by the new owner", LinkRequest::Override, "A20\n1A\n", LinkRequest::Override},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        schedule.request = LinkRequest::Override;
        InFlight("S20011D0000P??", 3);
        handover.Begin(LinkRequest::Override);
        // The slot is changed after Begin, as if a request had come in during the sending. A good
        // reply clears the slot only if it still holds the request named to Begin, so a newer
        // ReadZero survives.
        schedule.request = c.pendingAtEnd;
        // The frame has 14 characters with 3 out, so 11 steps send the rest and one more finds its
        // end: 12, well within the bound of 20.
        for (int i = 0; i < 20 && !exchange.AwaitingReply(); ++i) handover.Step();
        line().Send(c.reply);
        RunOut();
        EXPECT_EQ(schedule.request, c.pendingAfter);
        EXPECT_FALSE(exchange.AwaitingReply());
    }
}

TEST_F(HandoverTest, PortLostOnEitherSideEndsTheHandover) {
    InFlight("S208F00R10P?", 2);
    handover.Begin();
    // The port goes while the frame is still being sent, so the loss shows up in the send step,
    // which also closes the link.
    line().usable = false;
    EXPECT_EQ(handover.Step(), HandoverStep::SendClosed);
    EXPECT_FALSE(handover.Active());
    EXPECT_FALSE(link.IsOpen());

    line().usable = true;
    ASSERT_TRUE(link.Open(ComNumber(1)));
    // The second half needs a frame that is out whole, so that the loss is met while reading and
    // is reported as ReceiveClosed instead.
    AwaitingReplyTo(EncodeDebug1(link.BusAddress()));
    handover.Begin();
    line().readFails = true;
    EXPECT_EQ(handover.Step(), HandoverStep::ReceiveClosed);
    EXPECT_FALSE(handover.Active());
    EXPECT_FALSE(link.IsOpen());
}

// Whoever opens the port anew cancels the handover (UnitSequencer::Connect).
TEST_F(HandoverTest, CancelForgetsTheFrameInFlightWithoutTouchingTheLine) {
    InFlight("S208F00R10P?", 2);
    handover.Begin();
    ASSERT_TRUE(handover.Active());
    handover.Cancel();
    EXPECT_FALSE(handover.Active());
    EXPECT_EQ(handover.Step(), HandoverStep::Free);
    // The two characters counted as sent were never on record, so an empty record shows that
    // neither Begin, Cancel nor the step after it wrote anything.
    EXPECT_TRUE(line().written.empty());
}

TEST_F(HandoverTest, NothingIsInFlightOnAClosedLink) {
    AwaitingReplyTo(EncodeDebug1(link.BusAddress()));
    // Closing comes before Begin: the reply that was awaited can no longer arrive, so there is
    // nothing to wait out.
    link.Close();
    handover.Begin();
    EXPECT_FALSE(handover.Active());
    EXPECT_FALSE(exchange.AwaitingReply());
}

}  // namespace
