// The TCP socket of an instrument on a POSIX system: connected within a bounded
// time, then read without waiting and written within a bounded time, as the
// serial ports are.

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "instruments/InstrumentPorts.h"
#include "link/ports/PortSettings.h"

namespace {

// A connected stream socket behind the SerialPort interface. It owns the descriptor and closes it
// when destroyed, so it cannot be copied: two owners would close the same number twice. Once
// m_gone is set it stays set, and Read and Write return -1 without touching the socket.
class PosixTcpPort : public SerialPort {
public:
    explicit PosixTcpPort(int fd) : m_fd(fd) {}
    ~PosixTcpPort() override { close(m_fd); }
    PosixTcpPort(const PosixTcpPort&) = delete;
    PosixTcpPort& operator=(const PosixTcpPort&) = delete;

    int Read(uint8_t* buffer, int max) override {
        if (m_gone) return -1;
        const ssize_t n = recv(m_fd, buffer, static_cast<size_t>(max), MSG_DONTWAIT);
        if (n > 0) return static_cast<int>(n);
        // Nothing waiting, or a signal cutting in, is reported as 0 and leaves the port usable. A
        // 0 from recv itself means the end of the stream and must not be passed on as mere
        // silence.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
        m_gone = true;  // 0: the peer closed; else a reset
        return -1;
    }

    int Write(const uint8_t* data, int length) override {
        if (m_gone) return -1;
        // The deadline grows with the length but is fixed once, so a peer that accepts a few bytes
        // at a time cannot extend it.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(WRITE_TIMEOUT_BASE_MS + WRITE_TIMEOUT_PER_CHAR_MS * length);
        int done = 0;
        while (done < length) {
            // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which by default
            // ends the program.
            const ssize_t n = send(m_fd, data + done, static_cast<size_t>(length - done), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<int>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{m_fd, POLLOUT, 0};
            // Waits for room in the send buffer, for the time left at most. The result is not
            // needed: the next send shows whether there is room, and the deadline is checked again
            // after it.
            poll(&p, 1, static_cast<int>(left.count()));
        }
        // Part of a command may already be on its way and cannot be taken back. The next command
        // would be joined to that stub, so the connection is given up.
        if (done < length) m_gone = true;
        return m_gone ? -1 : done;
    }

    bool IsUsable() const override { return !m_gone; }

private:
    int m_fd;
    bool m_gone = false;
};

}  // namespace

// Tries the addresses of the host in turn and returns the first that connects. The limit holds for
// each address and not for the name lookup: with 3000 ms, two silent addresses take about 6 s. On
// failure *error is written without a null check, so it must point to a string.
std::unique_ptr<SerialPort> OpenTcpPort(const std::string& host, int port, int connectTimeoutMs, std::string* error) {
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0 || !found) {
        *error = where + ": no such host (" + gai_strerror(lookup) + ")";
        return nullptr;
    }
    std::string reason = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            reason = std::strerror(errno);
            continue;
        }
        int err = 0;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                // A non-blocking connect goes on in the background. Writable means the attempt is
                // over, not that it succeeded; SO_ERROR then gives the outcome, and 0 in err means
                // connected.
                const int ready = poll(&p, 1, connectTimeoutMs);
                socklen_t length = sizeof err;
                if (ready <= 0) {
                    err = ETIMEDOUT;
                } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) {
                    err = errno;
                }
            }
        }
        if (err == 0) {
            const int on = 1;
            // Turns off the delay that TCP may put on small segments while earlier data is
            // unacknowledged; commands are short and each should leave at once.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            freeaddrinfo(found);
            return std::make_unique<PosixTcpPort>(fd);
        }
        // Each failed address replaces the reason, so the message speaks of the last one tried.
        reason = err == ETIMEDOUT ? "no connection within " + std::to_string(connectTimeoutMs) + " ms"
                                  : std::string(std::strerror(err));
        close(fd);
    }
    freeaddrinfo(found);
    *error = where + ": " + reason;
    return nullptr;
}
