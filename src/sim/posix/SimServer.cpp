#include "sim/posix/SimServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/SimConsole.h"
#include "sim/posix/SimStateFile.h"

namespace {

// Master side of a new pseudo-terminal, raw and non-blocking; -1 on failure.
int OpenPty(std::string* slavePath) {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    char name[128];
    termios tio{};
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0 || tcgetattr(fd, &tio) != 0) {
        close(fd);
        return -1;
    }
    // Until someone sets raw mode the line discipline echoes and maps CR/LF.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B57600);
    cfsetospeed(&tio, B57600);
    tcsetattr(fd, TCSANOW, &tio);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    *slavePath = name;
    return fd;
}

// Points `link` at `target`. Only a symbolic link (or nothing) is replaced.
bool MakeLink(const std::string& link, const std::string& target) {
    struct stat st;
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            fprintf(stderr, "vornel-sim: %s exists and is not a symbolic link; not replaced\n", link.c_str());
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        fprintf(stderr, "vornel-sim: cannot create %s: %s\n", link.c_str(), strerror(errno));
        return false;
    }
    return true;
}

// Removes our link only while it still points at our device.
void RemoveLink(const std::string& link, const std::string& target) {
    char buf[256];
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n < 0) return;
    buf[n] = '\0';
    if (target == buf) unlink(link.c_str());
}

}  // namespace

void SimServer::Say(const std::string& text) {
    fputs(text.c_str(), stdout);
    fflush(stdout);
}

bool SimServer::OpenTap() {
    if (m_o.tapPath.empty()) return true;
    m_tap = open(m_o.tapPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_tap >= 0) return true;
    fprintf(stderr, "vornel-sim: cannot write %s: %s\n", m_o.tapPath.c_str(), strerror(errno));
    return false;
}

