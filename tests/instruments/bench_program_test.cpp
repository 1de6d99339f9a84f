// vornel-bench-sim driven through the instruments' real ports: its
// pseudo-terminals and loopback sockets, the faults played from its console,
// the port pulled, another device on the line, and a TCP peer that never answers.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>

#include "instruments/CurrentMeter.h"
#include "instruments/InstrumentPorts.h"
#include "instruments/PressureController.h"
#include "instruments/SetPointWait.h"
#include "support/ChildProcess.h"

namespace {

// The steady clock does not jump when the system time is set, so the time limits hold. Only
// differences between two values mean anything.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The link's timer: one tick every 10 ms.
void NextTick() { poll(nullptr, 0, 10); }

// Drives a request to its end by ticking it in real time. After 20 s it gives up and returns
// whatever status stands then, so a request that hangs fails the caller's check instead of
// blocking the run. The limit is ten times the 2000 ms that one answer may take.
InstrumentStatus Finish(PressureController& controller) {
    const int64_t end = NowMs() + 20000;
    while (controller.Busy() && NowMs() < end) {
        NextTick();
        controller.Tick(NowMs());
    }
    return controller.Status();
}

// Runs the simulator as a child process for the length of one test. The constructor collects the
// addresses it prints, Where hands them out by name, and Command plays faults on its console while
// the instruments talk to its ports.
class Bench {
public:
    explicit Bench(std::vector<std::string> args) : m_child(VORNEL_BENCH_SIM_PATH, std::move(args)) {
        std::string line;
        while (m_child.NextLine(&line, SimChild::START_MS) && line != "ready") {
            // Split at the first space only, so the value may hold spaces itself. A line without a
            // space is passed over.
            const size_t space = line.find(' ');
            if (space != std::string::npos) m_lines[line.substr(0, space)] = line.substr(space + 1);
        }
        m_ready = line == "ready";
    }
    // Asks the simulator to quit and waits for it, so that its ports do not outlive the test that
    // opened them.
    ~Bench() {
        m_child.Send("quit");
        m_child.Wait(WAIT_MS);
    }
    bool Ready() const { return m_ready; }
    // An unknown name gives an empty string and adds no entry to the map.
    std::string Where(const std::string& name) const {
        const auto found = m_lines.find(name);
        return found == m_lines.end() ? std::string() : found->second;
    }
    // A console command; its answer line.
    std::string Command(const std::string& line) { return m_child.Command(line); }

private:
    ChildProcess m_child;
    std::map<std::string, std::string> m_lines;
    bool m_ready = false;
};

// Returns null with the reason in error if the address cannot be parsed or the port cannot be
// opened. The port is opened here and not at the first request, so a refused connection shows at
// once. The controller owns the port, and where is also the name it uses in its messages.
std::unique_ptr<PressureController> Controller(const std::string& where, std::string* error) {
    InstrumentAddress address;
    if (!ParseInstrumentAddress(where, &address, error)) return nullptr;
    std::unique_ptr<SerialPort> port = OpenInstrumentPort(address, "", error);
    if (!port) return nullptr;
    return std::make_unique<PressureController>(std::move(port), ControllerTables().front(), where);
}

// The same steps for the meter, with the first of the meter tables.
std::unique_ptr<CurrentMeter> Meter(const std::string& where, std::string* error) {
    InstrumentAddress address;
    if (!ParseInstrumentAddress(where, &address, error)) return nullptr;
    std::unique_ptr<SerialPort> port = OpenInstrumentPort(address, "", error);
    if (!port) return nullptr;
    return std::make_unique<CurrentMeter>(std::move(port), MeterTables().front(), where);
}

// Finish for any instrument that has Busy, Tick and Status; the meter tests need it.
template <typename Instrument>
InstrumentStatus FinishAny(Instrument& instrument) {
    const int64_t end = NowMs() + 20000;
    while (instrument.Busy() && NowMs() < end) {
        NextTick();
        instrument.Tick(NowMs());
    }
    return instrument.Status();
}

}  // namespace

