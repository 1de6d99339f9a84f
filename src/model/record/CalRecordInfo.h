#pragma once
// What a calibration record holds: the as-found set with the unit's identity,
// the as-left set and where it comes from, the read-back result, the port and
// the times. The window's record keeper fills it; files/CalRecord renders it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/record/AsFound.h"
#include "model/unit/CalCompare.h"
#include "model/unit/CalParams.h"
#include "model/check/CheckRecord.h"
#include "model/check/ReferenceUse.h"

// Where the as-left set comes from, and what is known about it.
enum class AsLeftSource {
    ReadBack,        // written, then read back from the unit; `readBackDifferences` says how it went
    UnitMemory,      // read from the unit's memory when the record was made
    NothingWritten,  // nothing was written since the Read: the as-found set is left
    NotReadBack,     // written, but the read-back did not complete: what was sent, unchecked
};

// The record's place in the calibration history: the certificate it is issued
// under, the job it closes and the last event of that job in the session log
// before it (so that the record can be matched with the log's chain).
struct RecordCertificate {
    std::string number;  // "VC-BENCH-3-2027-0042"
    std::string job;     // "BENCH-3:1042"; "" when the history knows no job of the unit
    int revision = 1;
    int corrects = 0;           // the revision this one replaces; 0 for the first issue
    std::string nextDue;        // "YYYY-MM-DD"; "" when the job left no passing check (due now)
    std::int64_t trailSeq = 0;  // the job's last event before the record; 0 when none
    std::string trailDigest;    // its SHA-256 in hex
};

// A reference standard a check of the job used, as it stood then, with the
// checks that used it ("as found", "as found, as left").
struct RecordReference {
    ReferenceUse use;
    std::string stages;
};

struct CalRecordInfo {
    AsFoundRecord asFound;
    std::string asFoundSource;     // where the as-found set was taken from, e.g. a file name; may be empty
    bool asFoundDateKnown = true;  // false: the set comes from a calibration file, which holds no date
    CalParams asLeft{};
    AsLeftSource asLeftSource = AsLeftSource::UnitMemory;
    std::string asLeftAt;                              // local time the as-left set was taken
    std::vector<FieldDifference> readBackDifferences;  // ReadBack only: empty when verified
    std::string firmware;                              // as identified when the as-left set was taken
    // The unit at the port as read, where the as-found set comes from elsewhere
    // (a file); none: the as-found set's own type and serial no name the unit.
    std::optional<std::string> unitType;
    std::optional<std::string> unitSerialNo;
    std::string port;
    std::string createdAt;  // local time the record is made
    std::string toolVersion;
    std::vector<std::string> notes;  // said in the document as they are, e.g. unwritten form changes
    CheckRecords checks;             // the measured checks taken in the session; none: "no measured check"
    std::string technician;          // who issued it (the user), and on which station
    std::string station;
    std::optional<RecordCertificate> certificate;  // none: no calibration history here, so no number
    // The standards of the job's checks as the history keeps them (checks
    // taken by other vornel-cli commands of the job included); the record
    // lists them with those of `checks`, each once.
    std::vector<RecordReference> jobReferences;
};
