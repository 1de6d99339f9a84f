// The controller and meter requests against the simulated bench, in the test's
// own time: identity, set point and in-limits, units, the maximum, the error
// queue, and each fault the bench plays ending in its typed result and message.

#include <gtest/gtest.h>

#include <functional>

#include "BenchLoop.h"
#include "instruments/CurrentMeter.h"
#include "instruments/PressureController.h"
#include "instruments/SetPointWait.h"
#include "instsim/BenchController.h"
#include "instsim/BenchMeter.h"

namespace {

// One step of simulated time. Nothing sleeps, so minutes on the test's clock pass at once.
constexpr int TICK_MS = 10;

// A controller on COM5 and a meter on COM6, each joined to its simulated instrument by a loop
// port. All of them share one clock, which moves only in Finish and Wait, so answers, time limits
// and settling come out the same in each run.
class InstrumentBench : public ::testing::Test {
protected:
    // The ports keep references to the bench, the clock and the pulled flags. Those members are
    // declared before the instruments, so they exist first and are destroyed last; keep that
    // order.
    InstrumentBench()
        : controller(std::make_unique<BenchLoopPort>(bench, clock, pulled), ControllerTables().front(), "COM5"),
          meter(std::make_unique<BenchLoopPort>(benchMeter, clock, meterPulled), MeterTables().front(), "COM6") {}

    // Ticks in steps of the link's timer until `busy` says the request ended (or a minute passes).
    template <typename Instrument>
    InstrumentStatus Finish(Instrument& instrument) {
        // 6000 steps of 10 ms make the minute. The clock moves before the tick, so the first tick
        // already sees 10 ms gone.
        for (int i = 0; i < 6000 && instrument.Busy(); ++i) {
            clock.nowMs += TICK_MS;
            instrument.Tick(clock.nowMs);
        }
        return instrument.Status();
    }

    // Runs a set point wait to its end. 60000 steps are 600 s, well above the longest limit of 120
    // s used here, so the wait's own limit decides. A wait that has already ended after Start is
    // not ticked at all.
    WaitStatus Wait(SetPointWait& wait) {
        wait.Start(clock.nowMs);
        for (int i = 0; i < 60000 && wait.Status() == WaitStatus::Busy; ++i) {
            clock.nowMs += TICK_MS;
            wait.Tick(clock.nowMs);
        }
        return wait.Status();
    }

    BenchClock clock;
    // Setting this makes the controller's port return -1 from Read and Write at once.
    bool pulled = false;
    bool meterPulled = false;
    // An 800 ms time constant, a 1000 ms dwell, limits of 0.02 with noise of 0.002, and a range of
    // 100 bar; the expected numbers in the tests below follow from these.
    BenchController bench{BenchControllerSettings{800.0, 1000.0, 0.02, 0.002, 100.0, 7}};
    BenchMeter benchMeter;
    PressureController controller;
    CurrentMeter meter;
};

}  // namespace

TEST_F(InstrumentBench, IdentifyReadsTheFourFieldsAndClearsTheQueue) {
    bench.PushError(-100, "Command error");  // left over from before: *CLS is what empties it
    ASSERT_TRUE(controller.BeginIdentify(clock.nowMs));
    // The old error would end the request as DeviceError if the queue were not emptied before it
    // is asked.
    EXPECT_EQ(Finish(controller), InstrumentStatus::Done) << controller.Message();
    EXPECT_EQ(controller.Identity().maker, "Bench Instruments");
    EXPECT_EQ(controller.Identity().model, "SIM-PC100");
    EXPECT_EQ(controller.Identity().serial, "PC00417");
    EXPECT_EQ(controller.Identity().firmware, "2.4.1");
    EXPECT_EQ(bench.QueuedErrors(), 0u);
}

TEST_F(InstrumentBench, APointIsReachedOnlyAfterTheDwellAndReadsNearItsSetPoint) {
    SetPointWait wait(controller, 40.0, PressureUnit::Bar, 120000);
    const int64_t started = clock.nowMs;
    ASSERT_EQ(Wait(wait), WaitStatus::Reached) << wait.Message();
    EXPECT_TRUE(bench.ControlOn());
    // The limit band plus the noise: the bench may be in limits at the edge of the band and still
    // read a little beside it.
    EXPECT_NEAR(wait.Last().pressure, 40.0, 0.02 + 0.002);
    // Three time constants to come within the limit, then the dwell.
    EXPECT_GE(wait.ReachedMs() - started, 1000 + 3 * 800);
    EXPECT_TRUE(bench.InLimits());
}

