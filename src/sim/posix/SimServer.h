#pragma once
// vornel-sim's server (POSIX): the simulated unit on the master side of a
// pseudo-terminal, its console on standard input, the device path (and --link) on
// standard output, and the memory file kept up to date.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/SimOptions.h"
#include "sim/SimUnit.h"

class SimServer {
public:
    // `stop` is set from a signal handler; the server ends at its next wake-up.
    SimServer(SimUnit& unit, const SimOptions& options, const volatile std::sig_atomic_t& stop)
        : m_unit(unit), m_o(options), m_stop(stop) {}

    // Serves until quit, a signal, a hang-up without --rehang, or an error; the exit status.
    int Run();

private:
    bool OpenTap();
    void Tap(const uint8_t* bytes, size_t length);
    bool OpenDevice(bool first);
    void CloseDevice();
    void SaveIfChanged(bool force);
    void HandleConsoleInput();
    void PumpMaster(short revents);
    void FlushOutput();
    void Say(const std::string& text);

    SimUnit& m_unit;
    const SimOptions& m_o;
    const volatile std::sig_atomic_t& m_stop;
    int m_master = -1;
    int m_tap = -1;  // --tap: the file the received bytes go to
    std::string m_slavePath;
    bool m_hostPresent = false;
    bool m_stdinOpen = true;
    std::string m_console;  // partial command line
    std::string m_toHost;   // reply bytes the pty did not take yet
    long m_savedRevision = -1;
    bool m_quit = false;
    int m_exitCode = 0;
};
