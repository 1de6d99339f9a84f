// The Windows back-end: the COM ports the registry names, and a COM port that
// a test script maps to a pseudo-terminal served by the simulated unit.

#include <gtest/gtest.h>

#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/DevLink.h"
#include "link/Replies.h"
#include "link/ports/ComPorts.h"
#include "link/ports/SystemPorts.h"
#include "link/ports/win32/PortDevices.h"
#include "link/ports/win32/PortListing.h"

namespace {

// A SERIALCOMM-shaped key of our own under the current user, removed
// afterwards; one per process, since CTest runs the tests side by side in one
// registry and one test's ports must not show in another's list.
class TestSerialCommKey {
public:
    TestSerialCommKey() : m_root(L"Software\\VornelTest" + std::to_wstring(GetCurrentProcessId())) {
        const std::wstring key = m_root + L"\\SERIALCOMM";
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    }
    ~TestSerialCommKey() {
        if (m_key) RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_root.c_str());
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
    std::wstring m_root;
    HKEY m_key = nullptr;
};

// A device of the Ports class made through the device manager, as a driver's
// installation would, and removed again.
class TestPortDevice {
public:
    TestPortDevice(const wchar_t* instanceId, const std::wstring& friendlyName, const std::wstring& portName) {
        m_set = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
        m_device.cbSize = sizeof m_device;
        m_made = SetupDiCreateDeviceInfoW(m_set, instanceId, &GUID_DEVCLASS_PORTS, nullptr, nullptr, 0, &m_device) &&
                 SetupDiRegisterDeviceInfo(m_set, &m_device, 0, nullptr, nullptr, nullptr);
        if (!m_made) return;
        if (!friendlyName.empty())
            SetupDiSetDeviceRegistryPropertyW(m_set, &m_device, SPDRP_FRIENDLYNAME,
                                              reinterpret_cast<const BYTE*>(friendlyName.c_str()),
                                              static_cast<DWORD>((friendlyName.size() + 1) * sizeof(wchar_t)));
        const HKEY key = SetupDiCreateDevRegKeyW(m_set, &m_device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
        if (key == INVALID_HANDLE_VALUE) return;
        if (!portName.empty())
            RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName.c_str()),
                           static_cast<DWORD>((portName.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    ~TestPortDevice() {
        if (m_made) SetupDiRemoveDevice(m_set, &m_device);
        SetupDiDestroyDeviceInfoList(m_set);
    }
    bool Made() const { return m_made; }

private:
    HDEVINFO m_set = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA m_device{};
    bool m_made = false;
};

const PortDevice* FindDevice(const std::vector<PortDevice>& devices, const std::string& instanceId) {
    for (const PortDevice& device : devices)
        if (device.instanceId == instanceId) return &device;
    return nullptr;
}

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

    const std::vector<PortInfo> ports = ListPortsFromKey(key.Key(), {});
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].comName, "COM1");
    EXPECT_EQ(ports[0].device, "\\\\.\\COM1");
    EXPECT_EQ(ports[0].stableName, "\\\\.\\COM1");
    EXPECT_EQ(ports[0].description, "\\Device\\Serial0");
    EXPECT_EQ(ports[1].comName, "COM3");
    EXPECT_EQ(ports[2].comName, "COM23");
    EXPECT_EQ(ports[2].description, "\\Device\\VCP0");
}

TEST(Win32PortListing, ThePortsAreDescribedAsTheDeviceManagerNamesThem) {
    TestSerialCommKey key;
    ASSERT_NE(key.Key(), nullptr);
    key.Text(L"\\Device\\VCP0", L"COM5");
    key.Text(L"\\Device\\Serial0", L"COM1");
    const std::vector<PortDevice> devices = {
        {"com5", "USB Serial Port (COM5)", "FTDIBUS\\VID_0403+PID_6001+A12345A\\0000"},  // case of the COM name aside
        {"COM7", "Another adapter (COM7)", "USB\\VID_067B&PID_2303\\5&1A2B3C&0&1"},      // not in SERIALCOMM
    };

    const std::vector<PortInfo> ports = ListPortsFromKey(key.Key(), devices);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].description, "\\Device\\Serial0");  // no device carries COM1
    EXPECT_EQ(ports[1].comName, "COM5");
    EXPECT_EQ(ports[1].description, "USB Serial Port (COM5) [0403:6001]");
}

