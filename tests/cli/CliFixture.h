#pragma once
// vornel-cli's session stepped tick by tick against the simulated unit in one
// process: each tick lets 10 ms pass on the unit, then runs one session tick.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/FrameCount.h"
#include "cli/CliArgs.h"
#include "cli/CliExit.h"
#include "cli/CliSession.h"
#include "cli/TickSource.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/SampleRecords.h"
#include "support/ScratchFolder.h"

// The whole content of a file the command wrote.
inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A record as a calibration file holds it: the file has no date.
inline CalParams WithoutDate(CalParams p) {
    p.cal_day = NOT_SET_8;
    p.cal_month = NOT_SET_8;
    p.cal_year = NOT_SET_16;
    return p;
}

// The trace line after the last frame sent (the line initialisation has no
// reply): the judged reply of that frame. Empty when there is none.
inline std::string LineAfterLastSent(const std::string& trace) {
    std::istringstream lines(trace);
    std::string line, after;
    bool sentLast = false;
    while (std::getline(lines, line)) {
        if (sentLast) after = line;
        sentLast = line.find("  sent  ") != std::string::npos && line.find("  init  ") == std::string::npos;
        if (sentLast) after.clear();
    }
    return after;
}

// A private folder for the files of one test, removed with everything in it.
class CliTempDir {
public:
    std::string File(const std::string& name) const { return m_folder.Path() + "/" + name; }

private:
    ScratchFolder m_folder;
};

// Simulated time: every tick lets 10 ms pass on the unit; stops after `limit`
// ticks (as a signal would), then lets the frame in flight finish until
// `secondStopAfter` finishing ticks (a second signal; never when negative).
class SimTicks : public TickSource {
public:
    SimTicks(SimUnit& unit, long limit) : m_unit(unit), m_limit(limit) {}
    bool NextTick() override {
        if (count >= m_limit || (stopWhen && stopWhen())) return false;
        m_unit.Advance(TICK_MS);
        ++count;
        if (onTick) onTick(count);
        return true;
    }
    bool NextFinishingTick() override {
        if (secondStopAfter >= 0 && finishing >= secondStopAfter) return false;
        m_unit.Advance(TICK_MS);
        ++finishing;
        return true;
    }
    long count = 0;
    long finishing = 0;  // ticks taken after the stop
    long secondStopAfter = -1;
    std::function<void(long)> onTick;
    std::function<bool()> stopWhen;  // stops before `limit` once it says so

private:
    SimUnit& m_unit;
    long m_limit;
};

class CliSessionTest : public testing::Test {
protected:
    // Options as the command line would give them; the port is the simulated one.
    CliOptions Options(const std::vector<std::string>& args) {
        std::vector<std::string> all = args;
        all.push_back("--port");
        all.push_back("COM1");
        CliOptions o;
        std::string error;
        EXPECT_EQ(ParseCliArgs(all, &o, &error), ParseOutcome::Run) << error;
        return o;
    }

    // Starts the command and ticks it to its end (at most `limit` ticks);
    // `hook` runs before every tick with the session as it stands.
    int Run(const std::vector<std::string>& args, const std::function<void(CliSession&)>& hook = {},
            long limit = 20000) {
        session.reset();
        out.str("");
        err.str("");
        ticks = 0;
        // --trace lines are stamped with the unit's time, so they are exact.
        session = std::make_unique<CliSession>(Options(args), opener, CliConsole{out, err, false}, today,
                                               [this] { return static_cast<uint64_t>(sim.NowMs()); });
        session->SetSessionLog(sessionLog, history);
        const int started = session->Start();
        if (started != EXIT_OK) return started;
        while (ticks < limit) {
            if (hook) hook(*session);
            sim.Advance(TICK_MS);
            ++ticks;
            if (!session->Tick()) return session->ExitStatus();
        }
        return -1;  // never finished
    }

    int CountFrames(const std::string& prefix) const { return CountFramesStartingWith(sim, prefix); }

    SimUnit sim;
    SimPortOpener opener{sim};
    CalDate today{5, 3, 2007};
    std::ostringstream out, err;
    std::unique_ptr<CliSession> session;
    SessionLog* sessionLog = nullptr;  // where the session logs; none unless a test gives one
    HistoryFeed* history = nullptr;    // the calibration history beside it; none unless a test gives one
    long ticks = 0;
    CliTempDir dir;
};
