/*
 * Checks when a live position may be drawn as a marker, for the main window and for the table
 * window. The simulated unit is given a position or a fault, the program is run until the window's
 * state shows it, and the marker must be valid just while a position is on show.
 */
#include <gtest/gtest.h>

#include "SequencerFixture.h"
#include "session/LiveMarker.h"
#include "session/UnitCopy.h"

TEST_F(SequencerTest, LiveMarkerFollowsWhatTheMainWindowShows) {
    EXPECT_FALSE(MainLivePosition(state).valid) << "nothing before the first answer";
    sim.SetToolPosition(1000);
    ASSERT_TRUE(ConnectAndGoOnline());
    LivePosition live = MainLivePosition(state);
    EXPECT_TRUE(live.valid);
    EXPECT_EQ(live.pos, 1000);
    EXPECT_EQ(live.outC, state.live.out_C);

    // The unit loses its target: "Error" in the window, no marker.
    sim.SetNoTarget(true);
    ASSERT_TRUE(RunUntil([&] { return state.pointerPos == "Error"; }));
    EXPECT_FALSE(MainLivePosition(state).valid);
    sim.SetNoTarget(false);
    ASSERT_TRUE(RunUntil([&] { return MainLivePosition(state).valid; }));

    // Offline: the last values are still in the record, but no longer shown.
    sim.InjectFault(SimFault::BadStatus, 3);
    // The wait is for the window's status, because the marker depends on what is shown and not on
    // the record, which keeps its old values.
    ASSERT_TRUE(RunUntil([&] { return state.status == "Offline"; }));
    EXPECT_FALSE(MainLivePosition(state).valid);
}

TEST_F(SequencerTest, LiveMarkerInTheTableWindowUsesItsOwnPolling) {
    sim.SetToolPosition(450);
    ASSERT_TRUE(ConnectAndGoOnline());
    TablePoller poller(shared, unitCopy);
    poller.Start();
    EXPECT_FALSE(TableLivePosition(unitCopy, poller).valid) << "nothing shown before its first reply";
    // The poller is stepped by hand, with simulated time moved on before each step; 200 rounds
    // bound the wait for its first reply.
    for (int i = 0; i < 200 && poller.PointerPos().empty(); ++i) {
        sim.Advance(10);
        poller.Step();
    }
    const LivePosition live = TableLivePosition(unitCopy, poller);
    EXPECT_TRUE(live.valid);
    EXPECT_EQ(live.pos, 450);
}
