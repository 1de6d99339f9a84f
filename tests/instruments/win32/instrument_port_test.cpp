// The Windows forms of the instruments' ports: COM names in their spellings,
// and the Winsock socket against a loopback peer that never answers or goes away.

#include <gtest/gtest.h>

#include <winsock2.h>

#include <chrono>
#include <thread>

#include "instruments/InstrumentPorts.h"
#include "instruments/PressureController.h"

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

InstrumentStatus Finish(PressureController& controller) {
    const int64_t end = NowMs() + 20000;
    while (controller.Busy() && NowMs() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        controller.Tick(NowMs());
    }
    return controller.Status();
}

class Listener {
public:
    Listener() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, 1);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() {
        closesocket(m_socket);
        WSACleanup();
    }
    int Port() const { return m_port; }
    SOCKET Accept() { return accept(m_socket, nullptr, nullptr); }

private:
    SOCKET m_socket;
    int m_port = 0;
};

}  // namespace

TEST(InstrumentPortWin32, AComPortIsTheSameUnderItsSpellings) {
    EXPECT_TRUE(SameDevice("\\\\.\\COM4", "com4"));
    EXPECT_TRUE(SameDevice("COM4:", "\\\\.\\COM4"));
    EXPECT_FALSE(SameDevice("COM4", "COM14"));
    InstrumentAddress address;
    std::string error;
    ASSERT_TRUE(ParseInstrumentAddress("\\\\.\\com3@scpi", &address, &error));
    EXPECT_FALSE(RefuseInstrumentPort(address, "COM3").empty());
}

TEST(InstrumentPortWin32, APeerThatNeverAnswersIsNoAnswerAndOneThatGoesIsPortGone) {
    Listener listener;
    const std::string where = "tcp:127.0.0.1:" + std::to_string(listener.Port());
    InstrumentAddress address;
    std::string error;
    ASSERT_TRUE(ParseInstrumentAddress(where, &address, &error));
    std::unique_ptr<SerialPort> port = OpenInstrumentPort(address, "COM1", &error);
    ASSERT_TRUE(port) << error;
    const SOCKET peer = listener.Accept();
    PressureController controller(std::move(port), ControllerTables().front(), where);
    ASSERT_TRUE(controller.BeginIdentify(NowMs()));
    EXPECT_EQ(Finish(controller), InstrumentStatus::NoAnswer);
    EXPECT_EQ(controller.Message(), "the pressure controller on " + where + " did not answer '*IDN?' within 2000 ms");
    ASSERT_TRUE(controller.BeginIdentify(NowMs()));
    closesocket(peer);
    EXPECT_EQ(Finish(controller), InstrumentStatus::PortGone) << controller.Message();
}