// The unit as vornel-cli sees it follows the controller's pressure, and the
// meter reads the current the unit drives.
TEST(BenchProgram, WithTheUnitThePointerFollowsThePressureAndTheMeterReadsTheLoop) {
    // Half of the 40 bar scale puts the pointer at 135.0 of 270.0 degrees. One step of 0.1 degrees
    // is only about 0.015 bar, so with the noise at 0 no random part can change the printed
    // position.
    Bench bench({"--unit", "--tau", "50", "--dwell", "100", "--full-scale", "40", "--noise", "0"});
    ASSERT_TRUE(bench.Ready());
    std::string error;
    std::unique_ptr<PressureController> controller = Controller(bench.Where("controller"), &error);
    ASSERT_TRUE(controller) << error;
    SetPointWait wait(*controller, 20.0, PressureUnit::Bar, 20000);
    wait.Start(NowMs());
    while (wait.Tick(NowMs()) == WaitStatus::Busy) NextTick();
    ASSERT_EQ(wait.Status(), WaitStatus::Reached) << wait.Message();
    ChildProcess status(VORNEL_CLI_PATH, {"status", "--port", bench.Where("unit"), "--timeout", "2"});
    // The child must have ended before its output is searched, otherwise the text could still be
    // incomplete.
    ASSERT_EQ(status.Wait(), 0) << status.err;
    EXPECT_NE(status.out.find("Pointer pos: 135.0 deg"), std::string::npos) << status.out;
    const size_t output = status.out.find("Output: ");
    ASSERT_NE(output, std::string::npos) << status.out;
    // Skips the 8 characters of "Output: "; stod then stops at the first character that is not
    // part of the number.
    const double unitMa = std::stod(status.out.substr(output + 8));
    std::unique_ptr<CurrentMeter> meter = Meter(bench.Where("meter"), &error);
    ASSERT_TRUE(meter) << error;
    // The bench meter answers a reading with an error until it has been configured.
    ASSERT_TRUE(meter->BeginConfigure(NowMs()));
    ASSERT_EQ(FinishAny(*meter), InstrumentStatus::Done) << meter->Message();
    ASSERT_TRUE(meter->BeginRead(NowMs()));
    ASSERT_EQ(FinishAny(*meter), InstrumentStatus::Done) << meter->Message();
    // The allowance is one 1/200 mA step of the loop's DAC.
    EXPECT_NEAR(meter->CurrentMa(), unitMa, 0.005);
}

// The parameter is the name of an address line, so the same test runs once over the
// pseudo-terminal and once over the TCP socket.
class BenchProgramWay : public ::testing::TestWithParam<const char*> {};

