// vornel-bench-history: the calibration history's answers on a generated
// history of 100 000 units and 1 000 000 jobs (five stations, ten jobs a
// unit over ten years: read, as-found check, for one job in four a write and
// an as-left check, record), kept in DIR/template/history.db and made only
// when missing:
//   - the due list (every unit judged, those due within 30 days kept);
//   - one unit's jobs and drift;
//   - importing 100 000 further log events into a copy of it, from the log.
// Prints one line per figure: name, value, goal, met (tab-separated). The
// folder DIR/state then holds the copy, for vornel-bench-app --state.
// Usage: vornel-bench-history --dir DIR [--units N] [--jobs-per-unit N] [--repeat N]

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/CalendarDays.h"
#include "files/HistoryImport.h"
#include "files/HistoryQueries.h"
#include "files/HistoryStore.h"
#include "files/SessionLog.h"
#include "model/record/SessionEvent.h"

namespace {

constexpr double DUE_GOAL_MS = 100;
constexpr double UNIT_GOAL_MS = 20;
constexpr double IMPORT_GOAL_S = 5;
constexpr int IMPORT_EVENTS = 100'000;
constexpr int STATIONS = 5;
// 2017-01-02 08:00 UTC: the first jobs; the last ones end before "today".
constexpr std::time_t FIRST_DAY = 1483344000;
constexpr std::time_t DAY = 86400;
constexpr char TODAY[] = "2027-01-04";
// The station whose log is imported: a sixth one, its numbering its own.
constexpr char IMPORT_STATION[] = "BENCH-6";

void Row(const std::string& name, const std::string& value, const std::string& goal, bool met) {
    std::printf("%s\t%s\t%s\t%s\n", name.c_str(), value.c_str(), goal.c_str(), met ? "yes" : "no");
    std::fflush(stdout);
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A small, fixed sequence: the same history on every machine.
struct Lcg {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    double Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
    }
};

std::string Serial(int unit) {
    char text[16];
    std::snprintf(text, sizeof text, "SN%06d", unit);
    return text;
}

// The events of the history, in the order a station's log keeps them.
class Generator {
public:
    Generator(int units, int jobsPerUnit) : m_units(units), m_jobs(jobsPerUnit) {}

    // Calls `take` with each line's entry, station by station (each its own numbering).
    template <typename Take>
    void Each(Take take) {
        for (int station = 0; station < STATIONS; ++station) {
            std::int64_t seq = 0;
            const std::string name = "BENCH-" + std::to_string(station + 1);
            for (int job = 0; job < m_jobs; ++job)
                for (int unit = station; unit < m_units; unit += STATIONS)
                    for (const auto& [event, when] : Job(unit, job, name)) {
                        SessionLogEntry entry;
                        if (!ParseSessionLogLine(SessionLogLine(event, when, ++seq), entry)) std::abort();
                        take(entry);
                    }
        }
    }

