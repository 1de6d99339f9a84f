// vornel-sim: the simulated Vornel unit on a pseudo-terminal, for trying the
// calibration tool without hardware. The first line of standard output is the
// device path to hand to the tool; commands on standard input play the unit.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/SimConsole.h"
#include "sim/SimStateFile.h"
#include "sim/SimUnit.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

const char* USAGE =
    "usage: vornel-sim [options]\n"
    "Serves a simulated Vornel unit on a pseudo-terminal. The first line written to\n"
    "standard output is the device path (e.g. /dev/pts/5); open it as the unit's port.\n"
    "\n"
    "options:\n"
    "  --link PATH       also make PATH a symbolic link to the device (an existing\n"
    "                    symbolic link is replaced, any other file is left alone);\n"
    "                    removed again at exit\n"
    "  --memory FILE     keep the unit's memory, zero offset and trims in FILE: loaded\n"
    "                    at start when it exists (it then wins over --factory), saved\n"
    "                    after every write and at exit (written whole, then renamed)\n"
    "  --factory         start with the factory parameters (default: a blank unit, all FF)\n"
    "  --status N        status code to report (default 82)\n"
    "  --firmware A.B.C  firmware version (default 1.0.7)\n"
    "  --device-type N   identification byte 0 (default 2)\n"
    "  --angle DEG       initial pointer position as the tool shows it (default 0)\n"
    "  --sweep DEG/S     let the pointer turn from the start\n"
    "  --form18          answer with the \"18 ... 18\" status form\n"
    "  --answer-init     answer the \"J0280\" line initialisation\n"
    "  --rehang          after a hang-up open a new pseudo-terminal, print its path on\n"
    "                    standard output (\"device PATH\") and go on; without it the\n"
    "                    program ends after a hang-up\n"
    "  --exit-on-eof     end when standard input closes (default: keep serving, so the\n"
    "                    program can run in the background)\n"
    "  --help            this text\n"
    "\n"
    "A hang-up (the command \"hangup\" or the fault \"hangup\") closes the device: the\n"
    "tool's side then sees the line gone. SIGTERM and SIGINT end the program cleanly.\n"
    "\n";

struct Options {
    std::string linkPath;
    std::string memoryPath;
    bool factory = false;
    int status = STATUS_ONLINE;
    int deviceType = 2;
    int firmware[3] = {1, 0, 7};
    double angle = 0.0;
    bool sweep = false;
    double sweepRate = 0.0;
    bool form18 = false;
    bool answerInit = false;
    bool rehang = false;
    bool exitOnEof = false;
};

bool ParseInt(const char* text, int min, int max, int* value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
    *value = static_cast<int>(v);
    return true;
}

bool ParseReal(const char* text, double* value) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0') return false;
    *value = v;
    return true;
}

// 0 = go on, 1 = error, 2 = help shown
int ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "vornel-sim: %s needs a value\n", a.c_str());
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            fputs(USAGE, stdout);
            fputs(ConsoleHelp().c_str(), stdout);
            return 2;
        } else if (a == "--link") {
            if (!(v = value())) return 1;
            o->linkPath = v;
        } else if (a == "--memory") {
            if (!(v = value())) return 1;
            o->memoryPath = v;
        } else if (a == "--factory") {
            o->factory = true;
        } else if (a == "--status") {
            if (!(v = value())) return 1;
            if (!ParseInt(v, 0, 255, &o->status)) {
                fprintf(stderr, "vornel-sim: --status needs 0 to 255\n");
                return 1;
            }
        } else if (a == "--device-type") {
            if (!(v = value())) return 1;
            if (!ParseInt(v, 0, 255, &o->deviceType)) {
                fprintf(stderr, "vornel-sim: --device-type needs 0 to 255\n");
                return 1;
            }
        } else if (a == "--firmware") {
            if (!(v = value())) return 1;
            unsigned x, y, z;
            char tail;
            if (sscanf(v, "%u.%u.%u%c", &x, &y, &z, &tail) != 3 || x > 255 || y > 255 || z > 255) {
                fprintf(stderr, "vornel-sim: --firmware needs A.B.C, each 0 to 255\n");
                return 1;
            }
            o->firmware[0] = static_cast<int>(x);
            o->firmware[1] = static_cast<int>(y);
            o->firmware[2] = static_cast<int>(z);
        } else if (a == "--angle") {
            if (!(v = value())) return 1;
            if (!ParseReal(v, &o->angle) || o->angle < 0.0 || o->angle >= 360.0) {
                fprintf(stderr, "vornel-sim: --angle needs 0 to 359.9\n");
                return 1;
            }
        } else if (a == "--sweep") {
            if (!(v = value())) return 1;
            if (!ParseReal(v, &o->sweepRate) || o->sweepRate < -3600.0 || o->sweepRate > 3600.0) {
                fprintf(stderr, "vornel-sim: --sweep needs deg/s, at most 3600\n");
                return 1;
            }
            o->sweep = true;
        } else if (a == "--form18") {
            o->form18 = true;
        } else if (a == "--answer-init") {
            o->answerInit = true;
        } else if (a == "--rehang") {
            o->rehang = true;
        } else if (a == "--exit-on-eof") {
            o->exitOnEof = true;
        } else {
            fprintf(stderr, "vornel-sim: unknown option %s (try --help)\n", a.c_str());
            return 1;
        }
    }
    return 0;
}