TEST_F(InstrumentBench, ThePointsUnitIsSetOnTheControllerAndReadBackInIt) {
    SetPointWait wait(controller, 4000.0, PressureUnit::Kilopascal, 120000);
    ASSERT_EQ(Wait(wait), WaitStatus::Reached) << wait.Message();
    EXPECT_EQ(bench.Unit(), PressureUnit::Kilopascal);
    // 4000 kPa are 40 bar. A controller that sent the number without changing the unit would have
    // asked for 4000 bar.
    EXPECT_DOUBLE_EQ(bench.SetPointBar(), 40.0);
    EXPECT_EQ(controller.Reading().unit, PressureUnit::Kilopascal);
    // 2.2 kPa is the same allowance of 0.022 bar as in the test before.
    EXPECT_NEAR(wait.Last().pressure, 4000.0, 2.2);
}

TEST_F(InstrumentBench, ASetPointAboveTheMaximumIsRefusedBeforeAnythingIsSent) {
    controller.SetMaximum(40.0, PressureUnit::Bar);
    // The bench counts the commands it receives, so an equal count afterwards proves that not even
    // a query went out.
    const long before = bench.Commands();
    // Begin returns true although the point is refused: the refusal is a finished request, with
    // its reason in Status and Message, and needs no tick. The maximum was given in bar and is
    // reported in the unit of the set point: 40 bar are 580.1510 psi.
    ASSERT_TRUE(controller.BeginSetPoint(600.0, PressureUnit::Psi, clock.nowMs));  // 41.4 bar
    EXPECT_EQ(controller.Status(), InstrumentStatus::Refused);
    EXPECT_EQ(controller.Message(), "the set point 600.0000 psi is above the maximum of 580.1510 psi; nothing was set");
    EXPECT_EQ(bench.Commands(), before);
    // 580 psi are just under 40 bar, so this one passes, on the same controller that has just
    // refused.
    ASSERT_TRUE(controller.BeginSetPoint(580.0, PressureUnit::Psi, clock.nowMs));
    EXPECT_EQ(Finish(controller), InstrumentStatus::Done) << controller.Message();
}

TEST_F(InstrumentBench, ALeakEndsThePointNotReachedWithWhatTheControllerReads) {
    // A loss of 2.0 bar/s over the time constant of 0.8 s leaves 1.6 bar missing, hence the 38.4
    // bar in the message.
    bench.SetLeak(2.0);  // settles 1.6 bar short
    SetPointWait wait(controller, 40.0, PressureUnit::Bar, 20000);
    ASSERT_EQ(Wait(wait), WaitStatus::NotReached);
    EXPECT_EQ(wait.Message(), "the controller did not reach 40.0 bar in 20 s; it reads 38.4 bar");
    // The controller must still take requests after a point that was not reached, so that it can
    // be vented.
    ASSERT_TRUE(controller.BeginVent(clock.nowMs));
    EXPECT_EQ(Finish(controller), InstrumentStatus::Done) << controller.Message();
    EXPECT_FALSE(bench.ControlOn());
    EXPECT_TRUE(bench.Vented());
}

TEST_F(InstrumentBench, AStuckControllerNeverReportsInLimits) {
    bench.SetStuck(true);
    SetPointWait wait(controller, 10.0, PressureUnit::Bar, 5000);
    ASSERT_EQ(Wait(wait), WaitStatus::NotReached);
    EXPECT_EQ(wait.Message(), "the controller did not reach 10.0 bar in 5 s; it reads 0.0 bar");
}

// A fault set directly on the bench, with the status and the complete message it must lead to.
struct FaultCase {
    const char* name;
    std::function<void(BenchController&)> play;
    InstrumentStatus status;
    const char* message;
};

// InstrumentBench already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class InstrumentFault : public InstrumentBench, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InstrumentFault, EndsTheRequestWithItsStatusAndMessage) {
    // Played before the request begins, so the first question, ':UNIT:PRES?', is the one that
    // meets it.
    GetParam().play(bench);
    ASSERT_TRUE(controller.BeginRead(clock.nowMs));
    EXPECT_EQ(Finish(controller), GetParam().status);
    EXPECT_EQ(controller.Message(), GetParam().message);
}

