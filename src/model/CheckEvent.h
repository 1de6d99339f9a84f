#pragma once
// A measured check as the session log keeps it: one event per check,
// "check-as-found" or "check-as-left", with the verdict, the conditions it was
// taken under and each point's numbers and pass or fail, every number as it
// was computed (the fewest digits that read back the same).

#include "model/CheckRecord.h"
#include "model/SessionEvent.h"

SessionEventKind CheckEventKind(CheckStage stage);

// Appends the check's details to `event`, which the session has stamped with
// the port and the unit.
void AddCheckDetails(const CheckRecord& check, SessionEvent& event);

// The event of `check` without port or unit: its kind and details.
SessionEvent CheckTakenEvent(const CheckRecord& check);
