// vornel-bench-app: figures of the running vornel-cal program (offscreen Qt).
//   - time from start to the first status frame on the wire: the benchmark
//     holds the pty master itself and watches for "S208600R07P?";
//   - processor use while it polls an idle unit (vornel-sim on COM1), over
//     a few windows of 10 s: utime + stime from /proc/<pid>/stat;
//   - peak resident memory (VmHWM) at the end of that.
// Prints one line per figure: name, value, goal, met (tab-separated).
//   - with --state DIR (a session log folder's parent, as XDG_STATE_HOME, e.g.
//     one holding a large calibration history): the start with it against
//     the start with an empty one, alternately; only that figure then.
// Usage: vornel-bench-app [--cal PATH] [--sim PATH] [--seconds S] [--windows N] [--starts N] [--state DIR]

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SimProcess.h"

namespace {

const char STATUS_FRAME[] = "S208600R07P?";

void Row(const std::string& name, const std::string& value, const std::string& goal, bool met) {
    std::printf("%s\t%s\t%s\t%s\n", name.c_str(), value.c_str(), goal.c_str(), met ? "yes" : "no");
    std::fflush(stdout);
}

// vornel-cal in its own scratch folder (it keeps vornel.ini there), COM1 mapped to `device`.
pid_t StartCal(const std::string& program, const std::string& device, const std::string& folder,
               const std::string& state = "", const std::string& server = "") {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (!state.empty()) setenv("XDG_STATE_HOME", state.c_str(), 1);
    if (!server.empty()) setenv("VORNEL_HISTORY_SERVER", server.c_str(), 1);
    setenv("VORNEL_COM1", device.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

void StopChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool Exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

// utime + stime in clock ticks; -1 when unreadable.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    // Fields after the name start at 3 (state); utime is 14, stime 15.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atol(f.c_str());
        if (i == 15) stime = std::atol(f.c_str());
    }
    return utime + stime;
}

// A line of /proc/<pid>/status in kB; -1 when missing.
long StatusKb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
    }
    return -1;
}

// Master side of a raw pseudo-terminal; the slave's path in `path`.
int OpenMaster(std::string* path) {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    char name[128];
    termios tio{};
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0 || tcgetattr(fd, &tio) != 0) {
        close(fd);
        return -1;
    }
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    *path = name;
    return fd;
}

// Milliseconds from the start of vornel-cal to the last character of its first
// status frame arriving on the line; -1 on time-out.
double TimeToFirstFrame(const std::string& cal, const std::string& folder, double timeoutMs,
                        const std::string& state = "") {
    std::string device;
    const int master = OpenMaster(&device);
    if (master < 0) return -1;
    const double start = NowMs();
    const pid_t pid = StartCal(cal, device, folder, state);
    std::string seen;
    double at = -1;
    while (NowMs() - start < timeoutMs) {
        pollfd p{master, POLLIN, 0};
        const int r = poll(&p, 1, 5);
        if (r > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) seen.append(buf, static_cast<size_t>(n));
            if (seen.find(STATUS_FRAME) != std::string::npos) {
                at = NowMs() - start;
                break;
            }
        } else if (r > 0 && (p.revents & POLLHUP)) {
            usleep(2000);  // nobody holds the device yet
        }
        if (Exited(pid)) break;
    }
    StopChild(pid);
    close(master);
    return at;
}

// The worst start with `state` against the worst with an empty state folder.
int CompareStarts(const std::string& cal, const std::string& folder, const std::string& state, int starts) {
    const std::string empty = folder + "/empty-state";
    mkdir(empty.c_str(), 0700);
    std::vector<double> with, without;
    for (int i = 0; i < starts; ++i) {
        without.push_back(TimeToFirstFrame(cal, folder, 10000, empty));
        with.push_back(TimeToFirstFrame(cal, folder, 10000, state));
        if (without.back() < 0 || with.back() < 0) {
            std::fprintf(stderr, "vornel-cal sent no status frame within 10 s\n");
            return 1;
        }
    }
    const double worstWith = *std::max_element(with.begin(), with.end());
    const double worstWithout = *std::max_element(without.begin(), without.end());
    char value[160], goal[80];
    std::snprintf(value, sizeof value, "%.3f s (worst of %d starts)", worstWith / 1000.0, starts);
    std::snprintf(goal, sizeof goal, "<= %.3f s (without it) + 10 %%", worstWithout / 1000.0);
    Row("start to first status frame, with that history", value, goal, worstWith <= worstWithout * 1.1);
    return 0;
}

struct PollingFigures {
    bool ok = false;
    std::vector<double> percents;
    long frames = -1;
    long hwmKb = -1;
};

