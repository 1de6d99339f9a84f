#pragma once
// The checks a reference standard touched, as the history holds them: one row
// per check event taken with it, with the certificate it was taken under. Both
// `vornel-cli history --reference` and the history window list these rows, so
// an auditor sees the same checks in either.

#include <cstdint>
#include <string>
#include <vector>

#include "files/HistoryStore.h"
#include "files/ReferenceRegister.h"

struct ReferenceCheckRow {
    std::string time;     // the log's UTC time
    bool asLeft = false;  // else as found
    std::string verdict;  // "pass", "fail", "" when the event cannot be read
    std::string unitType;
    std::string unitSerial;
    std::string job;  // "" when the event names none
    std::string station;
    std::int64_t seq = 0;
    std::string user;
    std::string certificate;  // the standard's as the check took it, "" when not named
    std::string due;
    bool overdue = false;  // used after its due date, as allowed
};

// "as found" or "as left".
std::string StageText(const ReferenceCheckRow& row);

// The row of one check event taken with the standard `id`.
ReferenceCheckRow ReferenceCheckOf(const StoredEvent& check, const std::string& id);

// Every check taken with `id`, oldest first, from `since` on (YYYY-MM-DD, or
// "" for all). False with `error` when the store cannot answer.
bool ReferenceCheckRows(HistoryStore& store, const std::string& id, const std::string& since,
                        std::vector<ReferenceCheckRow>& rows, std::string* error);

// The command line's line of a row: "2027-01-04T10:01:00Z  as found  pass  G100 SN17  job J  BENCH-3 #4  anna
// certificate C-1 due 2027-12-31", with " (used OVERDUE)" when so.
std::string ReferenceCheckLine(const ReferenceCheckRow& row);