// Written at once, unbuffered: whoever reads the file after the tool has ended
// and the console has answered finds every byte in it.
void SimServer::Tap(const uint8_t* bytes, size_t length) {
    while (m_tap >= 0 && length > 0) {
        const ssize_t n = write(m_tap, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fprintf(stderr, "vornel-sim: cannot write %s: %s; the tap stops\n", m_o.tapPath.c_str(), strerror(errno));
            close(m_tap);
            m_tap = -1;
            return;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

bool SimServer::OpenDevice(bool first) {
    m_master = OpenPty(&m_slavePath);
    if (m_master < 0) {
        fprintf(stderr, "vornel-sim: cannot open a pseudo-terminal: %s\n", strerror(errno));
        return false;
    }
    m_hostPresent = false;
    m_toHost.clear();
    // The link first: whoever reads the path may use the link at once.
    if (!m_o.linkPath.empty()) MakeLink(m_o.linkPath, m_slavePath);
    Say(first ? m_slavePath + "\n" : "device " + m_slavePath + "\n");
    return true;
}

void SimServer::CloseDevice() {
    if (m_master < 0) return;
    if (!m_o.linkPath.empty()) RemoveLink(m_o.linkPath, m_slavePath);
    close(m_master);
    m_master = -1;
}

void SimServer::SaveIfChanged(bool force) {
    if (m_o.memoryPath.empty()) return;
    if (!force && m_unit.StateRevision() == m_savedRevision) return;
    std::string error;
    if (SaveSimState(m_unit, m_o.memoryPath, &error))
        m_savedRevision = m_unit.StateRevision();
    else
        fprintf(stderr, "vornel-sim: %s\n", error.c_str());
}

void SimServer::HandleConsoleInput() {
    char buf[512];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        m_stdinOpen = false;
        if (m_o.exitOnEof) m_quit = true;
        return;
    }
    m_console.append(buf, static_cast<size_t>(n));
    if (m_console.size() > 4096 && m_console.find('\n') == std::string::npos) {
        m_console.clear();  // not a command, whatever it is
        Say("error: line too long\n");
        return;
    }
    size_t nl;
    while (!m_quit && (nl = m_console.find('\n')) != std::string::npos) {
        std::string line = m_console.substr(0, nl);
        m_console.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const ConsoleReply reply = RunConsoleCommand(m_unit, line, m_o.rehang);
        Say(reply.text);
        if (reply.action == ConsoleAction::Quit) m_quit = true;
        if (reply.action == ConsoleAction::HangUp) m_unit.HangUp();
    }
}

void SimServer::PumpMaster(short revents) {
    if (revents & POLLIN) {
        uint8_t buf[512];
        for (;;) {
            const ssize_t n = read(m_master, buf, sizeof buf);
            if (n > 0) {
                Tap(buf, static_cast<size_t>(n));
                m_unit.Receive(buf, static_cast<size_t>(n));
                continue;
            }
            break;  // EAGAIN: all read; EIO: the host has closed the device
        }
    }
    if ((revents & POLLHUP) && !(revents & POLLIN)) {
        if (m_hostPresent) {
            // The tool let go: nothing half-said carries over to the next opener.
            m_unit.DropLine();
            m_toHost.clear();
            tcflush(m_master, TCIOFLUSH);
        }
        m_hostPresent = false;
    } else {
        m_hostPresent = true;
    }
}

void SimServer::FlushOutput() {
    if (m_toHost.empty()) {
        uint8_t buf[1024];
        size_t n;
        while ((n = m_unit.Transmit(buf, sizeof buf)) > 0) m_toHost.append(reinterpret_cast<char*>(buf), n);
    }
    while (!m_toHost.empty()) {
        const ssize_t w = write(m_master, m_toHost.data(), m_toHost.size());
        if (w <= 0) break;  // pty full (EAGAIN) or host gone: try again later
        m_toHost.erase(0, static_cast<size_t>(w));
    }
}

int SimServer::Run() {
    if (!OpenTap() || !OpenDevice(true)) return 1;
    // Standard input stays blocking (it may be the user's terminal, shared with
    // the shell); it is read once per readiness, which never blocks.
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!m_quit && !m_stop) {
        pollfd fds[2];
        int nfds = 0;
        int consoleSlot = -1, masterSlot = -1;
        if (m_stdinOpen) {
            fds[nfds] = {STDIN_FILENO, POLLIN, 0};
            consoleSlot = nfds++;
        }
        // While nobody holds the device the master reports HUP without end, so
        // it is only looked at on the short time-out, never waited on.
        if (m_hostPresent) {
            fds[nfds] = {m_master, static_cast<short>(POLLIN | (m_toHost.empty() ? 0 : POLLOUT)), 0};
            masterSlot = nfds++;
        }
        // Short waits only while a held-back reply may fall due; time itself is
        // measured, so a sweeping pointer needs no ticks of its own.
        const int timeoutMs = !m_hostPresent ? 100 : (m_unit.ReplyPending() ? 5 : 200);
        const int r = poll(fds, static_cast<nfds_t>(nfds), timeoutMs);
        if (r < 0 && errno != EINTR) {
            fprintf(stderr, "vornel-sim: poll: %s\n", strerror(errno));
            m_exitCode = 1;
            break;
        }
        const auto now = Clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        if (ms > 0) {
            m_unit.Advance(static_cast<int>(ms > 60000 ? 60000 : ms));
            last += std::chrono::milliseconds(ms);
        }
        if (r > 0 && consoleSlot >= 0 && (fds[consoleSlot].revents & (POLLIN | POLLHUP | POLLERR)))
            HandleConsoleInput();
        short masterEvents = 0;
        if (masterSlot >= 0) {
            masterEvents = r > 0 ? fds[masterSlot].revents : 0;
        } else {
            pollfd probe{m_master, POLLIN, 0};
            if (poll(&probe, 1, 0) > 0) masterEvents = probe.revents;
        }
        PumpMaster(masterEvents);
        if (m_unit.HungUp()) {
            Say("ok line dropped\n");
            CloseDevice();
            if (!m_o.rehang) break;
            m_unit.Reconnect();
            if (!OpenDevice(false)) {
                m_exitCode = 1;
                break;
            }
            continue;
        }
        if (m_hostPresent) FlushOutput();
        SaveIfChanged(false);
    }
    CloseDevice();
    SaveIfChanged(true);
    if (m_tap >= 0) close(m_tap);
    return m_exitCode;
}
