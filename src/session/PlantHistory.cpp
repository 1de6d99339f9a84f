/*
 * Loads units and jobs from the plant store, either directly or on a detached thread that leaves
 * its results in a Run shared with the reader. A failed query ends the load with false.
 */
#include "session/PlantHistory.h"

#include <thread>

bool ReadPlantUnits(PlantStore& store, long long today, std::vector<UnitDue>& units) {
    std::vector<StoredEvent> settings;
    std::vector<StoredEvent> types;
    std::vector<UnitJobSummary> rows;
    if (!store.EventsOfKind("unit-set", settings) || !store.EventsOfKind("type-set", types) ||
        !store.UnitSummaries(rows))
        return false;
    settings.insert(settings.end(), types.begin(), types.end());
    // Reached only when the three queries succeeded, so a failure leaves the caller's list
    // untouched.
    units = UnitsOfSummaries(rows, settings, today);
    return true;
}

bool ReadPlantHistory(PlantStore& store, long long today, PlantHistory& history) {
    std::vector<StoredEvent> events;
    // Units may already be filled when the job query fails, so the result must be checked before
    // history is used.
    if (!ReadPlantUnits(store, today, history.units) || !store.JobEvents(events)) return false;
    history.jobs = FormJobs(events);
    return true;
}

PlantHistoryReader::PlantHistoryReader(std::string conninfo, long long today, PlantTimeouts timeouts)
    : m_run(std::make_shared<Run>()) {
    // The thread owns what it needs: a window closed meanwhile does not wait for it.
    std::thread([run = m_run, conninfo = std::move(conninfo), today, timeouts] {
        auto database = MakePlantDatabase(conninfo, timeouts);
        PlantStore store(*database);
        run->ok = ReadPlantHistory(store, today, run->history);
        run->message = store.Message();
        // Set last, because it announces the results stored above.
        run->done = true;
    }).detach();
}
