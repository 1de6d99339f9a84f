// Opening a port on a POSIX system: the COM table's device is what opens, a
// re-plugged adapter is found under its stable name, and a port that cannot
// be opened says what to do about it.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PtyPair.h"
#include "link/ports/ComPortTable.h"
#include "link/ports/SystemPorts.h"
#include "link/ports/posix/KernelConsole.h"
#include "link/ports/posix/OpenFailure.h"
#include "link/ports/posix/PortHolders.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// A table with nothing present but what the test lists, and no variables.
ComPortTable QuietTable(std::vector<PortInfo>* present) {
    return ComPortTable([present] { return *present; }, [] { return ComOverrides{}; });
}

void Relink(const std::string& link, const std::string& target) {
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(target, link);
}

}  // namespace

TEST(SystemPortOpening, ANumberGivenToAnAdapterOpensItAfterARePlug) {
    PtyPair first, second;
    ASSERT_TRUE(first.Ok() && second.Ok());
    ScratchFolder folder;
    const std::string byId = folder.File("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    Relink(byId, first.Path());

    std::vector<PortInfo> present;
    ComPortTable table = QuietTable(&present);
    table.SetMap({{2, byId}});
    const std::unique_ptr<PortOpener> opener = MakeSystemPortOpener(&table);
    std::string error;
    std::unique_ptr<SerialPort> port = opener->Open(1, &error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_EQ(first.Take(), "");  // opening sends nothing; the link sends its init
    const uint8_t ping[] = {'S'};
    EXPECT_EQ(port->Write(ping, 1), 1);
    EXPECT_EQ(first.Take(), "S");
    port.reset();

    // Out and in again, now behind another device: the same COM2 reaches it.
    Relink(byId, second.Path());
    port = opener->Open(1, &error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_EQ(port->Write(ping, 1), 1);
    EXPECT_EQ(second.Take(), "S");
    EXPECT_EQ(first.Take(), "");
}

TEST(SystemPortOpening, AMissingDeviceListsThePortsThatArePresent) {
    ScratchFolder folder;
    PortInfo adapter;
    adapter.device = "/dev/ttyUSB0";
    adapter.stableName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    adapter.description = "FTDI FT232R USB UART, serial A1B2C3 [0403:6001]";
    std::vector<PortInfo> present = {adapter};
    ComPortTable table = QuietTable(&present);
    table.SetMap({{3, folder.File("usb-gone-if00-port0")}, {2, adapter.stableName}});
    const std::unique_ptr<PortOpener> opener = MakeSystemPortOpener(&table);
    std::string error;
    EXPECT_EQ(opener->Open(2, &error), nullptr);
    EXPECT_EQ(error, "COM3 (" + folder.File("usb-gone-if00-port0") +
                         ": no such device; present: COM2 = /dev/ttyUSB0 FTDI FT232R USB UART, serial A1B2C3 "
                         "[0403:6001])");

    present.clear();
    EXPECT_EQ(opener->Open(2, &error), nullptr);
    EXPECT_NE(error.find("; present: no serial port is present)"), std::string::npos) << error;
}

TEST(SystemPortOpening, APortHeldByAnotherProgramNamesIt) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    std::string error;
    std::unique_ptr<SerialPort> held = OpenSystemPort(pty.Path(), &error);
    ASSERT_NE(held, nullptr) << error;
    PortFailure failure = PortFailure::None;
    EXPECT_EQ(OpenSystemPort(pty.Path(), &error, &failure), nullptr);
    EXPECT_EQ(failure, PortFailure::Busy);
    // This test program holds it; /proc tells its name and number.
    const std::string self = fs::read_symlink("/proc/self/exe").filename().string().substr(0, 15);
    EXPECT_EQ(error, pty.Path() + ": in use by another program (" + self + ", pid " + std::to_string(getpid()) +
                         "); close it there first");
}

TEST(SystemPortOpening, PermissionDeniedNamesTheGroupToJoin) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // A real refusal: root gives itself up in a child; a user takes its own rights away.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        bool dropped = true;
        if (geteuid() == 0) {
            dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        } else {
            dropped = chmod(pty.Path().c_str(), 0) == 0;
        }
        std::string text = "cannot drop rights";
        PortFailure failure = PortFailure::None;
        if (dropped) {
            std::unique_ptr<SerialPort> port = OpenSystemPort(pty.Path(), &text, &failure);
            if (port) text = "opened";
        }
        text = std::to_string(static_cast<int>(failure)) + "|" + text;
        ssize_t written = write(pipeFds[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    chmod(pty.Path().c_str(), 0620);

    const std::string group = DeviceGroup(pty.Path());
    EXPECT_EQ(answer, std::to_string(static_cast<int>(PortFailure::Denied)) + "|" + pty.Path() +
                          ": permission denied; serial ports are for members of the group " + group +
                          ": run 'sudo usermod -aG " + group + " $USER', then log out and in again");
    EXPECT_EQ(PermissionText("/dev/ttyUSB0", "dialout"),
              "/dev/ttyUSB0: permission denied; serial ports are for members of the group dialout: run 'sudo "
              "usermod -aG dialout $USER', then log out and in again");
}

TEST(SystemPortOpening, OtherFailuresAreSortedByWhatToDo) {
    struct Case {
        int err;
        PortFailure failure;
        const char* says;
    };
    const Case cases[] = {
        {ENOENT, PortFailure::Missing, "/dev/x: no such device"},
        {ENXIO, PortFailure::Missing, "/dev/x: no such device"},
        {ENODEV, PortFailure::Missing, "/dev/x: no such device"},
        {EBUSY, PortFailure::Busy, "/dev/x: in use by another program"},
        {EIO, PortFailure::Other, "/dev/x: cannot open the device ("},
    };
    for (const Case& c : cases) {
        PortFailure failure = PortFailure::None;
        const std::string text = OpenFailureText("/dev/x", c.err, &failure);
        EXPECT_EQ(failure, c.failure) << c.err;
        EXPECT_EQ(text.rfind(c.says, 0), 0u) << text;
    }
}

TEST(KernelConsole, TheConsoleLineIsRecognisedAndNeverOpened) {
    ScratchFolder root;
    root.Write("sys/class/tty/ttyS0/console", "Y\n");
    root.Write("sys/class/tty/ttyS1/console", "N\n");
    root.Write("dev/ttyS0", "");
    root.Write("dev/ttyS1", "");
    root.Write("dev/ttyUSB0", "");
    fs::create_symlink(root.File("dev/ttyS0"), root.File("dev/to-the-console"));
    EXPECT_TRUE(IsKernelConsole(root.File("dev/ttyS0"), root.Path()));
    EXPECT_TRUE(IsKernelConsole(root.File("dev/to-the-console"), root.Path()));
    EXPECT_FALSE(IsKernelConsole(root.File("dev/ttyS1"), root.Path()));
    EXPECT_FALSE(IsKernelConsole(root.File("dev/ttyUSB0"), root.Path()));
    EXPECT_TRUE(IsKernelConsole("/dev/console", root.Path()));
    EXPECT_TRUE(IsKernelConsole("/dev/tty", root.Path()));

    // The opener refuses a console by its name before opening anything (here a
    // plain file, which it would otherwise refuse only after opening it).
    root.Write("console", "");
    std::string error;
    PortFailure failure = PortFailure::None;
    EXPECT_EQ(OpenSystemPort(root.File("console"), &error, &failure), nullptr);
    EXPECT_EQ(failure, PortFailure::Busy);
    EXPECT_EQ(error, root.File("console") + ": the system's console runs on this line; the unit cannot be on it");
}

TEST(PortHolders, FoundThroughTheDescriptorsOfEachProcess) {
    ScratchFolder proc;
    proc.Write("dev/ttyUSB0", "");
    const std::string device = proc.File("dev/ttyUSB0");
    proc.Write("123/comm", "minicom\n");
    proc.Write("77/comm", "picocom\n");
    proc.Write("9/comm", "bash\n");
    proc.Write("self/comm", "not a process\n");
    fs::create_directories(proc.File("123/fd"));
    fs::create_directories(proc.File("77/fd"));
    fs::create_directories(proc.File("9/fd"));
    fs::create_directories(proc.File("self/fd"));
    fs::create_symlink(device, proc.File("123/fd/3"));
    fs::create_symlink(device, proc.File("123/fd/4"));
    fs::create_symlink(device, proc.File("77/fd/5"));
    fs::create_symlink("/dev/null", proc.File("9/fd/0"));
    fs::create_symlink(device, proc.File("self/fd/1"));

    const std::vector<PortHolder> holders = FindPortHolders(device, proc.Path());
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0].pid, 77);
    EXPECT_EQ(holders[0].name, "picocom");
    EXPECT_EQ(holders[1].pid, 123);
    EXPECT_EQ(holders[1].name, "minicom");
    EXPECT_TRUE(FindPortHolders(proc.File("dev/none"), proc.Path()).empty());
    EXPECT_TRUE(FindPortHolders(device, proc.File("no-proc")).empty());
}
