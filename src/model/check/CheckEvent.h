#pragma once
// A measured check as the session log keeps it: one event per check,
// "check-as-found" or "check-as-left", with the verdict, the conditions it was
// taken under and each point's numbers and pass or fail, every number as it
// was computed (the fewest digits that read back the same). A check taken with
// reference standards lists them ("references": objects with "id", "kind",
// "serial", "certificate", "due", "uncertainty", and "overdue": true for one
// used after its due date), as they stood at the check.

#include <optional>
#include <string>
#include <vector>

#include "model/check/CheckRecord.h"
#include "model/record/SessionEvent.h"

SessionEventKind CheckEventKind(CheckStage stage);

// Appends the check's details to `event`, which the session has stamped with
// the port and the unit.
void AddCheckDetails(const CheckRecord& check, SessionEvent& event);

// A check that ended before it was finished ("check-stopped"): its stage, why
// (`reason`), how many of its points were taken of how many planned, its
// conditions and each point taken so far, with its place in the run (1 first)
// and its numbers as a finished check's. `results` holds one entry per point
// planned, none for a point not taken.
void AddStoppedCheckDetails(CheckStage stage, const CheckPlan& plan,
                            const std::vector<std::optional<PointResult>>& results, const std::string& reason,
                            SessionEvent& event);

// The event of `check` without port or unit: its kind and details.
SessionEvent CheckTakenEvent(const CheckRecord& check);
