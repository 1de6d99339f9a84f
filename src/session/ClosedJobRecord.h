#pragma once
// The record of a closed calibration job made again from what its
// "record-issued" event kept (files/RecordInputs.h): the same inputs, so the
// same document, byte for byte, in any of its forms, with no unit at the port.
// vornel-cli record --job and the history window both ask here.

#include <string>

#include "files/HistoryStore.h"
#include "model/record/CalRecordInfo.h"

enum class ClosedJobRecordResult {
    Ok,
    Unreadable,  // the history cannot be read
    NoSuchJob,   // no job of that name
    NotClosed,   // the job's record was never issued
    NotKept,     // its issue event keeps no record (an earlier version), or a damaged one
};

// The record of the job named `id` ("BENCH-3:1042") as it was issued under its
// latest revision. On anything but Ok `info` is untouched and `why` says what
// is wrong.
ClosedJobRecordResult ClosedJobRecord(HistoryStore& store, const std::string& id, CalRecordInfo& info,
                                      std::string* why);
