// The window's calibration record names the UTC offset of every local time it
// holds: as found, as left and when it was made.

#include <gtest/gtest.h>

#include "session/SequencerFixture.h"
#include "session/UnitCopy.h"
#include "session/CalibrationRecordKeeper.h"
#include "session/LinkRequests.h"
#include "support/ScopedZone.h"

namespace {

class RecordZoneTest : public SequencerTest {
protected:
    // Hands the outcome of every step to the keeper, which builds its record from the reads and
    // writes it sees go by.
    void OnStepped(const StepOutcome& outcome) override { keeper.OnStep(outcome, state, working, schedule, unitCopy); }
    bool RunUntilIdle() {
        return RunUntil([&] { return seq.Run() == RunKind::None && schedule.request == LinkRequest::None && Idle(); });
    }

    // The clock stands still during the test, so all three times in the record must come out the
    // same.
    std::time_t now = 1797372433;  // 2026-12-15 22:07:13 UTC
    CalibrationRecordKeeper keeper{[this] { return now; }};
};

TEST_F(RecordZoneTest, AsFoundAsLeftAndMadeAtCarryTheOffset) {
    // In a POSIX zone string the sign is reversed: -5:30 means ahead of UTC. 22:07:13 plus 5:30
    // passes midnight and gives 03:37:13 on 16 December.
    const ScopedZone zone("IST-5:30");
    CalParams unit{};
    SetFactoryDefaults(unit);
    sim.LoadParams(unit);
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    ASSERT_TRUE(RunUntilIdle());
    CalParams record = unit;
    // Changes one value, so that the record written differs from the one read as found.
    record.time_1 = 50;
    ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(keeper.Result(), WriteCheck::Verified);

    FormModel form;
    SetupFormFields(form);
    ParamsIntoForm(form, record);
    const std::optional<CalRecordInfo> info = keeper.RecordInfo(form, record, state.fwVersion, "t");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->asFound.readAt, "2026-12-16 03:37:13 +05:30");
    EXPECT_EQ(info->asLeftAt, "2026-12-16 03:37:13 +05:30");
    EXPECT_EQ(info->createdAt, "2026-12-16 03:37:13 +05:30");
}

}  // namespace
