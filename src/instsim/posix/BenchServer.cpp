/*
 * Connects the simulated instruments to pseudo-terminals, optional loopback TCP ports and the
 * console, all in one loop without threads. Run opens the ends, prints their names and "ready",
 * and then on each pass handles the console, pumps both instruments and, if it is served, the
 * unit. A descriptor of -1 means closed, and each step tests for it, so an instrument goes on
 * being simulated after its ports are gone. Since everything shares one thread, reads from the
 * instruments' ends must not block.
 */
#include "instsim/posix/BenchServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sim/SimOptions.h"

namespace {

// The loop's wake-up: replies go out within this of being due.
constexpr int WAKE_MS = 5;

// The steady clock does not follow changes of the system time, which would otherwise shift due
// times and the simulation.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Master side of a new raw, non-blocking pseudo-terminal; -1 on failure.
int OpenPty(std::string* slavePath) {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    char name[128];
    termios tio{};
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0 || tcgetattr(fd, &tio) != 0) {
        close(fd);
        return -1;
    }
    // Raw mode turns off echo and the translation of line ends, so both sides see exactly the
    // bytes that were sent.
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    *slavePath = name;
    return fd;
}

// A listener on 127.0.0.1 at a port the system picks; -1 on failure.
int Listen(int* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The port stays 0 from the initialisation, which makes bind pick a free one; getsockname then
    // reads back which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// Resetting to -1 makes a second call harmless: the system may have given the old number to
// another file by then.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    // Output to a pipe is buffered in blocks; without the flush a program waiting for "ready"
    // would not see it.
    std::fflush(stdout);
}

}  // namespace

BenchServer::BenchServer(const BenchOptions& options, const volatile std::sig_atomic_t& stop)
    : m_o(options),
      m_stop(stop),
      m_controller(options.controller),
      m_coupling(m_controller, m_meter, m_unit, options.gauge) {
    m_controllerEnd.responder = &m_controller;
    m_meterEnd.responder = &m_meter;
}

bool BenchServer::Open(Endpoint& endpoint, const char* name) {
    std::string path;
    endpoint.pty = OpenPty(&path);
    if (endpoint.pty < 0) {
        std::fprintf(stderr, "vornel-bench-sim: cannot open a pseudo-terminal for the %s\n", name);
        return false;
    }
    Say(std::string(name) + " " + path);
    if (m_o.tcp) {
        int port = 0;
        endpoint.listener = Listen(&port);
        if (endpoint.listener < 0) {
            std::fprintf(stderr, "vornel-bench-sim: cannot listen on a loopback port for the %s\n", name);
            return false;
        }
        Say(std::string(name) + "-tcp tcp:127.0.0.1:" + std::to_string(port));
    }
    return true;
}

void BenchServer::Close(Endpoint& endpoint) {
    CloseFd(endpoint.pty);
    CloseFd(endpoint.listener);
    CloseFd(endpoint.client);
}

