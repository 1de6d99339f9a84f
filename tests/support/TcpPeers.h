#pragma once
// Loopback TCP peers for the faults of a network server (POSIX): one that
// takes connections and never answers (a server that hangs), and a relay to a
// real server that cuts the connection once the client has sent a number of
// bytes (a server that drops mid-push).

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

// A listening socket on a free loopback port; -1 on failure.
inline int ListenOnLoopback(int* port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(s);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return s;
}

// The kernel completes each connection; nothing is ever read or written.
class SilentPeer {
public:
    SilentPeer() : m_socket(ListenOnLoopback(&m_port)) {}
    ~SilentPeer() { ::close(m_socket); }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;
    int Port() const { return m_port; }

private:
    int m_port = 0;
    int m_socket;
};

class CuttingRelay {
public:
    CuttingRelay(int serverPort, long cutAfterBytes) : m_target(serverPort), m_cut(cutAfterBytes) {
        m_socket = ListenOnLoopback(&m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CuttingRelay() {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    CuttingRelay(const CuttingRelay&) = delete;
    CuttingRelay& operator=(const CuttingRelay&) = delete;
    int Port() const { return m_port; }
    bool Cut() const { return m_didCut; }

private:
    void Serve() {
        long sent = 0;
        while (!m_stop) {
            pollfd l{m_socket, POLLIN, 0};
            if (::poll(&l, 1, 50) <= 0) continue;
            const int client = ::accept(m_socket, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<std::uint16_t>(m_target));
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            char buffer[8192];
            bool open = true;
            while (open && !m_stop) {
                pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
                if (::poll(p, 2, 50) <= 0) continue;
                for (int i = 0; i < 2 && open; ++i) {
                    if (p[i].revents == 0) continue;
                    const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
                    if (n <= 0) {
                        open = false;
                        break;
                    }
                    if (i == 0) {
                        sent += n;
                        if (sent > m_cut) {
                            m_didCut = true;
                            open = false;
                            break;
                        }
                    }
                    if (::write(p[1 - i].fd, buffer, static_cast<std::size_t>(n)) != n) open = false;
                }
            }
            ::close(client);
            ::close(server);
        }
    }

    int m_target;
    long m_cut;
    int m_port = 0;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_didCut{false};
    std::thread m_thread;
};
