/*
 * Drives LinkHandover step by step over a fake serial line, to show how the link passes to a new
 * owner while the old owner's frame may still be under way. Begin either frees the link at once or
 * leaves the handover active; Step then sends the rest of the frame, collects the reply, drops it
 * and, after a stored write, holds the link for a while. The fixture's helpers put the link into a
 * chosen state, and the tests check the steps' outcomes, the bytes written and the state left
 * behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakePort.h"
#include "link/DevLink.h"
#include "link/LinkHandover.h"

namespace {

constexpr char STATUS_FRAME[] = "S208600R07P?";
// The replies taken as good here end in a line reading 19; the failing ones use 1A or break up the
// lines.
constexpr char GOOD_STATUS_REPLY[] = "A2052012C012C0200\n19\n";
constexpr char GOOD_WRITE_REPLY[] = "A20\n19\n";
constexpr int NEW_OWNER_STATE = 16;

// The handover alone, over a scripted line: what reaches the unit, what
// becomes of the reply, and where the link is left.
class HandoverTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(link.Open(ComNumber(1)));
        // Clears whatever opening the port may have written, so that the tests compare only later
        // output.
        line().written.clear();
    }
    FakeLine& line() { return opener.line; }
    // `state` with `frame` built and `sent` characters of it already out.
    void InFlight(int state, const char* frame, int sent) {
        link.SetState(state);
        // Only the count of sent characters is set; nothing goes over the line. A test that wants
        // the sent part in written has to put it there itself.
        link.SetTx(frame, sent);
    }
    // Steps until the handover is over; the steps' outcomes in order.
    std::vector<HandoverStep> RunOut(int limit = 1000) {
        // The limit keeps a handover that never ends from hanging the test; the caller's check of
        // the last outcome then fails.
        std::vector<HandoverStep> steps;
        while (handover.Active() && limit-- > 0) steps.push_back(handover.Step());
        return steps;
    }

    // Members are built in this order and destroyed in reverse, so the opener must stay ahead of
    // the link and the link ahead of the handover that uses it.
    FakeOpener opener;
    DevLink link{opener};
    LinkHandover handover{link};
};

TEST_F(HandoverTest, AtAFrameBoundaryTheNewOwnerStartsAtOnce) {
    struct Case {
        const char* what;
        int state;
        const char* frame;
    };
    const Case cases[] = {
        {"idle, nothing built", 0, ""},
        {"frame built, not one character out", 0, STATUS_FRAME},
        {"request taken, its frame not built", 22, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InFlight(c.state, c.frame, 0);
        handover.Begin(NEW_OWNER_STATE);
        EXPECT_FALSE(handover.Active());
        EXPECT_EQ(handover.Last(), HandoverStep::Free);
        EXPECT_EQ(link.State(), NEW_OWNER_STATE);
        // A frame not started is dropped: the new owner builds its own.
        EXPECT_EQ(link.Tx()[0], '\0');
        // Idle shows that no frame is left to send; a leftover one would go out ahead of the new
        // owner's.
        EXPECT_EQ(link.SendStep(), SendResult::Idle);
        EXPECT_EQ(handover.Step(), HandoverStep::Free);
        EXPECT_EQ(line().written, "");
    }
}

TEST_F(HandoverTest, AStartedFrameIsSentWholeAndItsReplyThrownAway) {
    InFlight(0, STATUS_FRAME, 5);
    line().written = "S2086";  // what already went out
    handover.Begin(NEW_OWNER_STATE);
    ASSERT_TRUE(handover.Active());
    EXPECT_EQ(link.State(), 0);  // still the sender's until the reply is over

    std::vector<HandoverStep> steps;
    // The frame has 12 characters and 5 are out, so seven steps send one each. An eighth step
    // finds the end and moves on to the reply state.
    for (int i = 0; i < 7; ++i) steps.push_back(handover.Step());
    EXPECT_EQ(line().written, STATUS_FRAME);
    EXPECT_EQ(steps, std::vector<HandoverStep>(7, HandoverStep::Sending));
    // The end of the frame: the reply is awaited in the sender's reply state.
    EXPECT_EQ(handover.Step(), HandoverStep::Sending);
    EXPECT_EQ(link.State(), 1);
    EXPECT_EQ(handover.Step(), HandoverStep::Collecting);

    // Half a reply must not end the collecting; the step after the rest arrives does.
    line().Send("A2052");
    EXPECT_EQ(handover.Step(), HandoverStep::Collecting);
    line().Send(std::string(GOOD_STATUS_REPLY).substr(5));
    EXPECT_EQ(handover.Step(), HandoverStep::ReplyDropped);
    EXPECT_FALSE(handover.Active());
    EXPECT_EQ(handover.Last(), HandoverStep::ReplyDropped);
    EXPECT_EQ(link.State(), NEW_OWNER_STATE);
    // Thrown away undecoded: the handover holds none of the unit's values.
    EXPECT_EQ(link.Rx()[0], '\0');
    EXPECT_EQ(link.RxTicks(), 0);
    EXPECT_FALSE(link.Unsynced());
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
        // The cases share one link, and each leaves it unsynchronised, so the flag and the tick
        // count are reset or a later case would pass or time out wrongly.
        link.SetUnsynced(false);
        link.SetRxTimeout(20);
        link.SetRxTicks(0);
        InFlight(1, "", 0);  // the frame is out, its reply awaited
        line().Send(c.reply);
        handover.Begin(NEW_OWNER_STATE);
        const std::vector<HandoverStep> steps = RunOut();
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), HandoverStep::ReplyFailed);
        // A missing reply takes its full time-out, as it would for its sender.
        if (c.reply.empty()) {
            // Each step without a reply counts one tick, so a time-out of 20 takes 20 steps, the
            // last of which reports the failure.
            EXPECT_EQ(steps.size(), 20u);
        }
        EXPECT_TRUE(link.Unsynced());
        EXPECT_EQ(link.State(), NEW_OWNER_STATE);
        EXPECT_EQ(link.Rx()[0], '\0');
        EXPECT_EQ(line().written, "");
    }
}

// A good reply to a holding write keeps the link for nine steps less the ticks already waited: 4
// waited leaves 5. One more step then reports the reply dropped.
TEST_F(HandoverTest, AStoredWriteHoldsTheLinkAsItsSenderWould) {
    struct Case {
        const char* what;
        Frame frame;  // what was sent, its reply now awaited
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
        // Sent as a whole Frame because InFlight passes on only the text, without the type, page
        // and hold flag.
        link.Send(c.frame);
        while (link.SendStep() != SendResult::Done) {
        }
        line().written.clear();
        // The state is set by hand to the one that waits for this frame's reply, as the loop above
        // only empties the frame onto the line.
        link.SetState(ReplyStateOf(StateOf(c.frame.type)));
        link.SetWaitTicks(c.waitedAlready);
        line().Send(GOOD_WRITE_REPLY);
        handover.Begin(0);
        const std::vector<HandoverStep> steps = RunOut();
        ASSERT_EQ(steps.size(), c.holdSteps + 1);
        for (size_t i = 0; i < c.holdSteps; ++i) EXPECT_EQ(steps[i], HandoverStep::Holding) << i;
        EXPECT_EQ(steps.back(), HandoverStep::ReplyDropped);
        EXPECT_EQ(link.State(), 0);
        // The count must be back at 0, or the next write's hold would be cut short.
        EXPECT_EQ(link.WaitTicks(), 0);
        EXPECT_EQ(link.Rx()[0], '\0');
    }
}

TEST_F(HandoverTest, TheRequestTheFrameServesIsSettledOnlyByItsGoodReply) {
    struct Case {
        const char* what;
        int pendingAtEnd;  // what the slot holds when the reply comes
        std::string reply;
        int pendingAfter;
    };
    const Case cases[] = {
        {"acknowledged", 34, GOOD_WRITE_REPLY, 0},
        {"a newer request meanwhile", 22, GOOD_WRITE_REPLY, 22},
        {"not acknowledged: tried again by the new owner", 34, "A20\n1A\n", 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.SetPending(34);
        InFlight(34, "S20011D0000P??", 3);
        // The second argument names the request this frame serves. A good reply clears the pending
        // slot only if it still holds that number, so a newer request such as 22 survives.
        handover.Begin(0, 34);
        link.SetPending(c.pendingAtEnd);
        // Steps until the whole frame is out and the state leaves 34; the reply is queued only
        // after that. The cap of 20 leaves room for the 11 characters still to send.
        for (int i = 0; i < 20 && link.State() == 34; ++i) handover.Step();
        line().Send(c.reply);
        RunOut();
        EXPECT_EQ(link.Pending(), c.pendingAfter);
        EXPECT_EQ(link.State(), 0);
    }
}

TEST_F(HandoverTest, PortLostOnEitherSideEndsTheHandover) {
    InFlight(16, "S208F00R10P?", 2);
    handover.Begin(0);
    // The port fails with the frame half sent, so the handover ends at the next step and closes
    // the link without waiting for a reply.
    line().usable = false;
    EXPECT_EQ(handover.Step(), HandoverStep::SendClosed);
    EXPECT_FALSE(handover.Active());
    EXPECT_FALSE(link.IsOpen());

    line().usable = true;
    ASSERT_TRUE(link.Open(ComNumber(1)));
    // An odd state waits for a reply, so this time the failure meets the handover while it is
    // reading.
    link.SetState(17);
    handover.Begin(0);
    line().readFails = true;
    EXPECT_EQ(handover.Step(), HandoverStep::ReceiveClosed);
    EXPECT_FALSE(handover.Active());
    EXPECT_FALSE(link.IsOpen());
}

// Whoever opens the port anew cancels the handover (MainSequencer::Connect).
TEST_F(HandoverTest, CancelForgetsTheFrameInFlightWithoutTouchingTheLine) {
    InFlight(16, "S208F00R10P?", 2);
    handover.Begin(0);
    ASSERT_TRUE(handover.Active());
    handover.Cancel();
    EXPECT_FALSE(handover.Active());
    // The ten characters still unsent must stay unsent: a step after Cancel reports Free and
    // writes nothing.
    EXPECT_EQ(handover.Step(), HandoverStep::Free);
    EXPECT_TRUE(line().written.empty());
}

TEST_F(HandoverTest, NothingIsInFlightOnAClosedLink) {
    link.Close();
    // State 17 would mean a reply is awaited, but none can come over a closed port, so Begin must
    // hand over at once and not wait for a time-out.
    InFlight(17, "", 0);
    handover.Begin(NEW_OWNER_STATE);
    EXPECT_FALSE(handover.Active());
    EXPECT_EQ(link.State(), NEW_OWNER_STATE);
}

}  // namespace