TEST(Win32PortDevices, DescriptionsAPersonRecognises) {
    struct Case {
        PortDevice device;
        const char* description;
    };
    const Case cases[] = {
        {{"COM5", "USB Serial Port (COM5)", "USB\\VID_0403&PID_6001\\A12345"}, "USB Serial Port, serial A12345 [0403:6001]"},
        // a generated instance (it carries '&') is no serial number
        {{"COM6", "Prolific USB-to-Serial Comm Port (COM6)", "USB\\VID_067B&PID_2303\\5&1A2B3C&0&1"},
         "Prolific USB-to-Serial Comm Port [067b:2303]"},
        {{"COM7", "", "usb\\vid_10c4&pid_ea60\\0001"}, "USB serial adapter, serial 0001 [10c4:ea60]"},
        {{"COM1", "Communications Port (COM1)", "ACPI\\PNP0501\\0"}, "Communications Port"},
        {{"COM2", "", "ACPI\\PNP0501\\1"}, "serial port"},
        {{"COM3", "Odd (COM3) port", "USB\\VID_12&PID_XYZW"}, "Odd (COM3) port"},  // ids cut short or not hex
        {{"COM4", "Port (COM4)", "USB\\VID_0403&PID_6015"}, "Port [0403:6015]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribePortDevice(c.device), c.description) << c.device.instanceId;
}

TEST(Win32PortDevices, TheDeviceManagerIsAskedForPortsWithAComName) {
    const TestPortDevice adapter(L"ROOT\\PORTS\\9042", L"Test RS-485 adapter (COM42)", L"COM42");
    const TestPortDevice printer(L"ROOT\\PORTS\\9043", L"Printer Port (LPT3)", L"");
    ASSERT_TRUE(adapter.Made()) << GetLastError();
    ASSERT_TRUE(printer.Made()) << GetLastError();

    const std::vector<PortDevice> devices = ListPortDevices();
    const PortDevice* found = FindDevice(devices, "ROOT\\PORTS\\9042");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->portName, "COM42");
    EXPECT_EQ(found->friendlyName, "Test RS-485 adapter (COM42)");
    EXPECT_EQ(FindDevice(devices, "ROOT\\PORTS\\9043"), nullptr);  // no COM name: not a serial port
}

TEST(Win32Ports, ComNumbersNameTheWindowsDevices) {
    EXPECT_EQ(SystemComDevice(ComNumber(1)), "\\\\.\\COM1");
    EXPECT_EQ(SystemComDevice(ComNumber(16)), "\\\\.\\COM16");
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
    DevLink link(*opener);
    ASSERT_TRUE(link.Open(ComNumber(std::atoi(number)))) << link.LastError();
    EXPECT_EQ(link.SendStep(), SendResult::Idle);  // "J0280" went out in Open
    link.Send(EncodeStatus(link.BusAddress()));
    int sent = 0;
    while (link.SendStep() != SendResult::Done && sent < 64) ++sent;
    // The link never waits: it is asked until the reply from the other process
    // has come and been judged, for at most five seconds.
    link.SetRxTimeout(INT_MAX);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    ReceiveResult result = ReceiveResult::Wait;
    while (result == ReceiveResult::Wait && std::chrono::steady_clock::now() < deadline) result = link.ReceiveStep();
    EXPECT_EQ(result, ReceiveResult::Good) << link.Rx();
    LiveData live;
    DecodeStatus(link.TakeReply(), live);
    EXPECT_EQ(live.status, 82);
    EXPECT_TRUE(link.Close());
}
