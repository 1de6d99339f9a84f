#pragma once
// vornel-bench-sim's server (POSIX): the controller and the meter (and with
// --unit the simulated unit) on the master sides of pseudo-terminals, with
// --tcp each instrument also on a loopback TCP port (one client at a time), the
// console on standard input.

#include <csignal>
#include <string>

#include "instsim/BenchConsole.h"
#include "instsim/BenchController.h"
#include "instsim/BenchCoupling.h"
#include "instsim/BenchMeter.h"
#include "instsim/BenchOptions.h"
#include "sim/SimUnit.h"

class BenchServer {
public:
    BenchServer(const BenchOptions& options, const volatile std::sig_atomic_t& stop);
    int Run();

private:
    // One instrument's ways in: its pseudo-terminal, its listener and client.
    struct Endpoint {
        BenchResponder* responder = nullptr;
        int pty = -1;
        int listener = -1;
        int client = -1;
    };
    bool Open(Endpoint& endpoint, const char* name);
    void Close(Endpoint& endpoint);
    void Pump(Endpoint& endpoint, int64_t nowMs);
    void PumpUnit();
    void Console();

    BenchOptions m_o;
    const volatile std::sig_atomic_t& m_stop;
    BenchController m_controller;
    BenchMeter m_meter;
    SimUnit m_unit;
    BenchCoupling m_coupling;
    Endpoint m_controllerEnd;
    Endpoint m_meterEnd;
    int m_unitPty = -1;
    std::string m_unitOut;
    std::string m_console;
    bool m_quit = false;
    bool m_stdinOpen = true;
};