// An answer 2500 ms late is the same as none, since the limit is 2000 ms. A part of a line without
// its end is Garbled instead, because something did arrive. Bytes that cannot be printed appear in
// the message as hex escapes, and of two queued errors the first is named.
INSTANTIATE_TEST_SUITE_P(
    Bench, InstrumentFault,
    ::testing::Values(
        FaultCase{"Silence", [](BenchController& b) { b.Faults().mute = true; }, InstrumentStatus::NoAnswer,
                  "the pressure controller on COM5 did not answer ':UNIT:PRES?' within 2000 ms"},
        FaultCase{"Late", [](BenchController& b) { b.Faults().lateMs = 2500; }, InstrumentStatus::NoAnswer,
                  "the pressure controller on COM5 did not answer ':UNIT:PRES?' within 2000 ms"},
        FaultCase{"Garbage", [](BenchController& b) { b.Faults().garbage = 1; }, InstrumentStatus::Garbled,
                  "the pressure controller on COM5 answered ':UNIT:PRES?' with '\\x13\\xFE#@!\\x7F', not a word of text"},
        FaultCase{"HalfLine", [](BenchController& b) { b.Faults().half = 1; }, InstrumentStatus::Garbled,
                  "the pressure controller on COM5 answered ':UNIT:PRES?' with 'B' and no line end within 2000 ms"},
        FaultCase{"ErrorInTheQueue", [](BenchController& b) { b.Faults().errors = {-350, -222}; },
                  InstrumentStatus::DeviceError,
                  "the pressure controller on COM5 reports error -350, \"Simulated error\" after ':UNIT:PRES?'"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(InstrumentBench, GarbageWhereANumberIsDueIsNotTakenForAReading) {
    benchMeter.SetCurrentMa(12.0);
    ASSERT_TRUE(meter.BeginConfigure(clock.nowMs));
    ASSERT_EQ(Finish(meter), InstrumentStatus::Done) << meter.Message();
    ASSERT_TRUE(meter.BeginRead(clock.nowMs));
    ASSERT_EQ(Finish(meter), InstrumentStatus::Done) << meter.Message();
    // Changed after the good reading, so the 12.0 expected below can only be the value kept from
    // before.
    benchMeter.SetCurrentMa(16.0);
    benchMeter.Faults().garbage = 1;
    ASSERT_TRUE(meter.BeginRead(clock.nowMs));
    EXPECT_EQ(Finish(meter), InstrumentStatus::Garbled);
    EXPECT_EQ(meter.Message(), "the current meter on COM6 answered 'READ?' with '\\x13\\xFE#@!\\x7F', not a number");
    EXPECT_DOUBLE_EQ(meter.CurrentMa(), 12.0);
}

TEST_F(InstrumentBench, TheWholeErrorQueueIsReadSoTheNextRequestStartsClean) {
    bench.Faults().errors = {-222};
    // 200 bar is beyond the bench's range of 100, so its own error joins the one queued above. If
    // just one were read, the other would end the next request as DeviceError.
    ASSERT_TRUE(controller.BeginSetPoint(200.0, PressureUnit::Bar, clock.nowMs));  // the bench's own -222 as well
    EXPECT_EQ(Finish(controller), InstrumentStatus::DeviceError);
    EXPECT_EQ(bench.QueuedErrors(), 0u);
    ASSERT_TRUE(controller.BeginRead(clock.nowMs));
    EXPECT_EQ(Finish(controller), InstrumentStatus::Done) << controller.Message();
}

TEST_F(InstrumentBench, AnotherInstrumentOrAnotherModelIsRefusedByItsIdentity) {
    bench.SetIdentity("Other Co,DMM-1,1,1");
    // A copy, so the stricter match applies to this test's controller alone.
    ControllerTable table = ControllerTables().front();
    table.identityMatch = "PC100";
    // A second controller on the same bench through its own port. The fixture's controller has no
    // request running and does not take its answers.
    PressureController strict(std::make_unique<BenchLoopPort>(bench, clock, pulled), table, "COM5");
    ASSERT_TRUE(strict.BeginIdentify(clock.nowMs));
    EXPECT_EQ(Finish(strict), InstrumentStatus::WrongInstrument);
    EXPECT_EQ(strict.Message(), "the pressure controller on COM5 is a Other Co DMM-1, not a model with 'PC100'");
    bench.SetIdentity("V01");  // a device that answers *IDN? with something else
    ASSERT_TRUE(strict.BeginIdentify(clock.nowMs));
    EXPECT_EQ(Finish(strict), InstrumentStatus::WrongInstrument);
}

TEST_F(InstrumentBench, APulledCableEndsTheRequestAsPortGone) {
    // The delay keeps the request open, so the cable is pulled while an answer is still due.
    bench.Faults().lateMs = 500;
    ASSERT_TRUE(controller.BeginRead(clock.nowMs));
    ASSERT_TRUE(controller.Busy());
    pulled = true;
    EXPECT_EQ(Finish(controller), InstrumentStatus::PortGone);
    EXPECT_EQ(controller.Message(), "the pressure controller on COM5 went away (its port closed) at ':UNIT:PRES?'");
}

TEST_F(InstrumentBench, TheMeterReadsDcCurrentInMilliamperesOnceConfigured) {
    benchMeter.SetCurrentMa(12.34);
    ASSERT_TRUE(meter.BeginRead(clock.nowMs));
    // 9.91E37 before CONF: no reading, and the queue says why.
    EXPECT_EQ(Finish(meter), InstrumentStatus::DeviceError);
    EXPECT_EQ(meter.Message(), "the current meter on COM6 reports error -221, \"Settings conflict\" after 'READ?'");
    ASSERT_TRUE(meter.BeginConfigure(clock.nowMs));
    EXPECT_EQ(Finish(meter), InstrumentStatus::Done) << meter.Message();
    ASSERT_TRUE(meter.BeginRead(clock.nowMs));
    EXPECT_EQ(Finish(meter), InstrumentStatus::Done) << meter.Message();
    EXPECT_NEAR(meter.CurrentMa(), 12.34, 1e-9);
    // Another table on the same simulated meter, read without a BeginConfigure of its own.
    CurrentMeter measuring(std::make_unique<BenchLoopPort>(benchMeter, clock, meterPulled), *FindMeterTable("scpi-meas"),
                           "COM6");
    ASSERT_TRUE(measuring.BeginRead(clock.nowMs));
    EXPECT_EQ(Finish(measuring), InstrumentStatus::Done) << measuring.Message();
    EXPECT_NEAR(measuring.CurrentMa(), 12.34, 1e-9);
}

// The tables run one after another on the same bench. Each point ends with a vent, so the next
// table starts from a bench that is no longer controlling.
TEST_F(InstrumentBench, EveryControllerTableDrivesTheBench) {
    for (const ControllerTable& table : ControllerTables()) {
        PressureController c(std::make_unique<BenchLoopPort>(bench, clock, pulled), table, "COM5");
        SetPointWait wait(c, 5.0, PressureUnit::Bar, 60000);
        EXPECT_EQ(Wait(wait), WaitStatus::Reached) << table.model << ": " << wait.Message();
        ASSERT_TRUE(c.BeginVent(clock.nowMs));
        EXPECT_EQ(Finish(c), InstrumentStatus::Done) << table.model << ": " << c.Message();
        EXPECT_TRUE(bench.Vented()) << table.model;
    }
}

TEST_F(InstrumentBench, APointEndsFailedWithTheInstrumentsMessageWhenItFallsSilentOrIsAboveTheMaximum) {
    bench.Faults().mute = true;
    SetPointWait silent(controller, 10.0, PressureUnit::Bar, 120000);
    ASSERT_EQ(Wait(silent), WaitStatus::Failed);
    // The error query is named because it is the first message of a set point that expects an
    // answer.
    EXPECT_EQ(silent.Message(), "the pressure controller on COM5 did not answer 'SYST:ERR?' within 2000 ms");
    EXPECT_FALSE(silent.HasReading());
    bench.Faults().mute = false;
    controller.SetMaximum(10.0, PressureUnit::Bar);
    // Counted after the silent attempt, so only commands of the refused point could change the
    // number.
    const long before = bench.Commands();
    SetPointWait above(controller, 10.5, PressureUnit::Bar, 120000);
    // For the wait, a refused set point is a failure and not a point that was not reached: it ends
    // at once with the controller's own message.
    ASSERT_EQ(Wait(above), WaitStatus::Failed);
    EXPECT_EQ(above.Message(), "the set point 10.5000 bar is above the maximum of 10.0000 bar; nothing was set");
    EXPECT_EQ(bench.Commands(), before);
    EXPECT_FALSE(bench.ControlOn());
}
