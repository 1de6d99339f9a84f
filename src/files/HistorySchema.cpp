#include "files/HistorySchema.h"

namespace {

// Version 1: the events as the log has them, keyed by station and number, and
// what later questions ask by: a unit, a kind of event, a time.
constexpr const char* VERSION_1 = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (0);
CREATE TABLE events (
    station TEXT NOT NULL,
    seq INTEGER NOT NULL,
    time TEXT NOT NULL,
    kind TEXT NOT NULL,
    port TEXT NOT NULL,
    unit_type TEXT NOT NULL,
    unit_serial TEXT NOT NULL,
    unit_firmware TEXT NOT NULL,
    user TEXT NOT NULL,
    json TEXT NOT NULL,
    PRIMARY KEY (station, seq)
) WITHOUT ROWID;
CREATE INDEX events_by_unit ON events (unit_serial, unit_type, time);
CREATE INDEX events_by_kind ON events (kind, time);
CREATE INDEX events_by_time ON events (time);
CREATE TABLE log_import (through INTEGER NOT NULL);
INSERT INTO log_import (through) VALUES (0);
)sql";

// Version 2: each unit's summary of its calibration jobs (made from its events
// by files/CalibrationJobs), so that the due list reads one row a unit. A unit
// whose events changed since its summary was made is listed as stale, and its
// summary made again before the next question; every unit of a store brought
// up from version 1 starts stale.
constexpr const char* VERSION_2 = R"sql(
CREATE TABLE unit_jobs (
    unit_serial TEXT NOT NULL,
    unit_type TEXT NOT NULL,
    last_job TEXT NOT NULL,
    last_date TEXT NOT NULL,
    last_verdict TEXT NOT NULL,
    left_passing_date TEXT NOT NULL,
    as_found_failed INTEGER NOT NULL,
    PRIMARY KEY (unit_serial, unit_type)
) WITHOUT ROWID;
CREATE TABLE unit_jobs_stale (unit_serial TEXT NOT NULL PRIMARY KEY) WITHOUT ROWID;
INSERT INTO unit_jobs_stale (unit_serial) SELECT DISTINCT unit_serial FROM events WHERE unit_serial <> '';
)sql";

}  // namespace

const std::vector<const char*>& HistorySchemaSteps() {
    static const std::vector<const char*> steps{VERSION_1, VERSION_2};
    return steps;
}

int HistorySchemaVersion() { return static_cast<int>(HistorySchemaSteps().size()); }