// vornel-cal polling the simulated unit for `windows` x `seconds`: its CPU and the frames answered.
bool MeasurePolling(const std::string& cal, const std::string& sim, const std::string& folder, double seconds,
                    int windows, const std::string& server, PollingFigures& figures) {
    SimProcess unit(sim);
    if (!unit.Start({"--factory"})) {
        std::fprintf(stderr, "vornel-sim did not start\n");
        return false;
    }
    const pid_t pid = StartCal(cal, unit.DevicePath(), folder, "", server);
    usleep(2'000'000);  // past start-up: the window is up and polling
    SimDump before, after;
    const bool dumped = unit.Dump(&before);
    bool measured = true;
    for (int w = 0; w < windows && measured; ++w) {
        const long ticks0 = CpuTicks(pid);
        const double t0 = NowMs();
        usleep(static_cast<useconds_t>(seconds * 1e6));
        const long ticks1 = CpuTicks(pid);
        const double t1 = NowMs();
        measured = ticks0 >= 0 && ticks1 >= 0;
        figures.percents.push_back((ticks1 - ticks0) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
                                   ((t1 - t0) / 1000.0) * 100.0);
    }
    const bool dumped2 = unit.Dump(&after);
    figures.hwmKb = StatusKb(pid, "VmHWM:");
    const bool alive = !Exited(pid);
    StopChild(pid);
    unit.Stop();
    figures.ok = alive && measured;
    figures.frames = dumped && dumped2 ? after.frames - before.frames : -1;
    return true;
}

bool ReportPolling(const PollingFigures& figures, const std::string& where, double seconds, int windows) {
    std::vector<double> sorted = figures.percents;
    std::sort(sorted.begin(), sorted.end());
    const double cpuPercent = sorted[sorted.size() / 2];
    std::string all;
    for (double p : figures.percents) {
        char one[16];
        std::snprintf(one, sizeof one, "%s%.2f", all.empty() ? "" : " ", p);
        all += one;
    }
    char value[240];
    std::snprintf(value, sizeof value, "%.2f %% (median of %d x %.0f s: %s; %ld frames answered)", cpuPercent, windows,
                  seconds, all.c_str(), figures.frames);
    const bool polling = figures.frames >= static_cast<long>(seconds * windows * 4);
    if (!polling) std::fprintf(stderr, "vornel-cal was not polling the unit (%ld frames)\n", figures.frames);
    Row("CPU while polling an idle unit" + where, value, "<= 1 % of one core", polling && cpuPercent <= 1.0);
    std::snprintf(value, sizeof value, "%.1f MB", figures.hwmKb / 1024.0);
    Row("peak resident memory (VmHWM)" + where, value, "<= 60 MB", figures.hwmKb > 0 && figures.hwmKb <= 60 * 1024);
    return polling;
}

// A loopback listener whose connections the kernel completes and nobody ever reads.
int ListenSilently(int* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    std::string cal = VORNEL_CAL_PATH;
    std::string sim = VORNEL_SIM_PATH;
    double seconds = 10;
    int starts = 5;
    int windows = 3;
    std::string state;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--cal")
            cal = argv[i + 1];
        else if (a == "--sim")
            sim = argv[i + 1];
        else if (a == "--seconds")
            seconds = std::max(1.0, std::atof(argv[i + 1]));
        else if (a == "--starts")
            starts = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--windows")
            windows = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--state")
            state = argv[i + 1];
    }
    if (access(cal.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no vornel-cal at %s\n", cal.c_str());
        return 2;
    }
    char folder[] = "/tmp/vornel-bench-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    int rc = 0;
    if (!state.empty()) return CompareStarts(cal, folder, state, starts);

    // Start to first status frame: the worst of a few starts (the first may
    // pay for cold caches; all are shown).
    std::vector<double> times;
    for (int i = 0; i < starts; ++i) {
        const double t = TimeToFirstFrame(cal, folder, 10000);
        if (t < 0) {
            std::fprintf(stderr, "vornel-cal sent no status frame within 10 s\n");
            rc = 1;
            break;
        }
        times.push_back(t);
    }
    if (!times.empty()) {
        std::string all;
        for (double t : times) all += (all.empty() ? "" : " ") + std::to_string(static_cast<int>(t + 0.5));
        const double worst = *std::max_element(times.begin(), times.end());
        char value[200];
        std::snprintf(value, sizeof value, "%.3f s (worst of %zu starts; ms: %s)", worst / 1000.0, times.size(),
                      all.c_str());
        Row("start to first status frame", value, "<= 0.5 s", worst <= 500.0);
    }

    // Polling an idle unit.
    // The same figures with the history server set to a peer that accepts and
    // never answers: the window's push waits on it, the window must not.
    int silentPort = 0;
    const int silent = ListenSilently(&silentPort);
    const std::string hanging = silent < 0 ? std::string()
                                           : "host=127.0.0.1 port=" + std::to_string(silentPort) + " dbname=plant";
    PollingFigures normal, withServer;
    if (!MeasurePolling(cal, sim, folder, seconds, windows, "", normal)) return 2;
    if (!hanging.empty() && !MeasurePolling(cal, sim, folder, seconds, windows, hanging, withServer)) return 2;
    if (silent >= 0) close(silent);
    const std::string settings = std::string(folder) + "/vornel.ini";
    unlink(settings.c_str());
    unlink((settings + ".tmp").c_str());
    rmdir(folder);
    if (!normal.ok || (!hanging.empty() && !withServer.ok)) {
        std::fprintf(stderr, "vornel-cal ended while being measured\n");
        return 1;
    }
    const bool polling = ReportPolling(normal, "", seconds, windows);
    bool pollingThere = true;
    if (hanging.empty())
        std::fprintf(stderr, "no loopback peer for the hanging history server\n");
    else
        pollingThere = ReportPolling(withServer, ", history server hangs", seconds, windows);
    return rc != 0 ? rc : (polling && pollingThere ? 0 : 1);
}
