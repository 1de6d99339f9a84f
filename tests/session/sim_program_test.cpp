// The link against the vornel-sim program over a real pseudo-terminal, ticked
// in real time at 10 ms as the main window's timer would.

#include <gtest/gtest.h>

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "SequencerFixture.h"
#include "session/LinkRequests.h"
#include "session/UnitCopy.h"
#include "link/ports/SystemPortOpener.h"

#ifdef VORNEL_SIM_PATH
#include "support/CheckedChild.h"

namespace {

// Steps the sequencer at 10 ms deadlines of the monotonic clock.
class RealTimeTicks {
public:
    RealTimeTicks() { clock_gettime(CLOCK_MONOTONIC, &m_next); }
    bool RunUntil(RecordingHost& host, const std::function<bool()>& done, int limit) {
        return RunTicksUntil(
            [&] {
                WaitForNextTick();
                host.Step();
            },
            done, limit);
    }

private:
    void WaitForNextTick() {
        // Counts on from the previous deadline and not from the present time, so the time a step
        // takes does not add up to drift.
        m_next.tv_nsec += 10'000'000;
        // tv_nsec has to stay below one second: 995,000,000 + 10,000,000 becomes 5,000,000 with
        // one second carried. A single carry is enough for a 10 ms step.
        if (m_next.tv_nsec >= 1'000'000'000) {
            m_next.tv_nsec -= 1'000'000'000;
            m_next.tv_sec += 1;
        }
        // The deadline is absolute, so a sleep cut short by a signal is simply repeated. The call
        // returns the error number and does not set errno.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &m_next, nullptr) == EINTR) {
        }
    }

    timespec m_next{};
};

class SimProgramTest : public testing::Test {
protected:
    void StartOn(Sim& program) {
        ASSERT_FALSE(program.Device().empty()) << "vornel-sim gave no device path";
        setenv("VORNEL_COM1", program.Device().c_str(), 1);
    }
    void TearDown() override { unsetenv("VORNEL_COM1"); }
    bool Idle() const {
        return seq.State() == SequencerState::Poll && !shared.Exchange().AwaitingReply() && link.Tx()[0] == '\0';
    }

    SystemPortOpener opener;
    SharedLink shared{opener};
    DevLink& link = shared.Link();
    LinkSchedule& schedule = shared.Schedule();
    UnitCopy unitCopy;
    ShownTexts state;
    CalParams working{};
    ZeroRun zero;
    RecordingHost host;
    UnitSequencer seq{shared, unitCopy, state, working, zero};
    RealTimeTicks clock;

    void SetUp() override {
        host.seq = &seq;
        host.state = &state;
    }
};

}  // namespace

TEST_F(SimProgramTest, PollsFollowsAndReadsTheUnitOverAPseudoTerminal) {
    Sim program({"--factory", "--angle", "123.4"});
    StartOn(program);
    ASSERT_TRUE(seq.Connect(ComNumber(1))) << link.LastError();
    ASSERT_TRUE(clock.RunUntil(
        host, [&] { return state.status == "Online" && state.fwVersion == "Vornel 1.0.7"; }, 500));
    EXPECT_EQ(state.pointerPos, "123.4");

    ASSERT_TRUE(program.Send("status 113"));
    ASSERT_TRUE(clock.RunUntil(
        host, [&] { return state.status == "Busy"; }, 500));
    ASSERT_TRUE(program.Send("status 82"));
    ASSERT_TRUE(clock.RunUntil(
        host, [&] { return state.status == "Online" && Idle(); }, 500));

    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    ASSERT_TRUE(clock.RunUntil(
        host, [&] { return schedule.request == LinkRequest::None && Idle(); }, 3000));
    CalParams factory{};
    SetFactoryDefaults(factory);
    EXPECT_TRUE(SameParams(working, factory));
    EXPECT_EQ(host.loads, 1);
    EXPECT_TRUE(host.portErrors.empty());
}

TEST_F(SimProgramTest, PullingTheLineDuringAWriteEndsInThePortErrorNotAHang) {
    Sim program({});
    StartOn(program);
    ASSERT_TRUE(seq.Connect(ComNumber(1))) << link.LastError();
    ASSERT_TRUE(clock.RunUntil(
        host, [&] { return state.status == "Online" && Idle(); }, 500));
    CalParams record{};
    SetFactoryDefaults(record);
    ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
    ASSERT_TRUE(clock.RunUntil(
        host, [&] { return state.status == "Receiving 02"; }, 2000));

    ASSERT_TRUE(program.Send("hangup"));
    ASSERT_TRUE(clock.RunUntil(
        host, [&] { return !host.portErrors.empty(); }, 300));
    EXPECT_TRUE(host.portErrors[0] == "COM port error" || host.portErrors[0] == "COM Port Error") << host.portErrors[0];
    EXPECT_EQ(host.reconnects, 1);
    // The device is gone with the program: the reconnect fails and the link stays quiet.
    EXPECT_NE(program.Wait(5000), -1);
    EXPECT_EQ(state.status, "COM Error");
    EXPECT_FALSE(link.IsOpen());
    clock.RunUntil(
        host, [] { return false; }, 50);
    EXPECT_EQ(host.portErrors.size(), 1u);
}

#endif
