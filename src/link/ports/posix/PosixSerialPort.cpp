#include "link/ports/posix/PosixSerialPort.h"

#include "link/ports/posix/KernelConsole.h"
#include "link/ports/posix/OpenFailure.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// `err` 0: the text says it all.
std::string Reason(const std::string& path, const char* what, int err) {
    return path + ": " + what + (err != 0 ? std::string(" (") + std::strerror(err) + ")" : std::string());
}

}  // namespace

PosixSerialPort::PosixSerialPort(int fd) : m_fd(fd) {}

PosixSerialPort::~PosixSerialPort() {
    if (m_fd >= 0) {
        // Let the next opener in even if this descriptor's tty outlives us.
        ioctl(m_fd, TIOCNXCL);
        close(m_fd);  // also releases the flock
    }
}

std::unique_ptr<PosixSerialPort> PosixSerialPort::OpenPath(const std::string& path, std::string* error,
                                                           PortFailure* failure) {
    auto fail = [&](PortFailure kind, const char* what, int err, int fd) -> std::unique_ptr<PosixSerialPort> {
        if (fd >= 0) close(fd);
        if (error) *error = Reason(path, what, err);
        if (failure) *failure = kind;
        return nullptr;
    };
    // Closed before the reason is found, so that a search for the holder does not find us.
    auto failOpen = [&](int err, int fd) -> std::unique_ptr<PosixSerialPort> {
        if (fd >= 0) close(fd);
        PortFailure kind = PortFailure::Other;
        const std::string text = OpenFailureText(path, err, &kind);
        if (error) *error = text;
        if (failure) *failure = kind;
        return nullptr;
    };

    // Not even opened: opening a tty can already change its modem lines.
    if (IsKernelConsole(path))
        return fail(PortFailure::Busy, "the system's console runs on this line; the unit cannot be on it", 0, -1);
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failOpen(errno, -1);
    if (!isatty(fd)) return fail(PortFailure::NotSerial, "not a serial port", ENOTTY, fd);
    // Advisory, but every opener of ours takes it, root included.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) return failOpen(EBUSY, fd);
        return fail(PortFailure::Other, "cannot lock the device", err, fd);
    }
    if (ioctl(fd, TIOCEXCL) != 0) return fail(PortFailure::Other, "cannot get exclusive access", errno, fd);

    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return fail(PortFailure::Settings, "cannot read the line settings", errno, fd);
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B57600) != 0 || cfsetospeed(&tio, B57600) != 0) {
        return fail(PortFailure::Settings, "cannot set 57600 baud", errno, fd);
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(PortFailure::Settings, "cannot apply the line settings", errno, fd);

    // DTR and RTS on; a pseudo-terminal has no modem lines and says ENOTTY.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(fd, TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
        return fail(PortFailure::Settings, "cannot raise DTR and RTS", errno, fd);
    }
    return std::unique_ptr<PosixSerialPort>(new PosixSerialPort(fd));
}

int PosixSerialPort::Read(uint8_t* buffer, int max) {
    if (m_gone || m_fd < 0) return -1;
    if (max <= 0) return 0;
    // Raw reads without a minimum return 0 both when nothing has come and after
    // a hang-up; poll tells them apart. The link asks IsUsable just before each
    // read, so its poll answer is reused: an idle tick costs one system call.
    short events = 0;
    if (m_pollFresh) {
        events = m_pollEvents;
        m_pollFresh = false;
    } else if (!PollNow(&events)) {
        return -1;
    }
    if (!(events & POLLIN)) return 0;
    for (;;) {
        ssize_t n = read(m_fd, buffer, static_cast<size_t>(max));
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        // Readable yet nothing to read, or an error: the line is gone.
        m_gone = true;
        return -1;
    }
}

int PosixSerialPort::Write(const uint8_t* data, int length) {
    if (m_gone || m_fd < 0) return -1;
    if (length <= 0) return 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() +
                          std::chrono::milliseconds(WRITE_TIMEOUT_BASE_MS + WRITE_TIMEOUT_PER_CHAR_MS * length);
    int written = 0;
    while (written < length) {
        ssize_t n = write(m_fd, data + written, static_cast<size_t>(length - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            m_gone = true;
            return -1;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;  // timed out: the rest is lost, as on the original line
        pollfd p{m_fd, POLLOUT, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno != EINTR) break;
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            m_gone = true;
            return -1;
        }
    }
    return written;
}

bool PosixSerialPort::PollNow(short* events) const {
    pollfd p{m_fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    *events = r > 0 ? p.revents : 0;
    if (r < 0 || (*events & (POLLERR | POLLNVAL)) || ((*events & POLLHUP) && !(*events & POLLIN))) {
        m_gone = true;
        return false;
    }
    return true;
}

bool PosixSerialPort::IsUsable() const {
    if (m_gone || m_fd < 0) return false;
    short events = 0;
    if (!PollNow(&events)) return false;
    m_pollEvents = events;
    m_pollFresh = true;
    return true;
}
