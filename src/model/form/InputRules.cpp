/*
 * Decides whether a value left in a field, or a button pressed, may take effect in the form. The
 * checks start from a blank outcome that neither refuses nor proceeds, then fill in a refusal or
 * permission to go on. A field written through SetField is also reported in that outcome, so the
 * window can copy it to its widget. The checks keep no state between calls; RefusalGuard holds the
 * one flag that stops them from nesting.
 */
#include "model/form/InputRules.h"

#include "model/unit/Angles.h"

namespace {

RuleOutcome Refusal(const char* message, int focusId = 0) {
    RuleOutcome out;
    out.refused = true;
    out.message = message;
    out.focusId = focusId;
    return out;
}

void SetField(FormModel& form, RuleOutcome& out, int id, double value) {
    form.Field(id).SetValue(value);
    out.setValue = true;
    out.valueId = id;
    out.value = value;
}

// Which refusal a missing live position gets depends on whether the unit answers.
RuleOutcome NoLivePosition(uint8_t status) {
    return Refusal(status == STATUS_ONLINE ? MSG_INVALID_POSITION : MSG_NOT_COMMUNICATING);
}

}  // namespace

RuleOutcome CheckGaugeSpan(FormModel& form, int leftId) {
    const double gauge0 = form.Field(ID_GAUGE0).GetValue();
    const double gauge100 = form.Field(ID_GAUGE100).GetValue();
    // Only an exact zero span is refused, so readings that fall from 100 to 0 pass. The derived
    // fields are not recalculated on a refusal.
    if (gauge100 - gauge0 == 0.0) return Refusal(MSG_SPAN_ZERO, leftId);
    UpdateGaugeDerived(form);
    RuleOutcome out;
    out.proceed = true;
    return out;
}

RuleOutcome CheckEndPositions(FormModel& form, int leftId) {
    const bool zeroEnd = leftId == ID_POS0;
    const uint16_t pos0 = PositionValue(form, ID_POS0);
    const uint16_t pos100 = PositionValue(form, ID_POS100);
    // Both ends measured onwards from the seam at 180.0 deg.
    const uint16_t a0 = AngleDiff(1800, pos0);
    const uint16_t a100 = AngleDiff(1800, pos100);
    // Going onwards from 180.0, the 0% end must come first. Ends at 225.0 and 135.0 lie 450 and
    // 3150 tenths on, so they pass; swapped, they are refused and only the field just left is
    // reset. Equal ends get past this test and are caught by the zero distance below.
    if (a100 < a0) {
        RuleOutcome out = Refusal(zeroEnd ? MSG_REVOLUTION_0 : MSG_REVOLUTION_100, leftId);
        SetField(form, out, leftId, zeroEnd ? FACTORY_POS0 : FACTORY_POS100);
        return out;
    }
    const uint16_t d = AngleDiff(pos0, pos100);
    if (d == 0) return Refusal(MSG_SAME_POSITIONS, leftId);
    RuleOutcome out;
    SetField(form, out, ID_FS_POS, d * 0.1);
    out.proceed = true;
    return out;
}

bool LivePositionValid(int16_t livePos) { return livePos >= 0 && livePos < 3600; }

RuleOutcome CaptureLivePosition(FormModel& form, int buttonId, bool portOpen, uint8_t status, int16_t livePos) {
    if (!portOpen) return RuleOutcome{};
    if (!LivePositionValid(livePos)) return NoLivePosition(status);
    const bool zeroEnd = buttonId == ID_SET0;
    const int ownId = zeroEnd ? ID_POS0 : ID_POS100;
    const int otherId = zeroEnd ? ID_POS100 : ID_POS0;
    // Compared in whole tenths before anything is written, so a refused capture leaves both fields
    // alone.
    if (livePos == PositionValue(form, otherId)) return Refusal(MSG_SAME_POSITIONS);
    RuleOutcome out;
    SetField(form, out, ownId, livePos * 0.1);
    UpdateFullScalePos(form);
    out.proceed = true;
    return out;
}

RuleOutcome CheckZeroAllowed(uint8_t status, int16_t livePos) {
    if (!LivePositionValid(livePos)) return NoLivePosition(status);
    RuleOutcome out;
    out.proceed = true;
    return out;
}

bool UnitReady(uint8_t status) { return status == STATUS_ONLINE || status == STATUS_SERVICE; }

RuleOutcome CheckUnitReady(uint8_t status) {
    if (!UnitReady(status)) return Refusal(MSG_NOT_READY);
    RuleOutcome out;
    out.proceed = true;
    return out;
}

void LinCorrectionChecked(FormModel& form) {
    form.Choices().linCorrection = true;
    SetTwoPointMode(form, false);
}

void LinCorrectionUnchecked(FormModel& form, CalParams& params, ConfirmAnswer answer) {
    // No and Cancel both tick the box again and leave the table and the mode as they are.
    if (answer != ConfirmAnswer::Yes) {
        form.Choices().linCorrection = true;
        return;
    }
    EraseInnerPoints(params);
    form.Choices().linCorrection = false;
    SetTwoPointMode(form, true);
}

bool FactoryResetConfirmed(ConfirmAnswer answer) { return answer == ConfirmAnswer::Yes; }

std::size_t TextLimit(int id) {
    if (id == ID_SERIAL_NO) return SERIAL_NO_LEN;
    if (id == ID_TYPE) return TYPE_LEN;
    if (id == ID_UNITS) return UNITS_LEN;
    // Callers must test for 0 before cutting, because CutText with a limit of 0 returns an empty
    // text.
    return 0;
}

std::string CutText(std::string_view text, std::size_t limit) { return std::string(text.substr(0, limit)); }

// A caller that got false must not call Leave, as that would clear the flag while the outer check
// still runs.
bool RefusalGuard::Enter() {
    if (m_active) return false;
    m_active = true;
    return true;
}

void RefusalGuard::Leave() { m_active = false; }
