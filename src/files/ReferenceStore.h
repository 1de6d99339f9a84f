#pragma once
// The reference register and the checks each standard touched, as the
// calibration history holds them (built from the log's events: see
// files/HistorySchema.cpp, version 2).

#include <string>
#include <vector>

#include "files/HistoryStore.h"
#include "files/ReferenceRegister.h"

// Every standard of the register, by ID. False with `error` (the store's message).
bool ReadReferenceRegister(HistoryStore& store, std::vector<ReferenceStandard>& standards, std::string* error);

// The register of the history beside the log in `logFolder`, brought up to
// date from the log first. False with `error` when the store cannot be used.
bool LoadReferenceRegister(const std::string& logFolder, const HistoryStoreOptions& options,
                           std::vector<ReferenceStandard>& standards, std::string* error);

// The check events ("check-as-found", "check-as-left") taken with the standard
// `id`, oldest first; only those from `since` on (a date, YYYY-MM-DD, or a time
// as the log writes it, UTC) when not empty.
bool ChecksWithReference(HistoryStore& store, const std::string& id, const std::string& since,
                         std::vector<StoredEvent>& checks, std::string* error);
