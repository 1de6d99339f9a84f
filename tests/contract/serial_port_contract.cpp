// The serial port's contract, run against every back-end (the instantiations
// beside this file): opening and closing, a port that is not there named, a
// read of nothing answered at once, a request going out whole and its reply
// read in pieces no larger than asked for, and a line hung up.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "contract/SerialPortContract.h"
#include "link/Frames.h"
#include "link/Replies.h"
#include "model/unit/LiveData.h"

namespace {

constexpr int BUS_ADDRESS = 0x20;
// The factory unit's status, which every far end plays.
constexpr int FACTORY_STATUS = 82;

// Writes a status request; true when Write took every byte.
bool SendStatusRequest(SerialPort& port) {
    const std::string text = EncodeStatus(BUS_ADDRESS).text;
    return port.Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size())) ==
           static_cast<int>(text.size());
}

// A reply ends with its status line: "A<address><data>", LF, "19", LF.
bool WholeReply(const std::string& reply) { return std::count(reply.begin(), reply.end(), '\n') >= 2; }

// The reply, read `chunk` bytes at most at a time, until it is whole or the far
// end has had five seconds (the guard of a far end that never answers, not a
// measure: the reply comes in milliseconds). Each read larger than asked for
// fails the test.
std::string TakeReply(SerialPortRig& rig, SerialPort& port, int chunk) {
    std::string reply;
    uint8_t buffer[256];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!WholeReply(reply) && std::chrono::steady_clock::now() < deadline) {
        rig.Serve();
        const int n = port.Read(buffer, chunk);
        EXPECT_GE(n, 0) << "the line went away while the reply came";
        EXPECT_LE(n, chunk) << "a read gave more than it was asked for";
        if (n < 0) break;
        reply.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return reply;
}

int StatusIn(const std::string& reply) {
    LiveData live;
    DecodeStatus(reply, live);
    return live.status;
}

}  // namespace

TEST_P(SerialPortContract, AnOpenPortReadsNothingAtOnceUntilSomethingComes) {
    std::string error;
    const std::unique_ptr<SerialPort> port = Rig().Open(&error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_TRUE(port->IsUsable());
    uint8_t buffer[64];
    EXPECT_EQ(port->Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(port->Read(buffer, 0), 0);
    EXPECT_EQ(port->Write(buffer, 0), 0);  // a write of nothing sends nothing and is no error
    EXPECT_TRUE(port->IsUsable());
}

TEST_P(SerialPortContract, ARequestGoesOutWholeAndItsReplyIsReadInPiecesNoLargerThanAsked) {
    std::string error;
    const std::unique_ptr<SerialPort> port = Rig().Open(&error);
    ASSERT_NE(port, nullptr) << error;
    for (const int chunk : {1, 3, 256}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        ASSERT_TRUE(SendStatusRequest(*port));
        const std::string reply = TakeReply(Rig(), *port, chunk);
        ASSERT_TRUE(WholeReply(reply)) << reply;
        EXPECT_TRUE(ReplyComplete(FrameType::Status, reply)) << reply;
        EXPECT_EQ(StatusIn(reply), FACTORY_STATUS) << reply;
    }
}

TEST_P(SerialPortContract, APortClosedAndOpenedAgainTalksAgain) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("opening " + std::to_string(round + 1));
        std::string error;
        const std::unique_ptr<SerialPort> port = Rig().Open(&error);
        ASSERT_NE(port, nullptr) << error;
        ASSERT_TRUE(SendStatusRequest(*port));
        EXPECT_EQ(StatusIn(TakeReply(Rig(), *port, 256)), FACTORY_STATUS);
    }
}

TEST_P(SerialPortContract, APortWithNothingBehindItIsRefusedAndNamed) {
    std::string error;
    std::string name;
    EXPECT_EQ(Rig().OpenMissing(&error, &name), nullptr);
    EXPECT_NE(error.find(name + ": no such device"), std::string::npos) << error;
}

TEST_P(SerialPortContract, AHungUpLineIsNoLongerUsableAndSaysSo) {
    std::string error;
    const std::unique_ptr<SerialPort> port = Rig().Open(&error);
    ASSERT_NE(port, nullptr) << error;
    if (!Rig().HangUp()) GTEST_SKIP() << "the far end of this back-end cannot hang up from here";
    EXPECT_FALSE(port->IsUsable());
    uint8_t buffer[8] = {};
    EXPECT_EQ(port->Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(port->Write(buffer, 1), -1);
    EXPECT_FALSE(port->IsUsable());
}