void BenchServer::Pump(Endpoint& endpoint, int64_t nowMs) {
    char buffer[512];
    // One client is served at a time; the next is accepted only after the current one has been
    // closed.
    if (endpoint.listener >= 0 && endpoint.client < 0) {
        endpoint.client = accept4(endpoint.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    }
    if (endpoint.pty >= 0) {
        const ssize_t n = read(endpoint.pty, buffer, sizeof buffer);
        if (n > 0) endpoint.responder->Receive(std::string(buffer, static_cast<size_t>(n)), nowMs);
    }
    if (endpoint.client >= 0) {
        const ssize_t n = recv(endpoint.client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            // A count of 0 means that the client closed its side. With EAGAIN there is merely
            // nothing to read yet, and the connection stays.
            endpoint.responder->Receive(std::string(buffer, static_cast<size_t>(n)), nowMs);
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            CloseFd(endpoint.client);  // the next client may come
        }
    }
    // Runs on every pass, also without input, so that pressure and dwell move on between commands.
    endpoint.responder->Advance(nowMs);
    const std::string out = endpoint.responder->TakeDue(nowMs);
    if (out.empty()) return;
    // Replies go to whichever way the commands came: both, when both are used.
    if (endpoint.pty >= 0 && write(endpoint.pty, out.data(), out.size()) < 0) {
        // No one on the terminal: the reply is lost, as on a cable with no one at its end.
    }
    // MSG_NOSIGNAL turns a write to a vanished client into an error return instead of a SIGPIPE.
    if (endpoint.client >= 0 && send(endpoint.client, out.data(), out.size(), MSG_NOSIGNAL) < 0)
        CloseFd(endpoint.client);
}

void BenchServer::PumpUnit() {
    uint8_t buffer[512];
    const ssize_t n = read(m_unitPty, buffer, sizeof buffer);
    if (n > 0) m_unit.Receive(buffer, static_cast<size_t>(n));
    if (n < 0 && errno == EIO) m_unit.DropLine();  // the tool let go of the line
    // Comes after the received bytes and before the output is collected, so that pointer and meter
    // follow the pressure of this pass.
    m_coupling.Apply();
    size_t taken = 0;
    while ((taken = m_unit.Transmit(buffer, sizeof buffer)) > 0)
        m_unitOut.append(reinterpret_cast<char*>(buffer), taken);
    if (!m_unitOut.empty()) {
        const ssize_t written = write(m_unitPty, m_unitOut.data(), m_unitOut.size());
        // The terminal may take only part: of 300 waiting bytes with 200 written, 100 stay for the
        // next pass.
        if (written > 0) m_unitOut.erase(0, static_cast<size_t>(written));
        // With no one on the line the waiting bytes are dropped, or the next program to open it
        // would get old output.
        if (written < 0 && errno == EIO) m_unitOut.clear();
    }
}

void BenchServer::Console() {
    char buffer[512];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) m_stdinOpen = false;  // without a console the bench runs until a signal
    if (n <= 0) return;
    // A read can end in the middle of a line or bring several; the unfinished rest stays in
    // m_console until its line end comes.
    m_console.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = m_console.find('\n')) != std::string::npos) {
        const std::string line = m_console.substr(0, end);
        m_console.erase(0, end + 1);
        const BenchReply reply = RunBenchCommand(line, m_controller, m_meter);
        if (!reply.line.empty()) Say(reply.line);
        // Only sets the flag: lines already read after "quit" are still run before the loop ends.
        if (reply.action == BenchAction::Quit) m_quit = true;
        if (reply.action == BenchAction::ControllerGone) Close(m_controllerEnd);
        if (reply.action == BenchAction::MeterGone) Close(m_meterEnd);
    }
}

int BenchServer::Run() {
    if (!Open(m_controllerEnd, "controller") || !Open(m_meterEnd, "meter")) return 1;
    if (m_o.unit) {
        m_unit.LoadFactoryDefaults();
        ConfigureSimUnit(SimOptions{}, m_unit);
        m_coupling.Apply();  // the meter reads the unit from the start
        std::string path;
        m_unitPty = OpenPty(&path);
        if (m_unitPty < 0) {
            std::fprintf(stderr, "vornel-bench-sim: cannot open a pseudo-terminal for the unit\n");
            return 1;
        }
        Say("unit " + path);
    }
    Say("ready");
    int64_t last = NowMs();
    while (!m_quit && !m_stop) {
        pollfd console{STDIN_FILENO, POLLIN, 0};
        // Once standard input has ended, poll watches nothing and serves as a plain 5 ms pause.
        // Watching it further would return at once each time and keep the loop spinning.
        poll(&console, m_stdinOpen ? 1 : 0, WAKE_MS);
        // A closed pipe can report POLLHUP without POLLIN; Console must run then too, as its read
        // of 0 bytes is what clears m_stdinOpen.
        if (m_stdinOpen && (console.revents & (POLLIN | POLLHUP))) Console();
        const int64_t now = NowMs();
        Pump(m_controllerEnd, now);
        Pump(m_meterEnd, now);
        if (m_unitPty >= 0) {
            // The cap keeps the elapsed time within an int; a pass delayed by more than a minute
            // counts as one minute for the unit.
            m_unit.Advance(static_cast<int>(std::min<int64_t>(now - last, 60000)));
            PumpUnit();
        }
        last = now;
    }
    Close(m_controllerEnd);
    Close(m_meterEnd);
    CloseFd(m_unitPty);
    return 0;
}
