#pragma once
// Whether a check the technician did not name is as found or as left, for the
// window and vornel-cli alike: as left after a write in this session, and as
// left when the unit's open calibration job on this station already holds a
// write (vornel-cli's commands of one job run as separate processes).

#include <optional>
#include <string>

#include "files/CalibrationJobs.h"
#include "model/check/CheckRecord.h"

struct CheckStageDecision {
    CheckStage stage = CheckStage::AsFound;
    std::string job;        // the open job whose write made it as left; "" otherwise
    std::string writtenAt;  // the time of that job's last write (UTC)
};

CheckStageDecision DecideCheckStage(bool writtenInSession, const std::optional<CalibrationJob>& openJob);

// "as left: the unit's open calibration job BENCH-3:12 holds a write
// (2027-01-04T10:02:00Z)"; "" when the stage came from the session itself.
std::string CheckStageNote(const CheckStageDecision& decision);
