// vornel-bench-plant: the plant's history server, on a throw-away PostgreSQL
// server on the loopback (tests/support/PostgresServer.h): a push of N events
// of one station's log (10 000 by default), and the plant's due list over U
// units (100 000 by default, two stations' jobs, pushed first). Prints one line
// per figure: name, value, goal, met (tab-separated).
// Usage: vornel-bench-plant [--events N] [--units U]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/CalendarDays.h"
#include "files/CalibrationJobs.h"
#include "files/HistoryQueries.h"
#include "files/PlantStore.h"
#include "files/SessionLog.h"
#include "support/PostgresServer.h"
#include "support/ScopedEnv.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A read, then an as-found check that passes, of unit n: one job.
std::vector<SessionEvent> JobOf(long n, const std::string& station) {
    SessionEvent read;
    read.kind = SessionEventKind::Read;
    read.port = "COM3";
    read.unit = {"VN-2", "Vornel 1.0.7", "A" + std::to_string(100000 + n)};
    read.by = {"anna", station};
    SessionEvent check = read;
    check.kind = SessionEventKind::CheckAsFound;
    check.Text("verdict", "pass").Text("taken_at", "2026-06-01 12:00:00 +00:00");
    return {read, check};
}

// A chained log of `jobs` jobs from unit `first` on in `folder`; its event count.
long WriteLog(const std::string& folder, long first, long jobs, const std::string& station) {
    std::string prev = SESSION_LOG_CHAIN_START;
    std::string text;
    long seq = 0;
    for (long n = first; n < first + jobs; ++n)
        for (const SessionEvent& e : JobOf(n, station)) {
            const std::string line = SessionLogLine(e, 1780315200 + seq * 60, seq + 1, prev);
            prev = SessionLogDigest(line);
            text += line;
            ++seq;
        }
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/session.jsonl", std::ios::binary) << text;
    return seq;
}

bool Push(const std::string& conninfo, const std::string& folder, PlantPush& push) {
    auto db = MakePlantDatabase(conninfo);
    PlantStore store(*db);
    if (store.Push(folder, "BENCH", push)) return true;
    std::fprintf(stderr, "vornel-bench-plant: %s\n", store.Message().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    long events = 10000;
    long units = 100000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--events") == 0) events = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--units") == 0) units = std::atol(argv[i + 1]);
    }
    PostgresServer server;
    if (!server.Ok() || !server.CreateDatabase("pushes") || !server.CreateDatabase("plant")) {
        std::fprintf(stderr, "vornel-bench-plant: the PostgreSQL server did not start\n");
        return 1;
    }
    ScopedEnv pgpass("PGPASSFILE", server.PasswordFile());
    ScratchFolder dir;

    WriteLog(dir.File("push"), 0, events / 2, "BENCH-P");
    PlantPush push;
    Clock::time_point start = Clock::now();
    if (!Push(server.Conninfo("pushes"), dir.File("push"), push)) return 1;
    const double pushed = Since(start);
    std::printf("push of %d events to a loopback server\t%.2f s\t<= 5 s\t%s\n", push.pushed, pushed,
                pushed <= 5.0 ? "yes" : "no");

    const std::string plant = server.Conninfo("plant");
    WriteLog(dir.File("a"), 0, units / 2, "BENCH-A");
    WriteLog(dir.File("b"), units / 2, units - units / 2, "BENCH-B");
    if (!Push(plant, dir.File("a"), push) || !Push(plant, dir.File("b"), push)) return 1;
    long long today = 0;
    DayOfDate("2027-01-04", &today);
    double best = 1e9;
    std::size_t listed = 0;
    for (int round = 0; round < 3; ++round) {
        auto db = MakePlantDatabase(plant);
        PlantStore store(*db);
        if (!store.Open()) return 1;
        start = Clock::now();
        std::vector<StoredEvent> settings;
        std::vector<UnitJobSummary> rows;
        if (!store.EventsOfKind("unit-set", settings) || !store.UnitSummaries(rows)) return 1;
        std::vector<UnitDue> due = UnitsOfSummaries(rows, settings, today);
        best = std::min(best, Since(start));
        listed = due.size();
    }
    std::printf("plant's due list over %zu units on the server\t%.0f ms\t<= 200 ms\t%s\n", listed, best * 1000.0,
                best <= 0.2 ? "yes" : "no");
    return 0;
}
