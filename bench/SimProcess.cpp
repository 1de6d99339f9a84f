/*
 * Runs the simulator as a child process and turns its console text into values. Start ends the
 * previous child first and keeps the new one only if its first answer looks like an absolute path;
 * the remaining calls act on that child and fail, or do nothing, without one. Dump fills its
 * result line by line, so after a false return the result may be half new. Stop forgets both child
 * and path, and can be repeated.
 */
#include "SimProcess.h"

#include <time.h>

#include <cstdio>
#include <sstream>

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

SimProcess::SimProcess(std::string program) : m_program(std::move(program)) {}

SimProcess::~SimProcess() { Stop(); }

bool SimProcess::Start(const std::vector<std::string>& args, int timeoutMs) {
    Stop();
    m_sim = std::make_unique<SimChild>(m_program, args, timeoutMs);
    if (!m_sim->Started()) {
        std::fprintf(stderr, "%s\n", m_sim->StartError().c_str());
        m_sim.reset();
        return false;
    }
    const std::string& line = m_sim->Device();
    if (line.empty() || line[0] != '/') {
        std::fprintf(stderr, "vornel-sim did not give a device path (got '%s')\n", line.c_str());
        Stop();
        return false;
    }
    m_devicePath = line;
    return true;
}

bool SimProcess::Send(const std::string& line) { return m_sim && m_sim->Send(line); }

void SimProcess::Pump() {
    if (m_sim) m_sim->Collect();
}

bool SimProcess::Command(const std::string& line, const std::string& prefix, int timeoutMs) {
    return m_sim && m_sim->CommandUntil(line, prefix, timeoutMs);
}

bool SimProcess::Dump(SimDump* out, int timeoutMs) {
    if (!m_sim) return false;
    // A leftover "ok" from an earlier command would end the loop below before the pages of this
    // dump came.
    m_sim->SkipLines();
    if (!m_sim->Send("dump")) return false;
    // One deadline covers the whole dump; each line gets only the time that remains.
    const double deadline = NowMs() + timeoutMs;
    int pages = 0;
    std::string line;
    while (m_sim->NextLine(&line, static_cast<int>(deadline - NowMs()))) {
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
                // Page 3 fills bytes 48 to 63.
                out->memory[static_cast<size_t>(page * 16 + k)] = static_cast<uint8_t>(byte);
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
                // The 12 skips the label: "12.3" becomes 123, while "none" does not parse and
                // gives 0xFFFF.
                if (std::sscanf(line.c_str() + at + 12, "%u.%u", &whole, &tenth) == 2)
                    out->zeroOffset = static_cast<uint16_t>(whole * 10 + tenth);
                else
                    out->zeroOffset = 0xFFFF;
            }
        }
    }
    return false;
}

bool SimProcess::HangUpAndWait(int timeoutMs) {
    if (!m_sim || !m_sim->Send("hangup")) return false;
    // A child that has ended stays held, with its path, until Stop or the next Start.
    if (m_sim->Wait(timeoutMs) != -1) return true;
    Stop();
    return false;
}

void SimProcess::Stop() {
    if (m_sim) m_sim->Stop();
    m_sim.reset();
    m_devicePath.clear();
}
