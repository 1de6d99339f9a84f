/*
 * Follows the link's runs and keeps what a calibration record needs: the unit as found, the unit
 * as left and the result of the last write. The first Read of a unit sets the as-found state. A
 * finished write or factory reset becomes the pending write and the provisional as-left state,
 * until a read-back confirms or corrects it or EndUnread closes it unread. RecordInfo gathers this
 * state into the record, and each RecordStep tells the caller what just changed.
 */
#include "session/CalibrationRecordKeeper.h"

#include "link/DeviceImage.h"
#include "session/LinkRequests.h"
#include "session/RecordContents.h"

namespace {

// Every field, the date included.
bool SameRecord(const CalParams& a, const CalParams& b) {
    // CompareCalParams leaves the date out, so it is appended separately.
    std::vector<FieldDifference> differences = CompareCalParams(a, b);
    CompareCalDate(a, b, differences);
    return differences.empty();
}

}  // namespace

CalibrationRecordKeeper::CalibrationRecordKeeper(ClockSeconds clock) : m_clock(std::move(clock)) {}

RecordStep CalibrationRecordKeeper::OnStep(const StepOutcome& outcome, const ShownTexts& shown,
                                           const CalParams& working, LinkSchedule& schedule, const UnitCopy& unit) {
    RecordStep step;
    // A new run makes the previous write's result stale. A read-back is not in this list, as it
    // belongs to the write before it.
    if (outcome.runStarted == RunKind::Read || outcome.runStarted == RunKind::Write ||
        outcome.runStarted == RunKind::FactoryReset) {
        m_result = WriteCheck::None;
        step.resultCleared = true;
    }
    if (outcome.runFinished == RunKind::Write || outcome.runFinished == RunKind::FactoryReset)
        OnWriteDone(outcome.runFinished, schedule, unit, step);
    // A read-back that no finished write is waiting for is ignored, since m_pending would not
    // describe it.
    if (outcome.runFinished == RunKind::ReadBack && m_awaitingReadBack) OnReadBackDone(unit, step);
    if (outcome.runFinished == RunKind::Read && m_readsAsFound) OnReadDone(shown, working, step);
    if (outcome.runAbandoned == RunKind::ReadBack) EndUnread(step);
    return step;
}

// A dropped link means the awaited read-back will not come, so a waiting write is closed as not
// read back.
RecordStep CalibrationRecordKeeper::OnLinkDropped() {
    RecordStep step;
    EndUnread(step);
    return step;
}

void CalibrationRecordKeeper::OnReadDone(const ShownTexts& shown, const CalParams& working, RecordStep& step) {
    const AsFoundRecord found = MakeAsFound(working, m_clock(), shown.fwVersion, m_port);
    // Serial number and type together identify a unit; a difference in either starts a new record.
    // On the very first Read there is nothing to compare, so this is false and the code below
    // takes the as-found state.
    const bool otherUnit = m_asFound && (m_asFound->serialNo != found.serialNo || m_asFound->type != found.type);
    if (m_asFound && !otherUnit) {
        // The same unit read again: what it came in with stays; the Read tells
        // what it holds now, unless it still holds just that.
        const bool asFound = !m_asLeft && SameRecord(working, m_asFound->params);
        if (!asFound) {
            // Once an as-left state exists, any further Read of the unit replaces it, even one
            // that matches the as-found values.
            m_asLeft = working;
            m_asLeftSource = AsLeftSource::UnitMemory;
            m_asLeftDifferences.clear();
            m_asLeftAt = found.readAt;
        }
        return;
    }
    // The as-left state of the previous unit must not end up in the new unit's record.
    m_asLeft.reset();
    m_asLeftDifferences.clear();
    // Checks belong to the unit they were taken on.
    if (otherUnit) m_checks = {};
    m_asFound = found;
    step.asFoundTaken = true;
}

