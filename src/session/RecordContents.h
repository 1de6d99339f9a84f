#pragma once
// What a calibration record holds, put together in one place for the window
// (from what the session's record keeper kept) and for vornel-cli record (from
// the calibration file saved when the unit came in and the unit read now).

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "model/record/AsFound.h"
#include "model/unit/CalCompare.h"
#include "model/unit/CalParams.h"
#include "model/record/CalRecordInfo.h"
#include "model/check/CheckRecord.h"
#include "model/record/SessionEvent.h"
#include "session/RecordIssue.h"

// Who issues a record, where, and the issue it closes the unit's job with;
// no issue: no calibration history (no store, no log), so no number either.
struct RecordIssuer {
    Workstation by;
    std::optional<RecordIssue> issue;
};

// Where each part of a record comes from.
struct RecordSources {
    AsFoundRecord asFound;
    // The calibration file the as-found set was loaded from; empty when a Read of
    // the unit took it. A file holds neither the time of that read nor the
    // firmware: the record names the file instead, and the unit at the port is
    // the as-left set's.
    std::string asFoundFile;
    // What the unit was left holding, with where that comes from and when it was
    // taken; none: what it was found with.
    std::optional<CalParams> asLeft;
    AsLeftSource asLeftSource = AsLeftSource::NothingWritten;
    std::string asLeftAt;
    std::vector<FieldDifference> readBackDifferences;
    std::string firmware;  // as identified now
    std::string port;
    std::time_t madeAt = 0;
    std::string toolVersion;
    CheckRecords checks;
    std::vector<std::string> notes;  // the caller's, said first
    RecordIssuer issuer;
};

// The record's contents. An as-found set from a file whose serial no or type
// is not the unit's gets a note for each: the two sets may be of two units.
CalRecordInfo RecordContents(const RecordSources& sources);
