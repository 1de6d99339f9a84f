#pragma once
// The device link as the main window drives it, without a window: DevLink,
// UnitSequencer and a host that records what a window would show, on a real
// device path, stepped by a 10 ms clock that does not drift.

#include <time.h>

#include <memory>
#include <string>

#include "link/DevLink.h"
#include "session/UnitSequencer.h"
#include "session/UnitCopy.h"
#include "link/ports/SystemPorts.h"

// Opens whatever path it is told, for every COM index.
class PathOpener : public PortOpener {
public:
    void SetPath(const std::string& path) { m_path = path; }
    std::unique_ptr<SerialPort> Open(ComNumber, std::string* error) override { return OpenSystemPort(m_path, error); }

private:
    std::string m_path;
};

// What a window would make of the steps: forms loaded, port errors shown.
struct RigHost {
    long formLoads = 0;
    long portErrors = 0;
    // The rig reconnects between ticks, after restarting the unit if need be.
    bool reconnectWanted = false;
};

struct LinkRig {
    PathOpener opener;
    SharedLink shared{opener};
    DevLink& link = shared.Link();
    LinkSchedule& schedule = shared.Schedule();
    UnitCopy unitCopy;
    ShownTexts state;
    CalParams working{};
    ZeroRun zero;
    RigHost host;
    UnitSequencer seq{shared, unitCopy, state, working, zero};

    // One tick, told to the host as a window would be told.
    StepOutcome Step() {
        const StepOutcome outcome = seq.Step();
        if (outcome.loadForm) ++host.formLoads;
        if (outcome.lineLost) {
            ++host.portErrors;
            host.reconnectWanted = true;
        }
        return outcome;
    }
};

// Absolute 10 ms ticks, like a precise window timer: a late tick does not
// push the later ones back.
class TickClock {
public:
    explicit TickClock(long periodNs = 10'000'000) : m_period(periodNs) { Restart(); }
    void Restart() { clock_gettime(CLOCK_MONOTONIC, &m_next); }
    void Wait() {
        m_next.tv_nsec += m_period;
        while (m_next.tv_nsec >= 1'000'000'000) {
            m_next.tv_nsec -= 1'000'000'000;
            ++m_next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &m_next, nullptr) != 0) {
        }
    }

private:
    long m_period;
    timespec m_next{};
};
