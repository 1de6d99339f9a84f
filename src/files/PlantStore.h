#pragma once
// The plant's calibration history on a shared PostgreSQL server: every
// station pushes the events of its session log there, and the plant's due
// list and history are read from it (files/HistoryQueries.h's logic on the
// server's events).
//
// The server keeps each event once, keyed by its station and sequence number,
// so pushing again, or in any order, gives the same union. A push sends only
// what the server lacks (its mark: the station's highest number there), in
// batches, each in one transaction: one cut short (a signal, a power cut, a
// connection that drops) leaves whole batches, and the next push resumes after
// them. The server itself refuses an event that does not follow the one it has
// before it in that station's chain, or that differs from the one it has under
// that number (a trigger of the schema), and never lets one be changed or
// removed; the pushing station verifies its own log first.
//
// Schema (version 1): vornel_schema (version), vornel_events (station, seq,
// time, kind, port, unit_type, unit_serial, unit_firmware, usr, line bytea,
// prev_sha256, sha256, pushed_at), vornel_unit_jobs (each unit's job summary
// for the due list) and vornel_unit_stale (the units a new event has made
// stale), made by the first push or read; a server whose schema is newer is
// refused and left as it is.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/HistoryStore.h"
#include "files/PlantDatabase.h"

inline constexpr int PLANT_SCHEMA_VERSION = 1;
inline constexpr int PLANT_PUSH_BATCH = 1000;

struct PlantPush {
    std::string station;
    std::int64_t serverHad = 0;  // the station's mark on the server before the push
    std::int64_t through = 0;    // and after it
    int pushed = 0;              // events sent and committed
    int waiting = 0;             // events of the log the server still lacks
    int skipped = 0;             // log lines that are no whole event (cut short), not pushed
    bool summariesMade = false;  // the pushed units' summaries were made again
};

class PlantStore {
public:
    explicit PlantStore(PlantDatabase& database) : m_db(database) {}

    // Connects and makes (or checks) the schema. False with Fault() and Message().
    bool Open();

    // Pushes the events of the session log in `logFolder` that the server
    // lacks. `localStation` keys lines that name no station. A log that does
    // not verify, or whose first new event does not follow the server's last of
    // that station, is refused (Rejected), naming the line, and nothing of it is
    // sent. `push` tells what went and what waits, also when it fails half way.
    // `stopped`, asked before each batch, ends the push there (Interrupted):
    // the batches sent are kept, the rest waits.
    bool Push(const std::string& logFolder, const std::string& localStation, PlantPush& push,
              int batch = PLANT_PUSH_BATCH, const std::function<bool()>& stopped = {});

    // The events the plant's jobs and units are made of, by station and number.
    bool JobEvents(std::vector<StoredEvent>& events);
    bool EventsOfUnit(const std::string& serial, std::vector<StoredEvent>& events);
    bool EventsOfKind(const std::string& kind, std::vector<StoredEvent>& events);
    // Every event, by station and number.
    bool AllEvents(std::vector<StoredEvent>& events);
    // Every unit's job summary, by serial number and type (in byte order, as
    // the station's store gives them), those made stale by new events made again first.
    bool UnitSummaries(std::vector<UnitJobSummary>& summaries);
    // The station's highest number on the server (0: none) and that event's SHA-256.
    bool Mark(const std::string& station, std::int64_t* seq, std::string* digest);

    PlantFault Fault() const { return m_fault; }
    // What went wrong, naming the server: "the history server host=... : ...".
    const std::string& Message() const { return m_message; }
    const std::string& Name() const { return m_db.Name(); }

private:
    bool Fail(PlantFault fault, const std::string& what);
    bool Failed(const std::string& doing);
    bool Run(const std::string& sql, const std::vector<PlantParam>& params = {}, std::vector<PlantRow>* rows = nullptr);
    bool MakeSchema();
    bool Query(const std::string& where, const std::vector<PlantParam>& params, std::vector<StoredEvent>& events,
               bool open = true);
    bool MakeSummaries();
    bool Waiting(const std::string& logFolder, PlantPush& push);

    PlantDatabase& m_db;
    bool m_open = false;
    PlantFault m_fault = PlantFault::None;
    std::string m_message;
};

// The SQLSTATE the server's trigger raises for an event that does not follow.
inline constexpr char PLANT_CHAIN_REFUSED[] = "VN001";
