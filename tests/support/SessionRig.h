#pragma once
// One unit session against the in-process simulated unit, as the session tests
// drive it: every tick lets 10 ms pass on the unit and steps the session once,
// keeping what each step ended; connecting, reading and the session log's
// events read back.

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/SessionLog.h"
#include "session/UnitSession.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/ScratchFolder.h"
#include "support/TickLoop.h"

class SessionRig : public testing::Test {
protected:
    // The session on COM1, logging into the fixture's folder, its clock at `now`.
    void Make(UnitSessionOptions options = {}) {
        options.clock = [this] { return now; };
        session = std::make_unique<UnitSession>(opener, std::move(options));
        session->SetPort("COM1");
        session->SetLog(&log);
    }
    virtual void Tick() {
        sim.Advance(10);
        steps.push_back(session->Step());
    }
    bool RunUntil(const std::function<bool()>& done, int limit = 20000) {
        return RunTicksUntil([this] { Tick(); }, done, limit);
    }
    bool RunUntilIdle() {
        return RunUntil([&] { return session->Sequencer().Run() == RunKind::None && session->Idle(); });
    }
    bool ConnectAndGoOnline() {
        if (!session->Connect(ComNumber(1))) return false;
        return RunUntil([&] { return session->Shown().status == "Online" && session->Idle(); });
    }
    bool ReadUnit() { return session->RequestRead() == RequestResult::Requested && RunUntilIdle(); }

    std::vector<SessionLogEntry> Entries() const {
        std::vector<SessionLogEntry> entries;
        int skipped = 0;
        std::string error;
        const SessionLogRead read = ReadSessionLog(folder.Path(), entries, &skipped, &error);
        EXPECT_TRUE(read == SessionLogRead::Ok || read == SessionLogRead::Missing) << error;
        EXPECT_EQ(skipped, 0);
        return entries;
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const SessionLogEntry& e : Entries()) events.push_back(e.event);
        return events;
    }

    SimUnit sim;
    SimPortOpener opener{sim};
    ScratchFolder folder;
    SessionLog log{folder.Path()};
    std::time_t now = 1173099731;
    std::unique_ptr<UnitSession> session;
    std::vector<UnitStep> steps;
};
