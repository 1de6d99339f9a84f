// Opening a port on a POSIX system: the COM table's device is what opens, a
// re-plugged adapter is found under its stable name, and a port that cannot
// be opened says what to do about it.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    return ComPortTable([present] { return *present; }, [] { return ComNumberMap{}; });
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
    table.SetMap({{ComNumber(2), byId}});
    const std::unique_ptr<PortOpener> opener = MakeSystemPortOpener(&table);
    std::string error;
    std::unique_ptr<SerialPort> port = opener->Open(ComNumber(2), &error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_EQ(first.Take(), "");  // opening sends nothing; the link sends its init
    const uint8_t ping[] = {'S'};
    EXPECT_EQ(port->Write(ping, 1), 1);
    EXPECT_EQ(first.Take(), "S");
    port.reset();

    // Out and in again, now behind another device: the same COM2 reaches it.
    Relink(byId, second.Path());
    port = opener->Open(ComNumber(2), &error);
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
    table.SetMap({{ComNumber(3), folder.File("usb-gone-if00-port0")}, {ComNumber(2), adapter.stableName}});
    const std::unique_ptr<PortOpener> opener = MakeSystemPortOpener(&table);
    std::string error;
    EXPECT_EQ(opener->Open(ComNumber(3), &error), nullptr);
    EXPECT_EQ(error, "COM3 (" + folder.File("usb-gone-if00-port0") +
                         ": no such device; present: COM2 = /dev/ttyUSB0 FTDI FT232R USB UART, serial A1B2C3 "
                         "[0403:6001])");

    present.clear();
    EXPECT_EQ(opener->Open(ComNumber(3), &error), nullptr);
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

namespace {

// "failure|message" of opening `path` in a child that has no rights to it: root
// gives itself up (to nobody, no groups); a user takes its own rights away.
std::string OpenWithoutRights(const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(pipeFds[0]);
        bool dropped = true;
        if (geteuid() == 0) {
            dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        } else {
            dropped = chmod(path.c_str(), 0) == 0;
        }
        std::string text = "cannot drop rights";
        PortFailure failure = PortFailure::None;
        if (dropped) {
            std::unique_ptr<SerialPort> port = OpenSystemPort(path, &text, &failure);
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
    return answer;
}

}  // namespace

TEST(SystemPortOpening, PermissionDeniedSaysWhetherAGroupWouldHelp) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const std::string denied = std::to_string(static_cast<int>(PortFailure::Denied)) + "|";
    if (geteuid() != 0) {
        // The user's own device with no rights at all: no group would help.
        const std::string answer = OpenWithoutRights(pty.Path());
        chmod(pty.Path().c_str(), 0620);
        EXPECT_EQ(answer.rfind(denied + pty.Path() + ": permission denied; you may not open this device (it belongs to ",
                               0),
                  0u)
            << answer;
        return;
    }
    // root:root 0600 (as a device only root may use): joining root's group is no advice.
    ASSERT_EQ(chown(pty.Path().c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(pty.Path().c_str(), 0600), 0);
    EXPECT_EQ(OpenWithoutRights(pty.Path()),
              denied + pty.Path() + ": permission denied; you may not open this device (it belongs to root, group "
                                    "root, mode 0600); ask who looks after this computer for access");
    // A serial group that may read and write: joining it is the advice.
    const group* serialGroup = getgrnam("dialout");
    if (serialGroup == nullptr) GTEST_SKIP() << "no group dialout here";
    ASSERT_EQ(chown(pty.Path().c_str(), 0, serialGroup->gr_gid), 0);
    ASSERT_EQ(chmod(pty.Path().c_str(), 0660), 0);
    EXPECT_EQ(OpenWithoutRights(pty.Path()),
              denied + pty.Path() + ": permission denied; serial ports are for members of the group dialout: run "
                                    "'sudo usermod -aG dialout $USER', then log out and in again");
}

TEST(SystemPortOpening, AGroupIsNamedOnlyWhereJoiningItGivesAccess) {
    struct Case {
        const char* owner;
        const char* group;  // "" : a group without a name
        unsigned groupId;
        unsigned mode;
        const char* says;   // after "/dev/x: permission denied; "
    };
    const char* const noAccess = "you may not open this device (it belongs to ";
    const char* const ask = "); ask who looks after this computer for access";
    const Case cases[] = {
        {"root", "dialout", 20, 0660, "serial ports are for members of the group dialout: run 'sudo usermod -aG "
                                       "dialout $USER', then log out and in again"},
        {"root", "uucp", 14, 0660, "serial ports are for members of the group uucp: run 'sudo usermod -aG uucp "
                                    "$USER', then log out and in again"},
        {"root", "dialout", 20, 0666, "serial ports are for members of the group dialout: run 'sudo usermod -aG "
                                       "dialout $USER', then log out and in again"},
        {"root", "root", 0, 0600, "root, group root, mode 0600"},
        {"root", "root", 0, 0660, "root, group root, mode 0660"},    // root's group: never advice
        {"root", "wheel", 0, 0660, "root, group wheel, mode 0660"},  // group 0 by another name
        {"root", "tty", 5, 0620, "root, group tty, mode 0620"},      // the group may only write
        {"root", "dialout", 20, 0640, "root, group dialout, mode 0640"},
        {"root", "dialout", 20, 0600, "root, group dialout, mode 0600"},
        {"alice", "alice", 1000, 0600, "alice, group alice, mode 0600"},
        {"root", "", 4242, 0660, "root, group 4242, mode 0660"},     // no name to join by
    };
    for (const Case& c : cases) {
        DeviceAccess access;
        access.known = true;
        access.owner = c.owner;
        access.group = c.group;
        access.groupId = c.groupId;
        access.mode = c.mode;
        const std::string says = c.says;
        const std::string expected = "/dev/x: permission denied; " +
                                     (says.rfind("serial ports", 0) == 0 ? says : noAccess + says + ask);
        EXPECT_EQ(PermissionText("/dev/x", access), expected) << c.owner << " " << c.group << " " << c.mode;
    }
    EXPECT_EQ(PermissionText("/dev/x", DeviceAccess{}), "/dev/x: permission denied; you may not open this device");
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

// A copy of the console's device node (mknod elsewhere, any name) is the same
// line: it is known by its device number and refused before anything opens it.
TEST(KernelConsole, ACopyOfTheConsoleNodeIsKnownByItsNumber) {
    ScratchFolder root;
    root.Write("sys/class/tty/ttyS0/console", "Y\n");
    root.Write("sys/class/tty/ttyS0/dev", "4:64\n");
    root.Write("sys/class/tty/ttyS1/console", "N\n");
    root.Write("sys/class/tty/ttyS1/dev", "4:65\n");
    root.Write("sys/class/tty/ttyUSB0/dev", "188:0\n");
    ScratchFolder nodes;
    const std::string copy = nodes.File("mycom");
    if (mknod(copy.c_str(), S_IFCHR | 0600, makedev(4, 64)) != 0)
        GTEST_SKIP() << "mknod is not permitted here (" << std::strerror(errno) << ")";
    struct Case {
        const char* name;
        unsigned major, minor;
        bool console;
    };
    const Case cases[] = {
        {"second-line", 4, 65, false},   // ttyS1: not the console
        {"adapter", 188, 0, false},      // ttyUSB0
        {"console-copy", 5, 1, true},    // /dev/console
        {"tty-copy", 5, 0, true},        // /dev/tty
    };
    EXPECT_TRUE(IsKernelConsole(copy, root.Path()));
    fs::create_symlink(copy, nodes.File("link-to-copy"));
    EXPECT_TRUE(IsKernelConsole(nodes.File("link-to-copy"), root.Path()));
    for (const Case& c : cases) {
        const std::string node = nodes.File(c.name);
        ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0600, makedev(c.major, c.minor)), 0) << c.name;
        EXPECT_EQ(IsKernelConsole(node, root.Path()), c.console) << c.name;
    }
    // Not a device: the number of a plain file says nothing.
    nodes.Write("plain", "");
    EXPECT_FALSE(IsKernelConsole(nodes.File("plain"), root.Path()));
}

// The same against this system's own console, where one runs on a serial line:
// the copy is refused by OpenSystemPort without being opened (the assertion
// before it stops the test, so the console is never opened by a failing check).
TEST(KernelConsole, ACopyOfThisSystemsConsoleIsNeverOpened) {
    std::error_code ec;
    std::string numbers;
    for (fs::directory_iterator it("/sys/class/tty", ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream flag(it->path() / "console");
        char answer = '\0';
        std::ifstream dev(it->path() / "dev");
        if (flag.get(answer) && answer == 'Y' && std::getline(dev, numbers)) break;
        numbers.clear();
    }
    if (numbers.empty()) GTEST_SKIP() << "no tty here is marked as the kernel console";
    unsigned major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(numbers.c_str(), "%u:%u", &major, &minor), 2) << numbers;
    ScratchFolder nodes;
    const std::string copy = nodes.File("mycom");
    if (mknod(copy.c_str(), S_IFCHR | 0600, makedev(major, minor)) != 0)
        GTEST_SKIP() << "mknod is not permitted here (" << std::strerror(errno) << ")";
    ASSERT_TRUE(IsKernelConsole(copy));
    std::string error;
    PortFailure failure = PortFailure::None;
    EXPECT_EQ(OpenSystemPort(copy, &error, &failure), nullptr);
    EXPECT_EQ(failure, PortFailure::Busy);
    EXPECT_EQ(error, copy + ": the system's console runs on this line; the unit cannot be on it");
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
