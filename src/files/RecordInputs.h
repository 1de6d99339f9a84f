#pragma once
// What a calibration record was made from, kept in its "record-issued" event
// ("record"), so that the record of a closed job can be made again later, byte
// for byte, from the session log alone: the events before it keep only
// digests of the sets and no check's table, and a document kept instead would
// serve one format only (the window's PDF is made from the HTML, vornel-cli
// writes text or HTML).
//
// The sets are kept as the unit's memory images, each check as its check
// file's text (files/CheckFile.h), every other text as it is; a text that is
// not UTF-8 is kept in hex (key "..._hex"), for JSON would change its bytes.
// The certificate, job, revision and next due date are the event's own
// details (session/RecordIssue.h); the rest of the certificate (the last event
// before the record) is kept here.

#include <string>
#include <vector>

#include "files/Json.h"
#include "model/record/CalRecordInfo.h"
#include "model/record/SessionEvent.h"

inline constexpr int RECORD_INPUTS_VERSION = 1;

// The record's inputs as the event's "record" detail.
SessionDetail RecordInputsDetail(const CalRecordInfo& info);

enum class RecordInputsResult {
    Ok,
    Missing,      // the event keeps no inputs (issued by an earlier version)
    Damaged,      // they are not what RecordInputsDetail writes
    NewerFormat,  // written by a later version of the tool
};

// The record `event` (a "record-issued" line taken apart) was issued with.
// On anything but Ok `info` is untouched and `why` says what is wrong.
RecordInputsResult RecordFromIssueEvent(const JsonValue& event, CalRecordInfo& info, std::string* why);
