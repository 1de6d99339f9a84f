/*
 * Decides the stage of a check: a write in this session settles it, otherwise a write held by the
 * open job does, and then the note can name that job.
 */
#include "session/JobStage.h"

CheckStageDecision DecideCheckStage(bool writtenInSession, const std::optional<CalibrationJob>& openJob) {
    CheckStageDecision decision;
    if (writtenInSession) {
        decision.stage = CheckStage::AsLeft;
        return decision;
    }
    // An open job without writes leaves the default, as found.
    if (openJob && openJob->writes > 0) {
        decision.stage = CheckStage::AsLeft;
        decision.job = openJob->id;
        decision.writtenAt = openJob->lastWriteTime;
    }
    return decision;
}

std::string CheckStageNote(const CheckStageDecision& decision) {
    if (decision.job.empty()) return "";
    return std::string(CheckStageName(decision.stage)) + ": the unit's open calibration job " + decision.job +
           " holds a write (" + decision.writtenAt + ")";
}