// Master side of a new pseudo-terminal, raw and non-blocking; -1 on failure.
int OpenPty(std::string* slavePath) {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    char name[128];
    termios tio{};
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0 ||
        tcgetattr(fd, &tio) != 0) {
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

class Server {
public:
    Server(SimUnit& unit, const Options& o) : m_unit(unit), m_o(o) {}

    int Run();

private:
    bool OpenDevice(bool first);
    void CloseDevice();
    void SaveIfChanged(bool force);
    void HandleConsoleInput();
    void PumpMaster(short revents);
    void FlushOutput();
    void Say(const std::string& text) {
        fputs(text.c_str(), stdout);
        fflush(stdout);
    }

    SimUnit& m_unit;
    const Options& m_o;
    int m_master = -1;
    std::string m_slavePath;
    bool m_hostPresent = false;
    bool m_stdinOpen = true;
    std::string m_console;   // partial command line
    std::string m_toHost;    // reply bytes the pty did not take yet
    long m_savedRevision = -1;
    bool m_quit = false;
    int m_exitCode = 0;
};

bool Server::OpenDevice(bool first) {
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

void Server::CloseDevice() {
    if (m_master < 0) return;
    if (!m_o.linkPath.empty()) RemoveLink(m_o.linkPath, m_slavePath);
    close(m_master);
    m_master = -1;
}

void Server::SaveIfChanged(bool force) {
    if (m_o.memoryPath.empty()) return;
    if (!force && m_unit.StateRevision() == m_savedRevision) return;
    std::string error;
    if (SaveSimState(m_unit, m_o.memoryPath, &error))
        m_savedRevision = m_unit.StateRevision();
    else
        fprintf(stderr, "vornel-sim: %s\n", error.c_str());
}

void Server::HandleConsoleInput() {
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

void Server::PumpMaster(short revents) {
    if (revents & POLLIN) {
        uint8_t buf[512];
        for (;;) {
            const ssize_t n = read(m_master, buf, sizeof buf);
            if (n > 0) {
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

void Server::FlushOutput() {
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

int Server::Run() {
    if (!OpenDevice(true)) return 1;
    // Standard input stays blocking (it may be the user's terminal, shared with
    // the shell); it is read once per readiness, which never blocks.
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!m_quit && !g_stop) {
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
    return m_exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const int parsed = ParseOptions(argc, argv, &o);
    if (parsed == 2) return 0;
    if (parsed != 0) return 2;

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    SimUnit unit;
    if (o.factory) unit.LoadFactoryDefaults();
    if (!o.memoryPath.empty()) {
        std::string error;
        if (LoadSimState(unit, o.memoryPath, &error) == StateLoad::Invalid) {
            // Refuse rather than overwrite a file we cannot read with a blank unit.
            fprintf(stderr, "vornel-sim: %s\n", error.c_str());
            return 1;
        }
    }
    unit.SetStatus(static_cast<uint8_t>(o.status));
    unit.SetDeviceType(static_cast<uint8_t>(o.deviceType));
    unit.SetFirmware(static_cast<uint8_t>(o.firmware[0]), static_cast<uint8_t>(o.firmware[1]),
                     static_cast<uint8_t>(o.firmware[2]));
    unit.SetToolPosition(static_cast<uint16_t>(static_cast<long>(o.angle * 10.0 + 0.5) % 3600));
    if (o.sweep) unit.SetSweep(true, static_cast<int>(o.sweepRate * 10.0));
    unit.SetStatusLineForm18(o.form18);
    unit.SetAnswerInit(o.answerInit);

    Server server(unit, o);
    return server.Run();
}
