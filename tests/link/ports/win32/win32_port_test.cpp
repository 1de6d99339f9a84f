// The Windows back-end: the COM ports the registry names, and a COM port that
// a test script maps to a pseudo-terminal served by the simulated unit.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/DevLink.h"
#include "link/ports/ComPorts.h"
#include "link/ports/SystemPorts.h"
#include "link/ports/win32/PortListing.h"

namespace {

constexpr wchar_t TEST_KEY[] = L"Software\\VornelTest\\SERIALCOMM";

// A SERIALCOMM-shaped key of our own under the current user, removed afterwards.
class TestSerialCommKey {
public:
    TestSerialCommKey() { RegCreateKeyExW(HKEY_CURRENT_USER, TEST_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr); }
    ~TestSerialCommKey() {
        if (m_key) RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VornelTest");
    }
    void Text(const wchar_t* name, const std::wstring& value) {
        RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    void Number(const wchar_t* name, DWORD value) {
        RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    HKEY Key() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace

TEST(Win32PortListing, TheRegistryNamesThePortsInNumberOrder) {
    TestSerialCommKey key;
    ASSERT_NE(key.Key(), nullptr);
    key.Text(L"\\Device\\VCP0", L"COM23");
    key.Text(L"\\Device\\Serial0", L"COM1");
    key.Text(L"\\Device\\Serial1", L"COM3");
    key.Number(L"\\Device\\Odd", 7);                       // not a text: not a port
    key.Text(L"\\Device\\Printer", L"LPT1");               // not a COM port
    key.Text(L"\\Device\\Long", std::wstring(400, L'9'));  // longer than any COM name

    const std::vector<PortInfo> ports = ListPortsFromKey(key.Key());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].comName, "COM1");
    EXPECT_EQ(ports[0].device, "\\\\.\\COM1");
    EXPECT_EQ(ports[0].stableName, "\\\\.\\COM1");
    EXPECT_EQ(ports[0].description, "\\Device\\Serial0");
    EXPECT_EQ(ports[1].comName, "COM3");
    EXPECT_EQ(ports[2].comName, "COM23");
    EXPECT_EQ(ports[2].description, "\\Device\\VCP0");
}

TEST(Win32Ports, ComNumbersNameTheWindowsDevices) {
    EXPECT_EQ(SystemComDevice(0), "\\\\.\\COM1");
    EXPECT_EQ(SystemComDevice(15), "\\\\.\\COM16");
    std::string error;
    PortFailure failure = PortFailure::None;
    EXPECT_EQ(OpenSystemPort("\\\\.\\COM250", &error, &failure), nullptr);
    EXPECT_EQ(failure, PortFailure::Missing);
    EXPECT_EQ(error, "\\\\.\\COM250: no such device");
}

// Needs VORNEL_TEST_COM (e.g. 9): scripts/test-windows.sh maps that COM port
// to a pseudo-terminal on which vornel-sim serves a factory unit.
TEST(Win32Ports, TheLinkTalksToTheUnitOnAMappedComPort) {
    const char* number = std::getenv("VORNEL_TEST_COM");
    if (number == nullptr || number[0] == '\0') GTEST_SKIP() << "no COM port mapped to the simulated unit";
    const std::unique_ptr<PortOpener> opener = MakeSystemPortOpener();
    CDevLink link(*opener);
    const int index = std::atoi(number) - 1;
    ASSERT_EQ(link.Open(index), 1) << link.m_strLastError;
    EXPECT_EQ(link.SendStep(), SEND_IDLE);  // "J0280" went out in Open
    link.BuildFrame(CMD_STATUS);
    int sent = 0;
    while (link.SendStep() != SEND_DONE && sent < 64) ++sent;
    // The link never waits: it is asked until the reply from the other process
    // has come and been judged, for at most five seconds.
    link.m_nRxTimeout = INT_MAX;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int result = RECV_WAIT;
    while (result == RECV_WAIT && std::chrono::steady_clock::now() < deadline) result = link.ReceiveStep();
    EXPECT_EQ(result, RECV_GOOD) << link.m_rx;
    link.DecodeReply(CMD_STATUS);
    EXPECT_EQ(link.m_live.status, 82);
    EXPECT_EQ(link.Close(), 1);
}
