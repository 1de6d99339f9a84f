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

// Version 2: the register of reference standards and which checks used each,
// built from the events as they come in (triggers), so that an import, a
// rebuild and the session's own events give the same register. Every
// certificate a standard had is kept; the register shows its newest, and a
// standard retired once stays retired.
constexpr const char* VERSION_2 = R"sql(
CREATE TABLE reference_certificates (
    id TEXT NOT NULL,
    station TEXT NOT NULL,
    seq INTEGER NOT NULL,
    time TEXT NOT NULL,
    kind TEXT NOT NULL,
    serial TEXT NOT NULL,
    certificate TEXT NOT NULL,
    due TEXT NOT NULL,
    uncertainty TEXT NOT NULL,
    PRIMARY KEY (id, station, seq)
) WITHOUT ROWID;
CREATE TABLE reference_retirements (
    id TEXT NOT NULL,
    station TEXT NOT NULL,
    seq INTEGER NOT NULL,
    time TEXT NOT NULL,
    reason TEXT NOT NULL,
    PRIMARY KEY (id, station, seq)
) WITHOUT ROWID;
CREATE TABLE check_references (
    reference_id TEXT NOT NULL,
    time TEXT NOT NULL,
    station TEXT NOT NULL,
    seq INTEGER NOT NULL,
    PRIMARY KEY (reference_id, time, station, seq)
) WITHOUT ROWID;
CREATE TRIGGER events_reference_added AFTER INSERT ON events
WHEN new.kind = 'reference-added' AND json_valid(new.json) AND json_type(new.json, '$.reference') = 'text'
BEGIN
    INSERT OR IGNORE INTO reference_certificates
    VALUES (json_extract(new.json, '$.reference'), new.station, new.seq, new.time,
            coalesce(json_extract(new.json, '$.kind'), ''), coalesce(json_extract(new.json, '$.serial'), ''),
            coalesce(json_extract(new.json, '$.certificate'), ''), coalesce(json_extract(new.json, '$.due'), ''),
            coalesce(json_extract(new.json, '$.uncertainty'), ''));
END;
CREATE TRIGGER events_reference_retired AFTER INSERT ON events
WHEN new.kind = 'reference-retired' AND json_valid(new.json) AND json_type(new.json, '$.reference') = 'text'
BEGIN
    INSERT OR IGNORE INTO reference_retirements
    VALUES (json_extract(new.json, '$.reference'), new.station, new.seq, new.time,
            coalesce(json_extract(new.json, '$.reason'), ''));
END;
CREATE TRIGGER events_check_references AFTER INSERT ON events
WHEN new.kind IN ('check-as-found', 'check-as-left') AND json_valid(new.json)
     AND json_type(new.json, '$.references') = 'array'
BEGIN
    INSERT OR IGNORE INTO check_references
    SELECT json_extract(value, '$.id'), new.time, new.station, new.seq FROM json_each(new.json, '$.references')
    WHERE type = 'object' AND json_type(value, '$.id') = 'text';
END;
INSERT OR IGNORE INTO reference_certificates
SELECT json_extract(json, '$.reference'), station, seq, time, coalesce(json_extract(json, '$.kind'), ''),
       coalesce(json_extract(json, '$.serial'), ''), coalesce(json_extract(json, '$.certificate'), ''),
       coalesce(json_extract(json, '$.due'), ''), coalesce(json_extract(json, '$.uncertainty'), '')
FROM events WHERE kind = 'reference-added' AND json_valid(json) AND json_type(json, '$.reference') = 'text';
INSERT OR IGNORE INTO reference_retirements
SELECT json_extract(json, '$.reference'), station, seq, time, coalesce(json_extract(json, '$.reason'), '')
FROM events WHERE kind = 'reference-retired' AND json_valid(json) AND json_type(json, '$.reference') = 'text';
INSERT OR IGNORE INTO check_references
SELECT json_extract(r.value, '$.id'), e.time, e.station, e.seq FROM events e, json_each(e.json, '$.references') r
WHERE e.kind IN ('check-as-found', 'check-as-left') AND json_valid(e.json)
      AND json_type(e.json, '$.references') = 'array' AND r.type = 'object' AND json_type(r.value, '$.id') = 'text';
CREATE VIEW reference_register AS
SELECT c.id, c.kind, c.serial, c.certificate, c.due, c.uncertainty, c.time AS certified_at,
       (SELECT min(f.time) FROM reference_certificates f WHERE f.id = c.id) AS added_at,
       (SELECT r.time FROM reference_retirements r WHERE r.id = c.id ORDER BY r.time, r.station, r.seq LIMIT 1)
           AS retired_at,
       (SELECT r.reason FROM reference_retirements r WHERE r.id = c.id ORDER BY r.time, r.station, r.seq LIMIT 1)
           AS retired_reason
FROM reference_certificates c
WHERE NOT EXISTS (SELECT 1 FROM reference_certificates n
                  WHERE n.id = c.id AND (n.time, n.station, n.seq) > (c.time, c.station, c.seq));
)sql";

// Version 3: each unit's summary of its calibration jobs (made from its events
// by files/CalibrationJobs), so that the due list reads one row a unit. A unit
// whose events changed since its summary was made is listed as stale, and its
// summary made again before the next question; every unit of a store brought
// up from an older version starts stale.
constexpr const char* VERSION_3 = R"sql(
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
CREATE TABLE unit_jobs_stale (unit_serial TEXT NOT NULL PRIMARY KEY, mark INTEGER NOT NULL DEFAULT 1) WITHOUT ROWID;
INSERT INTO unit_jobs_stale (unit_serial) SELECT DISTINCT unit_serial FROM events WHERE unit_serial <> '';
)sql";

}  // namespace

const std::vector<const char*>& HistorySchemaSteps() {
    static const std::vector<const char*> steps{VERSION_1, VERSION_2, VERSION_3};
    return steps;
}

int HistorySchemaVersion() { return static_cast<int>(HistorySchemaSteps().size()); }