// Expects `unit.image` to still hold the pages as sent, since the written values are unpacked from
// it.
void CalibrationRecordKeeper::OnWriteDone(RunKind kind, LinkSchedule& schedule, const UnitCopy& unit,
                                          RecordStep& step) {
    CheckedWrite write;
    write.kind = kind;
    // Checked against the pages as sent, whatever the link's record holds by now.
    UnpackImage(unit.image, write.written);
    // What the unit held before, as far as this session knows it.
    const CalParams* before = m_asLeft ? &*m_asLeft : m_asFound ? &m_asFound->params : nullptr;
    // The as-left state is preferred to the as-found one because it is newer. When neither exists,
    // no list of changes is set, which differs from a list that is empty.
    if (before != nullptr) {
        std::vector<std::string> changes;
        // The written values go in as the file side and the earlier ones as the unit side, because
        // FormatChange puts the unit value first: old -> new.
        for (const FieldDifference& d : CompareCalParams(write.written, *before)) changes.push_back(FormatChange(d));
        write.changes = std::move(changes);
    }
    m_pending = std::move(write);
    // Until a read-back says otherwise, the unit holds what was sent, unchecked.
    m_asLeft = m_pending.written;
    m_asLeftSource = AsLeftSource::NotReadBack;
    m_asLeftDifferences.clear();
    m_asLeftAt = LocalTimeText(m_clock());
    // Must be set before EndUnread, which returns at once when no read-back is awaited.
    m_awaitingReadBack = true;
    // With read-back switched off, the write is closed right away as not read back.
    if (!m_readBack) {
        EndUnread(step);
        return;
    }
    RequestReadBack(schedule);
    step.readBackRequested = true;
}

void CalibrationRecordKeeper::OnReadBackDone(const UnitCopy& unit, RecordStep& step) {
    m_awaitingReadBack = false;
    // The comparison uses the written values kept in m_pending, as the unit's image now holds what
    // was read.
    m_pending.differences = ReadBackDifferences(m_pending.written, unit.image);
    m_pending.check = m_pending.differences.empty() ? WriteCheck::Verified : WriteCheck::Differs;
    // The record takes the values read back, even where they differ from those sent.
    m_asLeft = unit.params;
    m_asLeftSource = AsLeftSource::ReadBack;
    m_asLeftDifferences = m_pending.differences;
    m_asLeftAt = LocalTimeText(m_clock());
    m_result = m_pending.check;
    // Copied last, so that m_last includes the check result and the differences.
    m_last = m_pending;
    step.writeChecked = true;
}

void CalibrationRecordKeeper::EndUnread(RecordStep& step) {
    // Makes a second call harmless, for example when a read-back is abandoned and the link then
    // drops. The as-left values stay those sent, with their source still NotReadBack.
    if (!m_awaitingReadBack) return;
    m_awaitingReadBack = false;
    m_pending.check = WriteCheck::NotReadBack;
    m_pending.differences.clear();
    m_result = WriteCheck::NotReadBack;
    m_last = m_pending;
    step.writeChecked = true;
}

void CalibrationRecordKeeper::KeepCheck(const CheckRecord& check) {
    // One check is kept per stage; a repeated one replaces the earlier.
    if (check.stage == CheckStage::AsFound)
        m_checks.asFound = check;
    else
        m_checks.asLeft = check;
}

std::optional<CalRecordInfo> CalibrationRecordKeeper::RecordInfo(const FormModel& form, const CalParams& working,
                                                                 const std::string& firmware,
                                                                 const std::string& toolVersion,
                                                                 const RecordIssuer& issuer) const {
    // Without a Read there is no as-found state and thus no record.
    if (!m_asFound) return std::nullopt;
    RecordSources sources;
    sources.asFound = *m_asFound;
    // May be empty when nothing was written or changed since the first Read; the form is then
    // compared with the as-found values below.
    sources.asLeft = m_asLeft;
    sources.asLeftSource = AsLeftFrom();
    sources.asLeftAt = m_asLeftAt;
    sources.readBackDifferences = m_asLeftDifferences;
    sources.firmware = firmware;
    sources.port = m_port;
    sources.madeAt = m_clock();
    sources.toolVersion = toolVersion;
    sources.checks = m_checks;
    sources.issuer = issuer;
    // What the form shows but the unit does not hold is not recorded as left.
    if (!ChangedFields(form, working, m_asLeft ? *m_asLeft : m_asFound->params).empty())
        sources.notes.push_back(NOTE_UNWRITTEN_CHANGES);
    return RecordContents(sources);
}
