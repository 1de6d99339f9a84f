// Found by vornel-soak: a read reply that is cut short but still carries a good
// status line is taken as complete. The missing bytes become 0xFF, so a page
// read finishes with a record the unit does not hold, and a zero run adds its
// shift to "no offset" and writes a wrong zero offset into the unit. A short
// read reply must count as a failed reply: the run starts again and ends with
// what the unit really holds.

#include <gtest/gtest.h>

#include <algorithm>

#include "link/DevLink.h"
#include "session/LinkRequests.h"
#include "session/UnitCopy.h"
#include "session/UnitSequencer.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"

namespace {

class ShortReply : public ::testing::Test {
protected:
    void SetUp() override {
        CalParams record{};
        SetFactoryDefaults(record);
        record.no_of_points = 3;
        record.point_pos[2] = 1350;
        record.point_reading[2] = 1000;
        record.point_current[2] = 2560;
        record.switch_0_type = 2;
        SetText(record.serial_no, "SN17");
        unit.LoadParams(record);
        ASSERT_TRUE(seq.Connect(ComNumber(1)));
        StepUntil([&] { return AtPoll() && UnitReady(unitCopy) && !schedule.unsynced; }, 2000, true);
    }

    // Polling, with no reply awaited.
    bool AtPoll() const { return seq.State() == SequencerState::Poll && !exchange.AwaitingReply(); }
    void Step() {
        if (seq.Step().loadForm) ++loads;
        unit.Advance(10);
    }
    // `read` first: an idle link polls on; a read syncs it.
    void StepUntil(const std::function<bool()>& done, int limit, bool readFirst = false) {
        if (readFirst) {
            for (int i = 0; i < limit && !(AtPoll() && UnitReady(unitCopy)); ++i) Step();
            ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
            const int loadsBefore = loads;
            for (int i = 0; i < limit && loads == loadsBefore; ++i) Step();
        }
        for (int i = 0; i < limit && !done(); ++i) Step();
        ASSERT_TRUE(done());
    }

    SimUnit unit;
    SimPortOpener opener{unit};
    SharedLink shared{opener};
    DevLink& link = shared.Link();
    FrameExchange& exchange = shared.Exchange();
    LinkSchedule& schedule = shared.Schedule();
    UnitCopy unitCopy;
    ShownTexts state;
    CalParams working{};
    ZeroRun zero;
    UnitSequencer seq{shared, unitCopy, state, working, zero};
    int loads = 0;  // forms a window would have loaded
};

TEST_F(ShortReply, PageReadCutShortIsReadAgain) {
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    // The unit cuts its answer to page 12 (bytes 192..207) in half.
    StepUntil(
        [&] {
            return seq.State() == SequencerState::ReadPages && !exchange.AwaitingReply() &&
                   seq.Page() == 12 - FIRST_PAGE;
        },
        2000);
    unit.InjectFault(SimFault::Short);
    const int loadsBefore = loads;
    StepUntil([&] { return loads > loadsBefore && AtPoll(); }, 20000);

    EXPECT_TRUE(SameParams(unitCopy.params, unit.Params()));
    EXPECT_TRUE(SameParams(working, unit.Params()));
    EXPECT_TRUE(std::equal(unitCopy.image.begin() + 32, unitCopy.image.end(), unit.Memory().begin() + 32));
}

TEST_F(ShortReply, ZeroOffsetReadCutShortDoesNotWriteAWrongOffset) {
    unit.SetZeroOffset(100);
    zero.shift = 50;
    schedule.request = LinkRequest::ReadZero;
    StepUntil([&] { return seq.State() == SequencerState::ReadZero && !exchange.AwaitingReply(); }, 2000);
    unit.InjectFault(SimFault::Short);  // the answer to the offset read
    bool wrote = false;
    StepUntil(
        [&] {
            wrote = wrote || (seq.State() == SequencerState::WriteZero && exchange.AwaitingReply());
            return wrote && AtPoll();
        },
        20000);
    EXPECT_EQ(unit.ZeroOffset(), 150);
}

}  // namespace
