#pragma once
// The plant's units and jobs read from the history server, for the history
// window (on a thread of its own, so the window never waits for the server)
// and for `due --plant` alike.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "files/CalibrationJobs.h"
#include "files/HistoryQueries.h"
#include "files/PlantDatabase.h"
#include "files/PlantStore.h"

// Every unit on the server with its due date on day `today`; false with the store's Message().
bool ReadPlantUnits(PlantStore& store, long long today, std::vector<UnitDue>& units);

// What the plant's history is made of: its units and every job, each with its station.
struct PlantHistory {
    std::vector<UnitDue> units;
    std::vector<CalibrationJob> jobs;
};

bool ReadPlantHistory(PlantStore& store, long long today, PlantHistory& history);

// Reads the plant's history on a thread of its own; Done() once it has an
// answer (bounded by the server's time-outs, files/PlantDatabase.h).
class PlantHistoryReader {
public:
    PlantHistoryReader(std::string conninfo, long long today, PlantTimeouts timeouts = {});
    // A read still running is left to end on its own: nothing waits for it.
    ~PlantHistoryReader() = default;
    PlantHistoryReader(const PlantHistoryReader&) = delete;
    PlantHistoryReader& operator=(const PlantHistoryReader&) = delete;

    bool Done() const { return m_run->done; }
    // Once Done(): whether it was read, and why not.
    bool Ok() const { return m_run->ok; }
    const std::string& Message() const { return m_run->message; }
    const PlantHistory& History() const { return m_run->history; }

private:
    struct Run {
        std::atomic<bool> done{false};
        bool ok = false;
        std::string message;
        PlantHistory history;
    };
    std::shared_ptr<Run> m_run;
};
