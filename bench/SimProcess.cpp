#include "SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

SimProcess::~SimProcess() { Stop(); }

bool SimProcess::Start(const std::vector<std::string>& args, int timeoutMs) {
    Stop();
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    std::vector<std::string> argv = {m_program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execv(m_program.c_str(), cargs.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_pid = pid;
    m_in = toChild[1];
    m_out = fromChild[0];
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    m_buffer.clear();
    m_lines.clear();
    m_devicePath.clear();
    std::string line;
    if (!ReadLine(&line, timeoutMs) || line.empty() || line[0] != '/') {
        std::fprintf(stderr, "vornel-sim did not give a device path (got '%s')\n", line.c_str());
        Stop();
        return false;
    }
    m_devicePath = line;
    return true;
}

bool SimProcess::Send(const std::string& line) {
    if (m_in < 0) return false;
    const std::string text = line + "\n";
    return write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void SimProcess::Pump() {
    if (m_out < 0) return;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) break;
        m_buffer.append(buf, static_cast<size_t>(n));
    }
    size_t nl;
    while ((nl = m_buffer.find('\n')) != std::string::npos) {
        m_lines.push_back(m_buffer.substr(0, nl));
        m_buffer.erase(0, nl + 1);
    }
}

bool SimProcess::ReadLine(std::string* line, int timeoutMs) {
    const double deadline = NowMs() + timeoutMs;
    for (;;) {
        Pump();
        if (!m_lines.empty()) {
            *line = m_lines.front();
            m_lines.erase(m_lines.begin());
            return true;
        }
        const double left = deadline - NowMs();
        if (left <= 0 || m_out < 0) return false;
        pollfd p{m_out, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left) + 1);
    }
}

bool SimProcess::Command(const std::string& line, const std::string& prefix, int timeoutMs) {
    Pump();
    m_lines.clear();
    if (!Send(line)) return false;
    const double deadline = NowMs() + timeoutMs;
    std::string got;
    while (ReadLine(&got, static_cast<int>(deadline - NowMs()))) {
        if (got.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

bool SimProcess::Dump(SimDump* out, int timeoutMs) {
    Pump();
    m_lines.clear();
    if (!Send("dump")) return false;
    const double deadline = NowMs() + timeoutMs;
    int pages = 0;
    std::string line;
    while (ReadLine(&line, static_cast<int>(deadline - NowMs()))) {
        if (line == "ok") return pages == 16;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "page") {
            int page = -1;
            in >> page;
            if (page < 0 || page > 15) continue;
            for (int k = 0; k < 16; ++k) {
                unsigned byte = 0;
                in >> std::hex >> byte >> std::dec;
                out->memory[page * 16 + k] = static_cast<uint8_t>(byte);
            }
            ++pages;
        } else if (word == "frames") {
            std::string label;
            in >> out->frames >> label >> word >> label >> out->faults >> label >> out->hangups;
        } else if (word == "position") {
            // "... zero offset 12.3)" or "zero offset none)"
            const size_t at = line.find("zero offset ");
            if (at != std::string::npos) {
                unsigned whole = 0, tenth = 0;
                if (std::sscanf(line.c_str() + at + 12, "%u.%u", &whole, &tenth) == 2)
                    out->zeroOffset = static_cast<uint16_t>(whole * 10 + tenth);
                else
                    out->zeroOffset = 0xFFFF;
            }
        }
    }
    return false;
}

bool SimProcess::WaitExit(int timeoutMs) {
    const double deadline = NowMs() + timeoutMs;
    while (m_pid > 0) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid || r < 0) {
            m_pid = -1;
            break;
        }
        if (NowMs() > deadline) return false;
        Pump();
        usleep(2000);
    }
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    m_in = m_out = -1;
    return true;
}

bool SimProcess::HangUpAndWait(int timeoutMs) {
    if (!Send("hangup")) return false;
    if (WaitExit(timeoutMs)) return true;
    Stop();
    return false;
}

void SimProcess::Stop() {
    if (m_pid > 0) {
        Send("quit");
        if (!WaitExit(2000)) {
            kill(m_pid, SIGTERM);
            if (!WaitExit(2000)) {
                kill(m_pid, SIGKILL);
                WaitExit(2000);
            }
        }
    }
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    m_in = m_out = -1;
    m_pid = -1;
}
