// The TCP socket of an instrument on Windows (Winsock): connected within a
// bounded time, then read without waiting and written within a bounded time.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>

#include "instruments/InstrumentPorts.h"
#include "link/ports/PortSettings.h"

namespace {

// Owns a connected, non-blocking socket and one Winsock start, both handed over by OpenTcpPort.
// The destructor closes the socket before WSACleanup, because the last cleanup of a process ends
// Winsock for it. Copying would release both twice and is ruled out.
class Win32TcpPort : public SerialPort {
public:
    explicit Win32TcpPort(SOCKET s) : m_socket(s) {}
    ~Win32TcpPort() override {
        closesocket(m_socket);
        WSACleanup();
    }
    Win32TcpPort(const Win32TcpPort&) = delete;
    Win32TcpPort& operator=(const Win32TcpPort&) = delete;

    int Read(uint8_t* buffer, int max) override {
        if (m_gone) return -1;
        // No flag is needed to keep this from waiting, since the socket was made non-blocking
        // before it was connected. A result of 0 means the peer closed and ends the port like an
        // error does.
        const int n = recv(m_socket, reinterpret_cast<char*>(buffer), max, 0);
        if (n > 0) return n;
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
        m_gone = true;
        return -1;
    }

    int Write(const uint8_t* data, int length) override {
        if (m_gone) return -1;
        // Set once for the whole block: partial sends use up this time and do not renew it.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(WRITE_TIMEOUT_BASE_MS + WRITE_TIMEOUT_PER_CHAR_MS * length);
        int done = 0;
        while (done < length) {
            const int n = send(m_socket, reinterpret_cast<const char*>(data) + done, length - done, 0);
            if (n > 0) {
                done += n;
                continue;
            }
            // Would-block only says that the send buffer is full and is worth waiting for; other
            // errors end the write.
            if (WSAGetLastError() != WSAEWOULDBLOCK) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            fd_set writable;
            FD_ZERO(&writable);
            FD_SET(m_socket, &writable);
            // The time left is split into seconds and microseconds: 2350 ms become 2 and 350000.
            timeval wait{static_cast<long>(left.count() / 1000), static_cast<long>((left.count() % 1000) * 1000)};
            select(0, nullptr, &writable, nullptr, &wait);
        }
        // An unfinished write leaves the instrument with a cut command, and whatever followed
        // would be read as its continuation. The port therefore counts as lost even if the socket
        // still works.
        if (done < length) m_gone = true;
        return m_gone ? -1 : done;
    }

    bool IsUsable() const override { return !m_gone; }

private:
    SOCKET m_socket;
    bool m_gone = false;
};

}  // namespace

// Starts Winsock, then tries each address of the host until one connects. Every successful start
// needs one WSACleanup: the failure paths below call it here, while on success the duty passes to
// the port's destructor. The time limit applies to each address separately.
std::unique_ptr<SerialPort> OpenTcpPort(const std::string& host, int port, int connectTimeoutMs, std::string* error) {
    const std::string where = host + ":" + std::to_string(port);
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        *error = where + ": Winsock cannot start";
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        WSACleanup();
        *error = where + ": no such host";
        return nullptr;
    }
    std::string reason = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        u_long nonBlocking = 1;
        // Done before connect, so that connect returns at once and the select below can bound the
        // wait. Read and Write rely on the same mode later.
        ioctlsocket(s, static_cast<long>(FIONBIO), &nonBlocking);  // the macro is an unsigned long
        bool connected = connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0;
        if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
            fd_set writable;
            fd_set failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(s, &writable);
            FD_SET(s, &failed);
            timeval wait{connectTimeoutMs / 1000, (connectTimeoutMs % 1000) * 1000};
            // Winsock reports a successful connect in the write set and a failed one in the except
            // set, so both are watched; with the write set alone a refusal would look like a
            // timeout. The first argument is ignored on Windows.
            const int ready = select(0, nullptr, &writable, &failed, &wait);
            connected = ready > 0 && FD_ISSET(s, &writable) && !FD_ISSET(s, &failed);
            reason = ready == 0 ? "no connection within " + std::to_string(connectTimeoutMs) + " ms"
                                : std::string("connection refused");
        } else if (!connected) {
            reason = "connection refused";
        }
        if (connected) {
            BOOL on = TRUE;
            // Short commands go out at once instead of being held back to be joined with later
            // ones.
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
            freeaddrinfo(found);
            return std::make_unique<Win32TcpPort>(s);
        }
        // Only the socket is released here; Winsock stays started for the next address.
        closesocket(s);
    }
    freeaddrinfo(found);
    WSACleanup();
    *error = where + ": " + reason;
    return nullptr;
}