TEST_P(BenchProgramWay, APointIsReachedAndTheControllerVented) {
    Bench bench({"--tcp", "--tau", "100", "--dwell", "200"});
    ASSERT_TRUE(bench.Ready());
    std::string error;
    std::unique_ptr<PressureController> controller = Controller(bench.Where(GetParam()), &error);
    ASSERT_TRUE(controller) << error;
    ASSERT_TRUE(controller->BeginIdentify(NowMs()));
    ASSERT_EQ(Finish(*controller), InstrumentStatus::Done) << controller->Message();
    EXPECT_EQ(controller->Identity().model, "SIM-PC100");
    SetPointWait wait(*controller, 6.0, PressureUnit::Bar, 20000);
    wait.Start(NowMs());
    while (wait.Tick(NowMs()) == WaitStatus::Busy) NextTick();
    ASSERT_EQ(wait.Status(), WaitStatus::Reached) << wait.Message();
    EXPECT_NEAR(wait.Last().pressure, 6.0, 0.03);
    ASSERT_TRUE(controller->BeginVent(NowMs()));
    ASSERT_EQ(Finish(*controller), InstrumentStatus::Done) << controller->Message();
    // Asks the simulator itself: the controller's Done says only that the request went through,
    // not that the pressure was let off.
    EXPECT_NE(bench.Command("status").find("control off, vented yes"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BenchProgram, BenchProgramWay, ::testing::Values("controller", "controller-tcp"));

// One fault as console commands: play starts it, undo brings the bench back to normal answers. The
// name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct ConsoleFault {
    const char* name;
    const char* play;
    const char* undo;
    InstrumentStatus status;
    bool identify;  // the fault meets *IDN? (else a reading)
};

class BenchProgramFault : public ::testing::TestWithParam<ConsoleFault> {};

// One bench serves both ways in turn, with a new controller for each. The fault is played after
// the port is open and before the request. The same controller object must then complete a further
// request, so a fault may not leave it stuck.
TEST_P(BenchProgramFault, EndsTheRequestWithItsStatusAndTheNextOneWorksAgain) {
    Bench bench({"--tcp"});
    ASSERT_TRUE(bench.Ready());
    for (const char* way : {"controller", "controller-tcp"}) {
        std::string error;
        std::unique_ptr<PressureController> controller = Controller(bench.Where(way), &error);
        ASSERT_TRUE(controller) << error;
        // A console answer that begins with "ok " means the command was taken; without this check
        // a mistyped fault would look like an instrument that works.
        ASSERT_EQ(bench.Command(GetParam().play).rfind("ok ", 0), 0u);
        if (GetParam().identify) {
            ASSERT_TRUE(controller->BeginIdentify(NowMs()));
        } else {
            ASSERT_TRUE(controller->BeginRead(NowMs()));
        }
        EXPECT_EQ(Finish(*controller), GetParam().status) << way << ": " << controller->Message();
        EXPECT_NE(controller->Message().find("the pressure controller on " + bench.Where(way)), std::string::npos)
            << controller->Message();
        // Nothing of a failed answer may be kept: identity and reading still have their starting
        // values.
        EXPECT_TRUE(controller->Identity().model.empty()) << way;
        EXPECT_DOUBLE_EQ(controller->Reading().pressure, 0.0) << way;
        ASSERT_EQ(bench.Command(GetParam().undo).rfind("ok ", 0), 0u);
        // A reply that came too late is not taken for the next one's.
        poll(nullptr, 0, 600);
        ASSERT_TRUE(controller->BeginIdentify(NowMs()));
        EXPECT_EQ(Finish(*controller), InstrumentStatus::Done) << way << ": " << controller->Message();
    }
}

// Where the fault needs no switching off, undo is "controller late 0", which sets no delay and
// answers ok, so the test needs no special case. V01 lacks the four fields of an identity, and
// A,B,C,D has them, so the identification after it succeeds.
INSTANTIATE_TEST_SUITE_P(
    BenchProgram, BenchProgramFault,
    ::testing::Values(
        ConsoleFault{"Silence", "controller mute on", "controller mute off", InstrumentStatus::NoAnswer, true},
        ConsoleFault{"Late", "controller late 2400", "controller late 0", InstrumentStatus::NoAnswer, false},
        ConsoleFault{"Garbage", "controller garbage 1", "controller late 0", InstrumentStatus::WrongInstrument, true},
        ConsoleFault{"GarbageForAReading", "controller garbage 2", "controller late 0", InstrumentStatus::Garbled,
                     false},
        ConsoleFault{"HalfLine", "controller half 1", "controller late 0", InstrumentStatus::Garbled, false},
        ConsoleFault{"ErrorInTheQueue", "controller error -310", "controller late 0", InstrumentStatus::DeviceError,
                     false},
        ConsoleFault{"AnotherDevice", "controller idn V01", "controller idn A,B,C,D",
                     InstrumentStatus::WrongInstrument, true}),
    [](const ::testing::TestParamInfo<ConsoleFault>& info) { return std::string(info.param.name); });

TEST(BenchProgram, ThePortGoneMidRequestEndsItAsPortGone) {
    Bench bench({"--tcp"});
    ASSERT_TRUE(bench.Ready());
    std::string error;
    std::unique_ptr<PressureController> pty = Controller(bench.Where("controller"), &error);
    ASSERT_TRUE(pty) << error;
    std::unique_ptr<PressureController> tcp = Controller(bench.Where("controller-tcp"), &error);
    ASSERT_TRUE(tcp) << error;
    // 1500 ms is below the 2000 ms limit: both requests are still waiting when the port goes, and
    // neither has timed out yet.
    ASSERT_EQ(bench.Command("controller late 1500").rfind("ok ", 0), 0u);
    ASSERT_TRUE(pty->BeginRead(NowMs()));
    ASSERT_TRUE(tcp->BeginRead(NowMs()));
    ASSERT_EQ(bench.Command("controller gone"), "ok controller gone");
    EXPECT_EQ(Finish(*pty), InstrumentStatus::PortGone) << pty->Message();
    // This controller was not ticked while the first one finished; it has to notice the closed
    // socket on its own ticks.
    EXPECT_EQ(Finish(*tcp), InstrumentStatus::PortGone) << tcp->Message();
    EXPECT_EQ(tcp->Message(), "the pressure controller on " + bench.Where("controller-tcp") +
                                  " went away (its port closed) at ':UNIT:PRES?'");
}

TEST(BenchProgram, TheUnitOnTheControllersPortIsNoControllerAndNothingIsTakenFromIt) {
    SimChild unit(VORNEL_SIM_PATH, {});
    ASSERT_FALSE(unit.Device().empty());
    std::string error;
    std::unique_ptr<PressureController> controller = Controller(unit.Device(), &error);
    ASSERT_TRUE(controller) << error;
    ASSERT_TRUE(controller->BeginIdentify(NowMs()));
    const InstrumentStatus status = Finish(*controller);
    // Either result is right: it depends on whether the unit sends anything back to a question it
    // does not know.
    EXPECT_TRUE(status == InstrumentStatus::NoAnswer || status == InstrumentStatus::WrongInstrument)
        << InstrumentStatusName(status) << ": " << controller->Message();
    EXPECT_TRUE(controller->Identity().maker.empty());
}

TEST(BenchProgram, ATcpPeerThatAcceptsAndNeverAnswersIsNoAnswer) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still zero, so the system picks a free one; getsockname reads it back
    // for the address below.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string where = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    std::string error;
    // The system completes the connection from the listen queue, so opening the port succeeds
    // before accept is called in this same thread.
    std::unique_ptr<PressureController> controller = Controller(where, &error);
    ASSERT_TRUE(controller) << error;
    const int peer = accept(listener, nullptr, nullptr);  // accepted, and never a byte back
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(controller->BeginIdentify(NowMs()));
    EXPECT_EQ(Finish(*controller), InstrumentStatus::NoAnswer);
    EXPECT_EQ(controller->Message(), "the pressure controller on " + where + " did not answer '*IDN?' within 2000 ms");
    // Both sockets must be closed: with the listener still open, the connection attempt below
    // would be accepted into its queue.
    close(peer);
    close(listener);
    // Nothing listens there any more: the connection is refused at once.
    EXPECT_FALSE(Controller(where, &error));
    EXPECT_EQ(error, "127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + ": Connection refused");
}

TEST(BenchProgram, OptionsAndConsoleMistakesAreNamed) {
    ChildProcess wrong(VORNEL_BENCH_SIM_PATH, {"--tau", "x"});
    EXPECT_EQ(wrong.Wait(), 2);
    EXPECT_NE(wrong.err.find("vornel-bench-sim: --tau takes a number"), std::string::npos) << wrong.err;
    Bench bench({});
    ASSERT_TRUE(bench.Ready());
    // A value out of range is answered like an unknown command, with the whole line repeated. The
    // next command shows that the console goes on working.
    EXPECT_EQ(bench.Command("controller leak -1").rfind("error: unknown command 'controller leak -1'", 0), 0u);
    EXPECT_EQ(bench.Command("controller leak 0.5"), "ok controller leak 0.5000 bar/s");
}
