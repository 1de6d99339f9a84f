/*
 * Checks how the POSIX side turns a COM number into a device path, opens it as a serial port and
 * carries a link over it. Most tests that open a port point a VORNEL_COM variable at the slave
 * path of a pseudo-terminal and then open that COM number through the system opener. The test
 * plays the unit on the master side: it takes what the port wrote, sends replies back and closes
 * its end to act as a hang-up. No serial hardware is needed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PtyPair.h"
#include "link/DevLink.h"
#include "link/Replies.h"
#include "link/ports/ComAssignment.h"
#include "link/ports/ComPorts.h"
#include "link/ports/SystemPorts.h"
#include "support/ComNumberPrinting.h"
#include "support/ScopedEnv.h"

TEST(ComPortNames, EnvironmentMapsAPortElseTheSerialDevice) {
    // A mapping left in the caller's environment would win over the default path, so both
    // variables are cleared before the defaults are compared.
    unsetenv("VORNEL_COM3");
    unsetenv("VORNEL_COM0");
    EXPECT_EQ(ComNumber(1).Name(), "COM1");
    EXPECT_EQ(ComNumber(16).Name(), "COM16");
    // The default device number is the COM number less one, so COM1 is ttyS0 and COM3 is ttyS2.
    EXPECT_EQ(ComDevicePath(ComNumber(1)), "/dev/ttyS0");
    EXPECT_EQ(ComDevicePath(ComNumber(3)), "/dev/ttyS2");
    EXPECT_EQ(ComDevicePath(ComNumber(0)), "/dev/ttyS-1");
    EXPECT_EQ(ComDevicePath(ComNumber(INT_MIN)), "/dev/ttyS2147483647");  // wraps, as it always has
    {
        ScopedEnv map("VORNEL_COM3", "/dev/ttyUSB0");
        EXPECT_EQ(ComDevicePath(ComNumber(3)), "/dev/ttyUSB0");
        EXPECT_EQ(ComDevicePath(ComNumber(4)), "/dev/ttyS3");
    }
    {
        // An empty variable counts as no mapping, and the default path comes back.
        ScopedEnv empty("VORNEL_COM3", "");
        EXPECT_EQ(ComDevicePath(ComNumber(3)), "/dev/ttyS2");
    }
}

TEST(ComPortNames, TheVariablesOfCom1ToCom16NameTheirDevices) {
    EXPECT_EQ(ComVariableName(ComNumber(3)), "VORNEL_COM3");
    EXPECT_EQ(ComVariableName(ComNumber(16)), "VORNEL_COM16");
    EXPECT_EQ(ComVariableName(ComNumber(0)), "VORNEL_COM0");

    // Every variable this test reads starts out unset, and is put back after it.
    std::vector<std::string> names;
    // The range takes in one number on either side of 1 to 16, because 0 and 17 are set below to
    // show that they are ignored.
    for (int n = 0; n <= 17; ++n) names.push_back("VORNEL_COM" + std::to_string(n));
    std::vector<std::unique_ptr<ScopedEnv>> unset;
    // These guards are declared before the mappings below and so are destroyed after them, which
    // lets the caller's own values be the last ones restored.
    for (const std::string& name : names) unset.push_back(std::make_unique<ScopedEnv>(name.c_str(), nullptr));
    EXPECT_TRUE(ComOverridesFromEnvironment().empty());

    ScopedEnv first("VORNEL_COM1", "/dev/pts/4");
    ScopedEnv last("VORNEL_COM16", "/tmp/vornel16");
    ScopedEnv empty("VORNEL_COM5", "");
    ScopedEnv below("VORNEL_COM0", "/dev/pts/0");
    ScopedEnv above("VORNEL_COM17", "/dev/pts/17");
    EXPECT_EQ(ComOverridesFromEnvironment(),
              (ComNumberMap{{ComNumber(1), "/dev/pts/4"}, {ComNumber(16), "/tmp/vornel16"}}));
}

TEST(SystemPortOpener, RefusesWhatIsNotASerialPort) {
    // mkstemp writes the final name over the X's, so this must be a writable array.
    char file[] = "/tmp/vornel-link-notatty-XXXXXX";
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::unique_ptr<PortOpener> ports = MakeSystemPortOpener();
    PortOpener& opener = *ports;
    // Three different refusals: a character device that is no terminal, a regular file, and a path
    // that does not exist.
    for (const std::string& path : {std::string("/dev/null"), std::string(file), std::string("/nonexistent/tty")}) {
        ScopedEnv map("VORNEL_COM1", path);
        std::string error;
        EXPECT_EQ(opener.Open(ComNumber(1), &error), nullptr) << path;
        EXPECT_NE(error.find("COM1"), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    unlink(file);
    ScopedEnv none("VORNEL_COM0", "/nonexistent/tty0");
    std::string error;
    EXPECT_EQ(opener.Open(ComNumber(0), &error), nullptr);
}

TEST(SystemPortOpener, OneHolderAtATimeAndRawLineSettings) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ScopedEnv map("VORNEL_COM2", pty.Path());
    const std::unique_ptr<PortOpener> ports = MakeSystemPortOpener();
    PortOpener& opener = *ports;
    std::string error;
    std::unique_ptr<SerialPort> first = opener.Open(ComNumber(2), &error);
    ASSERT_NE(first, nullptr) << error;
    // The first port must still be held here, since its lifetime is what keeps the device in use.
    std::unique_ptr<SerialPort> second = opener.Open(ComNumber(2), &error);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error.find("in use"), std::string::npos) << error;

    // Look at the line settings through a plain descriptor (root passes TIOCEXCL).
    int fd = open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        termios tio{};
        ASSERT_EQ(tcgetattr(fd, &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B57600));
        EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B57600));
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        // Flow control would swallow bytes and the CR/LF translations would change them.
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR), 0u);
        // Canonical mode would hold input back until a line ends, and echo would send the unit's
        // replies back to it.
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
        // With both at zero a read returns at once, even with no bytes.
        EXPECT_EQ(tio.c_cc[VMIN], 0);
        EXPECT_EQ(tio.c_cc[VTIME], 0);
        close(fd);
    } else {
        EXPECT_EQ(errno, EBUSY);  // an ordinary user meets TIOCEXCL first
    }

    first.reset();
    std::unique_ptr<SerialPort> again = opener.Open(ComNumber(2), &error);
    EXPECT_NE(again, nullptr) << error;
}

TEST(SystemPortOpener, LinkSendsTheInitialisationFirstAndHearsTheReply) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ScopedEnv map("VORNEL_COM1", pty.Path());
    const std::unique_ptr<PortOpener> ports = MakeSystemPortOpener();
    PortOpener& opener = *ports;
    DevLink link(opener);
    ASSERT_TRUE(link.Open(ComNumber(1))) << link.LastError();
    EXPECT_EQ(pty.Take(), "J0280");
    EXPECT_EQ(link.SendStep(), SendResult::Idle);
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Wait);  // nothing yet, and no waiting for it

    link.Send(EncodeStatus(link.BusAddress()));
    // The bound keeps a link that never reports Done from hanging the test.
    for (int i = 0; i < 20 && link.SendStep() != SendResult::Done; ++i) {
    }
    EXPECT_EQ(pty.Take(), "S208600R07P?");
    // The explicit length keeps the NUL in the string, and the split literal stops the octal
    // escape from taking in the following 0.
    pty.Send(std::string("A2052\0", 6) + "0E1007080200\n19\n");
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Good);
    LiveData live;
    DecodeStatus(link.TakeReply(), live);
    // The reply carries hex digits: 52 is 82, and 0708 is 1800.
    EXPECT_EQ(live.status, 82);
    EXPECT_EQ(live.pos_L, 1800);

    // The unit's side hangs up: the next step sees it and drops the port.
    pty.CloseMaster();
    EXPECT_EQ(link.ReceiveStep(), ReceiveResult::Closed);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.SendStep(), SendResult::Closed);
}

TEST(SystemPortOpener, HungUpPortIsNoLongerUsable) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ScopedEnv map("VORNEL_COM1", pty.Path());
    const std::unique_ptr<PortOpener> ports = MakeSystemPortOpener();
    PortOpener& opener = *ports;
    std::string error;
    std::unique_ptr<SerialPort> port = opener.Open(ComNumber(1), &error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_TRUE(port->IsUsable());
    uint8_t buffer[8];
    // Zero means nothing has arrived yet, while -1 below means the line is gone.
    EXPECT_EQ(port->Read(buffer, sizeof buffer), 0);
    pty.CloseMaster();
    EXPECT_FALSE(port->IsUsable());
    EXPECT_EQ(port->Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(port->Write(buffer, 1), -1);
}