    std::vector<std::pair<SessionEvent, std::time_t>> Job(int unit, int job, const std::string& station) {
        const std::time_t when = FIRST_DAY + static_cast<std::time_t>(job) * 365 * DAY +
                                 static_cast<std::time_t>(unit % 300) * DAY + (unit % 7) * 3600;
        const auto event = [&](SessionEventKind kind) {
            SessionEvent e;
            e.kind = kind;
            e.port = "COM1";
            e.unit = {unit % 3 == 0 ? "G160" : "G100", "Vornel 1.0.7", Serial(unit)};
            e.by = {"tech" + std::to_string(unit % 11), station};
            return e;
        };
        const auto check = [&](SessionEventKind kind, double spread) {
            std::vector<std::vector<SessionDetail>> points;
            bool pass = true;
            for (double target : {0.0, 25.0, 50.0, 75.0, 100.0}) {
                const double error = (m_random.Next() - 0.5) * spread;
                const bool ok = error <= 0.5 && error >= -0.5;
                pass = pass && ok;
                points.push_back({DecimalDetail("target", target), DecimalDetail("reading_error", error),
                                  DecimalDetail("current_error", error / 10), FlagDetail("pass", ok)});
            }
            SessionEvent e = event(kind);
            e.Text("verdict", pass ? "pass" : "fail")
                .Group("conditions",
                       {DecimalDetail("reading_tolerance", 0.5), DecimalDetail("current_tolerance", 0.05)})
                .Groups("points", points);
            return e;
        };
        std::vector<std::pair<SessionEvent, std::time_t>> events;
        events.emplace_back(event(SessionEventKind::Read), when);
        events.emplace_back(check(SessionEventKind::CheckAsFound, 1.2), when + 300);
        if ((unit + job) % 4 == 0) {
            events.emplace_back(event(SessionEventKind::Written).Text("verified", "equal"), when + 600);
            events.emplace_back(check(SessionEventKind::CheckAsLeft, 0.4), when + 900);
        }
        SessionEvent record = event(SessionEventKind::RecordIssued);
        char certificate[40];
        std::snprintf(certificate, sizeof certificate, "VC-%s-%d-%05d", station.c_str(), 2017 + job, unit);
        record.Text("certificate", certificate).Number("revision", 1);
        events.emplace_back(record, when + 1200);
        return events;
    }

private:
    int m_units;
    int m_jobs;
    Lcg m_random;
};

bool MakeTemplate(const std::string& folder, int units, int jobsPerUnit) {
    std::filesystem::create_directories(folder);
    const std::string path = HistoryStorePath(folder);
    const std::string making = path + ".making";
    std::filesystem::remove(making);
    HistoryStore store({10000, "BENCH-1"});
    if (!store.Open(making)) {
        std::fprintf(stderr, "%s\n", store.Message().c_str());
        return false;
    }
    std::fprintf(stderr, "making a history of %d units and %d jobs in %s (once) ...\n", units, units * jobsPerUnit,
                 path.c_str());
    const auto start = std::chrono::steady_clock::now();
    std::vector<SessionLogEntry> batch;
    bool ok = true;
    long long events = 0;
    const auto flush = [&] {
        ok = ok && store.Add(batch, 0);
        batch.clear();
    };
    Generator(units, jobsPerUnit).Each([&](SessionLogEntry& entry) {
        batch.push_back(std::move(entry));
        ++events;
        if (batch.size() == 50'000) flush();
    });
    flush();
    store.Close();
    if (!ok) {
        std::fprintf(stderr, "%s\n", store.Message().c_str());
        return false;
    }
    std::filesystem::rename(making, path);
    std::fprintf(stderr, "... %lld events in %.0f s\n", events, MsSince(start) / 1000);
    return true;
}

// 100 000 events more, in the log beside the copy: units calibrated again today.
bool WriteImportLog(const std::string& folder, int units, std::int64_t after) {
    std::ofstream log(folder + "/" + SessionLogFileName(0), std::ios::binary | std::ios::trunc);
    Generator more(units, 11);
    std::int64_t seq = after;
    int written = 0;
    for (int unit = 0; written < IMPORT_EVENTS; unit = (unit + 1) % units)
        for (const auto& [event, when] : more.Job(unit, 10, IMPORT_STATION)) {
            if (written == IMPORT_EVENTS) break;
            log << SessionLogLine(event, when, ++seq);
            ++written;
        }
    return static_cast<bool>(log);
}

std::string Ms(double ms, const std::string& detail) {
    char text[160];
    std::snprintf(text, sizeof text, "%.1f ms%s", ms, detail.c_str());
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    int units = 100'000;
    int jobsPerUnit = 10;
    int repeat = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--units")
            units = std::max(10, std::atoi(argv[i + 1]));
        else if (a == "--jobs-per-unit")
            jobsPerUnit = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--repeat")
            repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: vornel-bench-history --dir DIR [--units N] [--jobs-per-unit N] [--repeat N]\n");
        return 2;
    }
    const std::string size = std::to_string(units) + " units, " + std::to_string(units * jobsPerUnit) + " jobs";
    const std::string templ = dir + "/template-" + std::to_string(units) + "x" + std::to_string(jobsPerUnit);
    if (!std::filesystem::exists(HistoryStorePath(templ)) && !MakeTemplate(templ, units, jobsPerUnit)) return 2;
    {
        // Brought up to date and summarised once (a template of an older schema, or just made).
        HistoryStore up({10000, "BENCH-1"});
        HistoryQueries ask(up);
        std::vector<UnitDue> all;
        const auto start = std::chrono::steady_clock::now();
        if (!up.Open(HistoryStorePath(templ)) || !ask.Units(TODAY, all)) {
            std::fprintf(stderr, "%s\n", up.Message().c_str());
            return 2;
        }
        std::fprintf(stderr, "the history's first due list (summarising what was stale): %.1f s\n",
                     MsSince(start) / 1000);
    }

    // A copy to import into; vornel-bench-app --state starts the window over it.
    const std::string state = dir + "/state/vornel";
    std::filesystem::remove_all(dir + "/state");
    std::filesystem::create_directories(state);
    std::filesystem::copy_file(HistoryStorePath(templ), HistoryStorePath(state));
    HistoryStore store({10000, IMPORT_STATION});
    if (!store.Open(HistoryStorePath(state))) {
        std::fprintf(stderr, "%s\n", store.Message().c_str());
        return 2;
    }
    HistoryQueries queries(store);
    int rc = 0;

    // The due list: the best of a few (the first pays for a cold cache; all shown).
    std::vector<double> times;
    std::vector<UnitDue> due;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!queries.DueList(TODAY, DUE_SOON_DAYS, due)) {
            std::fprintf(stderr, "%s\n", queries.Message().c_str());
            return 1;
        }
        times.push_back(MsSince(start));
    }
    double best = *std::min_element(times.begin(), times.end());
    Row("history due list (" + size + ")",
        Ms(best, " (best of " + std::to_string(repeat) + "; " + std::to_string(due.size()) + " due)"), "< 100 ms",
        best < DUE_GOAL_MS);

    // One unit's jobs and drift.
    times.clear();
    std::size_t jobs = 0;
    for (int i = 0; i < repeat; ++i) {
        const std::string serial = Serial((i * 7919) % units);
        std::vector<CalibrationJob> unitJobs;
        std::vector<DriftStep> drift;
        const auto start = std::chrono::steady_clock::now();
        if (!queries.UnitJobs(serial, unitJobs) || !queries.Drift(serial, drift)) {
            std::fprintf(stderr, "%s\n", queries.Message().c_str());
            return 1;
        }
        times.push_back(MsSince(start));
        jobs = unitJobs.size();
    }
    const double worst = *std::max_element(times.begin(), times.end());
    Row("history one unit's jobs and drift",
        Ms(worst, " (worst of " + std::to_string(repeat) + " units, " + std::to_string(jobs) + " jobs each)"),
        "< 20 ms", worst < UNIT_GOAL_MS);

    // Importing from the log into the big store.
    std::int64_t through = 0;
    if (!store.ImportedThrough(&through) || !WriteImportLog(state, units, std::max<std::int64_t>(through, 0))) {
        std::fprintf(stderr, "cannot write the log to import: %s\n", store.Message().c_str());
        return 2;
    }
    HistoryImportCounts counts;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!CatchUpFromLog(store, state, &counts, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        rc = 1;
    }
    const double seconds = MsSince(start) / 1000;
    char value[120];
    std::snprintf(value, sizeof value, "%.2f s (%d events added)", seconds, counts.added);
    Row("history import of 100000 log events", value, "< 5 s", rc == 0 && seconds < IMPORT_GOAL_S);
    return rc;
}
