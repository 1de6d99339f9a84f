#pragma once
// vornel-sim as a child process (the tests' SimChild): its pseudo-terminal
// path, its console on a pipe, and the unit's memory and statistics read back
// through "dump".

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

struct SimDump {
    std::array<uint8_t, 256> memory{};
    uint16_t zeroOffset = 0xFFFF;  // tenths; 0xFFFF when the unit reports none
    long frames = 0;
    long faults = 0;
    long hangups = 0;
};

class SimProcess {
public:
    explicit SimProcess(std::string program);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the program with `args`; waits (at most timeoutMs) for the device path.
    bool Start(const std::vector<std::string>& args, int timeoutMs = 5000);
    const std::string& DevicePath() const { return m_devicePath; }
    pid_t Pid() const { return m_sim ? m_sim->Pid() : -1; }
    bool Running() const { return m_sim && m_sim->Running(); }

    // One console command; the reply lines are collected by the next reads.
    bool Send(const std::string& line);
    // Sends the command and waits for the first line starting with `prefix`.
    bool Command(const std::string& line, const std::string& prefix, int timeoutMs = 2000);
    // The unit's state now; false when no complete dump came within timeoutMs.
    bool Dump(SimDump* out, int timeoutMs = 2000);
    // Takes what the program printed so far without waiting (call once a tick).
    void Pump();
    // Drops the line and waits for the program to end.
    bool HangUpAndWait(int timeoutMs = 3000);
    // Ends the program ("quit", then SIGTERM, then SIGKILL) and reaps it.
    void Stop();

private:
    std::string m_program;
    std::unique_ptr<SimChild> m_sim;
    std::string m_devicePath;
};

// Milliseconds on the monotonic clock.
double NowMs();
