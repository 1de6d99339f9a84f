#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "link/DevLink.h"
#include "link/ports/ComPorts.h"
#include "link/ports/SystemPorts.h"

namespace {

// The far end of a pseudo-terminal, playing the unit's side of the cable.
class PtyPair {
public:
    PtyPair() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        char name[128];
        if (ptsname_r(m_master, name, sizeof name) != 0) return;
        m_path = name;
        termios tio{};
        tcgetattr(m_master, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_master, TCSANOW, &tio);
    }
    ~PtyPair() { CloseMaster(); }
    bool Ok() const { return m_master >= 0 && !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    void CloseMaster() {
        if (m_master >= 0) close(m_master);
        m_master = -1;
    }
    void Send(const std::string& text) { ASSERT_EQ(write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    // What the link sent, waiting up to a second for the first bytes.
    std::string Take() {
        std::string got;
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return got;
        char buffer[256];
        for (;;) {
            p.revents = 0;
            if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
            ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

private:
    int m_master = -1;
    std::string m_path;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name, m_old.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

}  // namespace

TEST(ComPortNames, EnvironmentMapsAPortElseTheSerialDevice) {
    unsetenv("VORNEL_COM3");
    unsetenv("VORNEL_COM0");
    EXPECT_EQ(ComPortName(0), "COM1");
    EXPECT_EQ(ComPortName(15), "COM16");
    EXPECT_EQ(ComDevicePath(0), "/dev/ttyS0");
    EXPECT_EQ(ComDevicePath(2), "/dev/ttyS2");
    EXPECT_EQ(ComDevicePath(-1), "/dev/ttyS-1");
    {
        ScopedEnv map("VORNEL_COM3", "/dev/ttyUSB0");
        EXPECT_EQ(ComDevicePath(2), "/dev/ttyUSB0");
        EXPECT_EQ(ComDevicePath(3), "/dev/ttyS3");
    }
    {
        ScopedEnv empty("VORNEL_COM3", "");
        EXPECT_EQ(ComDevicePath(2), "/dev/ttyS2");
    }
}

TEST(SystemPortOpener, RefusesWhatIsNotASerialPort) {
    char file[] = "/tmp/vornel-link-notatty-XXXXXX";
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::unique_ptr<PortOpener> ports = MakeSystemPortOpener();
    PortOpener& opener = *ports;
    for (const std::string& path : {std::string("/dev/null"), std::string(file), std::string("/nonexistent/tty")}) {
        ScopedEnv map("VORNEL_COM1", path);
        std::string error;
        EXPECT_EQ(opener.Open(0, &error), nullptr) << path;
        EXPECT_NE(error.find("COM1"), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    unlink(file);
    ScopedEnv none("VORNEL_COM0", "/nonexistent/tty0");
    std::string error;
    EXPECT_EQ(opener.Open(-1, &error), nullptr);
}

TEST(SystemPortOpener, OneHolderAtATimeAndRawLineSettings) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ScopedEnv map("VORNEL_COM2", pty.Path());
    const std::unique_ptr<PortOpener> ports = MakeSystemPortOpener();
    PortOpener& opener = *ports;
    std::string error;
    std::unique_ptr<SerialPort> first = opener.Open(1, &error);
    ASSERT_NE(first, nullptr) << error;
    std::unique_ptr<SerialPort> second = opener.Open(1, &error);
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
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(tio.c_cc[VMIN], 0);
        EXPECT_EQ(tio.c_cc[VTIME], 0);
        close(fd);
    } else {
        EXPECT_EQ(errno, EBUSY);  // an ordinary user meets TIOCEXCL first
    }

    first.reset();
    std::unique_ptr<SerialPort> again = opener.Open(1, &error);
    EXPECT_NE(again, nullptr) << error;
}

TEST(SystemPortOpener, LinkSendsTheInitialisationFirstAndHearsTheReply) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ScopedEnv map("VORNEL_COM1", pty.Path());
    const std::unique_ptr<PortOpener> ports = MakeSystemPortOpener();
    PortOpener& opener = *ports;
    CDevLink link(opener);
    ASSERT_EQ(link.Open(0), 1) << link.m_strLastError;
    EXPECT_EQ(pty.Take(), "J0280");
    EXPECT_EQ(link.SendStep(), SEND_IDLE);
    EXPECT_EQ(link.ReceiveStep(), RECV_WAIT);  // nothing yet, and no waiting for it

    link.BuildFrame(CMD_STATUS);
    for (int i = 0; i < 20 && link.SendStep() != SEND_DONE; ++i) {
    }
    EXPECT_EQ(pty.Take(), "S208600R07P?");
    pty.Send(std::string("A2052\0", 6) + "0E1007080200\n19\n");
    EXPECT_EQ(link.ReceiveStep(), RECV_GOOD);
    link.DecodeReply(CMD_STATUS);
    EXPECT_EQ(link.m_live.status, 82);
    EXPECT_EQ(link.m_live.pos_L, 1800);

    // The unit's side hangs up: the next step sees it and drops the port.
    pty.CloseMaster();
    EXPECT_EQ(link.ReceiveStep(), RECV_CLOSED);
    EXPECT_EQ(link.m_bOpen, 0);
    EXPECT_EQ(link.SendStep(), SEND_CLOSED);
}

TEST(SystemPortOpener, HungUpPortIsNoLongerUsable) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ScopedEnv map("VORNEL_COM1", pty.Path());
    const std::unique_ptr<PortOpener> ports = MakeSystemPortOpener();
    PortOpener& opener = *ports;
    std::string error;
    std::unique_ptr<SerialPort> port = opener.Open(0, &error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_TRUE(port->IsUsable());
    uint8_t buffer[8];
    EXPECT_EQ(port->Read(buffer, sizeof buffer), 0);
    pty.CloseMaster();
    EXPECT_FALSE(port->IsUsable());
    EXPECT_EQ(port->Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(port->Write(buffer, 1), -1);
}
