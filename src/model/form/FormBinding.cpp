/*
 * Converts a calibration record's integer counts to the form's texts and choices and back. Load
 * fills the form and ends by remembering the record with the texts it produced; Save asks that
 * memory first, so that a field left as shown returns its exact count and not one rebuilt from
 * rounded text. Save settles the end points before the set points and hystereses, which are
 * percentages of the span and angle those points give. The Update functions refresh derived fields
 * from the form's own values, without a record.
 */
#include "model/form/FormBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "model/unit/Angles.h"
#include "model/text/NumberText.h"

// The row order is also the index into the form's fields and remembered texts, so all three must
// keep the same size and order. A row short of FORM_NUMERIC_FIELDS would be filled with zeros, id
// included.
const std::array<NumericFieldRule, FORM_NUMERIC_FIELDS> FORM_FIELD_RULES = {{
    {ID_POS0, 0.0, 359.9, 1},           {ID_GAUGE0, -1000.0, 1000.0, 1}, {ID_POS100, 0.0, 359.9, 1},
    {ID_GAUGE100, -1000.0, 1000.0, 1},  {ID_FS_POS, 0.0, 359.9, 1},      {ID_FS_GAUGE, -1000.0, 1000.0, 1},
    {ID_IOUT0, 4.00, 20.00, 2},         {ID_IOUT100, 4.00, 20.00, 2},    {ID_IOUT_ERR, 2.00, 4.00, 2},
    {ID_TIME0, 0.01, 20.00, 2},         {ID_TIME_SW, 0.0, 100.0, 1},     {ID_TIME_SW_UNITS, -1000.0, 1000.0, 1},
    {ID_TIME_SW_HYS, 0.0, 25.0, 1},     {ID_TIME1, 0.01, 20.00, 2},      {ID_RE1_SET, 0.0, 100.0, 1},
    {ID_RE1_UNITS, -1000.0, 1000.0, 1}, {ID_RE1_HYS, 0.0, 25.0, 1},      {ID_RE2_SET, 0.0, 100.0, 1},
    {ID_RE2_UNITS, -1000.0, 1000.0, 1}, {ID_RE2_HYS, 0.0, 25.0, 1},
}};

namespace {

int FieldRuleIndex(int id) {
    for (std::size_t i = 0; i < FORM_FIELD_RULES.size(); ++i)
        if (FORM_FIELD_RULES[i].id == id) return static_cast<int>(i);
    return -1;
}

int ModeIndex(int id) {
    for (std::size_t i = 0; i < MODE_CONTROL_IDS.size(); ++i)
        if (MODE_CONTROL_IDS[i] == id) return static_cast<int>(i);
    return -1;
}

// Fraction dropped toward zero. A value beyond the target type (only possible from
// text that never went through the field's clamp) saturates instead of wrapping
// into an unrelated count; NaN gives 0.
template <typename T>
T TruncTo(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    // The limits are tested before the cast, because converting an out-of-range double to an
    // integer is undefined in C++. For uint16_t, 70000.0 gives 65535 and -5.0 gives 0.
    if (t <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (t >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(t);
}

// Takes up the error of decimal fractions in binary: 0.29 * 100 comes out just under 29, which
// truncation alone would turn into 28.
template <typename T>
T RoundTo(double value) {
    return TruncTo<T>(std::floor(value + 0.5));
}

double Value(FormModel& form, int id) { return form.Field(id).GetValue(); }

void Show(FormModel& form, int id, double value) { form.Field(id).SetValue(value); }

// A count of 0 or 1 gives index 0: first and last point are then the same and the span is 0, which
// the callers have to allow for.
int LastIndex(const CalParams& p) {
    // A record from the unit may hold any count; never index outside the table.
    return std::clamp(static_cast<int>(p.no_of_points) - 1, 0, MAX_POINTS - 1);
}

// Counted one way round and across zero: from 2250 to 1350 it is 2700, not 900.
uint16_t FsAngle(const CalParams& p) { return AngleDiff(p.point_pos[0], p.point_pos[LastIndex(p)]); }

int Span(const CalParams& p) { return std::abs(p.point_reading[0] - p.point_reading[LastIndex(p)]); }

// Readings that fall from 0 % to 100 % FS count a percentage downwards.
bool Falling(const CalParams& p) { return p.point_reading[0] > p.point_reading[LastIndex(p)]; }

// Compares just the points in use, and of them just position and reading, the two values a set
// point is converted between. Currents may differ without making a kept set point wrong.
bool SameTable(const CalParams& a, const CalParams& b) {
    if (a.no_of_points != b.no_of_points) return false;
    for (int i = 0; i <= LastIndex(a); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (a.point_pos[k] != b.point_pos[k] || a.point_reading[k] != b.point_reading[k]) return false;
    }
    return true;
}

bool IsSetPoint(int id) { return id == ID_TIME_SW || id == ID_RE1_SET || id == ID_RE2_SET; }

bool IsHysteresis(int id) { return id == ID_TIME_SW_HYS || id == ID_RE1_HYS || id == ID_RE2_HYS; }

// The shown record's count where the save keeps it, else the converted text.
template <typename T>
T Kept(const FormModel& form, const CalParams& p, int id, T converted) {
    // Once this test passes, both dereferences below hold: there is a shown record, and the id has
    // a count. The cast gives the count, carried as an int, its field's type again.
    if (!KeepsShownValue(form, p, id)) return converted;
    return static_cast<T>(*FieldCount(*form.ShownRecord(), id));
}

void SaveSetPoint(FormModel& form, CalParams& p, uint16_t& pos, int id, int span) {
    if (KeepsShownValue(form, p, id)) {
        pos = static_cast<uint16_t>(*FieldCount(*form.ShownRecord(), id));
        return;
    }
    const double percent = Value(form, id);
    // An empty field (nothing sensible to show on load) keeps the stored position.
    if (form.Field(id).IsEmpty()) return;
    // The share of the span is counted from the first reading in the direction the table runs.
    // With readings falling from 1000 to 0, 25 % gives t = 250 and a reading of 750, which the
    // table then turns into a position.
    const int t = TruncTo<int>((percent * span) * 0.01);
    const int r0 = p.point_reading[0];
    const auto reading = static_cast<int16_t>(Falling(p) ? r0 - t : r0 + t);
    pos = ReadingToPos(p, reading);
}

// Hysteresis is a share of the full-scale angle, not of the readings: 2 % of 2700 counts is stored
// as 54. An empty field leaves the stored count alone.
void SaveHysteresis(FormModel& form, const CalParams& p, uint16_t& hys, int id, uint16_t fsAngle) {
    if (KeepsShownValue(form, p, id)) {
        hys = static_cast<uint16_t>(*FieldCount(*form.ShownRecord(), id));
        return;
    }
    const double percent = Value(form, id);
    if (form.Field(id).IsEmpty()) return;
    hys = TruncTo<uint16_t>((percent * fsAngle) * 0.01);
}

// A text or choice left as shown keeps the shown record's bytes, also those a
// text does not show (after its end) or a choice the form has no button for.
template <std::size_t N>
void SaveText(const FormModel& form, char (&field)[N], const std::string& text, char (CalParams::*member)[N]) {
    const std::optional<CalParams>& shown = form.ShownRecord();
    if (shown && text == TextOf((*shown).*member)) {
        std::copy(std::begin((*shown).*member), std::end((*shown).*member), field);
        return;
    }
    SetText(field, text);
}

void LoadSetPoint(FormModel& form, const CalParams& p, uint16_t pos, int percentId, int unitsId) {
    const int16_t reading = PosToReading(p, pos);
    const int span = Span(p);
    // No reading (outside the table, not set) or no span: no percentage exists.
    if (reading == NO_READING || span == 0) {
        form.Field(percentId).ClearText(true);
        form.Field(unitsId).ClearText(true);
        return;
    }
    const int r0 = p.point_reading[0];
    // The inverse of the step in SaveSetPoint: with readings falling from 1000 to 0, a reading of
    // 750 gives offset 250, shown as 25 % and 75.0 gauge units.
    const int offset = Falling(p) ? r0 - reading : reading - r0;
    Show(form, percentId, offset / (span * 0.01));
    Show(form, unitsId, reading * 0.1);
}

void LoadHysteresis(FormModel& form, uint16_t hys, int id, uint16_t fsAngle) {
    // A zero angle would divide by zero, and a count that is not set has no percentage.
    // SaveHysteresis then finds the field empty and leaves the count as it was.
    if (fsAngle == 0 || hys == NOT_SET_16) {
        form.Field(id).ClearText(true);
        return;
    }
    Show(form, id, hys / (fsAngle * 0.01));
}

uint8_t RelayTypeCode(int radioIndex) {
    if (radioIndex == RELAY_NO) return 1;
    if (radioIndex == RELAY_NC) return 2;
    return NOT_SET_8;
}

int RelayRadioIndex(uint8_t code) {
    if (code == 1) return RELAY_NO;
    if (code == 2) return RELAY_NC;
    return RELAY_OFF;
}

// Every code but 1 and 2 shows as OFF, so the button alone cannot tell which code was stored. A
// shown code of 3 is saved as 3 while OFF stays chosen; NOT_SET_8 is written only when the choice
// has changed to OFF.
uint8_t SaveRelayType(const FormModel& form, int radioIndex, uint8_t CalParams::*member) {
    const std::optional<CalParams>& shown = form.ShownRecord();
    if (shown && radioIndex == RelayRadioIndex((*shown).*member)) return (*shown).*member;
    return RelayTypeCode(radioIndex);
}

void Save(FormModel& form, CalParams& p) {
    // The caller must have set the point count before. With more than two points the end fields
    // are not written, and the record's own table is what the percentages below refer to.
    if (p.no_of_points == 2) {
        p.point_pos[0] = Kept(form, p, ID_POS0, TruncTo<uint16_t>(Value(form, ID_POS0) * 10));
        p.point_reading[0] = Kept(form, p, ID_GAUGE0, TruncTo<int16_t>(Value(form, ID_GAUGE0) * 10));
        // Adding 0.5 before the truncation rounds to the nearest count: 4.03 mA is 515.84 counts
        // and is stored as 516, not 515.
        p.point_current[0] = Kept(form, p, ID_IOUT0, TruncTo<uint16_t>(Value(form, ID_IOUT0) * 128 + 0.5));
        p.point_pos[1] = Kept(form, p, ID_POS100, TruncTo<uint16_t>(Value(form, ID_POS100) * 10));
        p.point_reading[1] = Kept(form, p, ID_GAUGE100, TruncTo<int16_t>(Value(form, ID_GAUGE100) * 10));
        p.point_current[1] = Kept(form, p, ID_IOUT100, TruncTo<uint16_t>(Value(form, ID_IOUT100) * 128 + 0.5));
    }
    p.output_error_value = Kept(form, p, ID_IOUT_ERR, TruncTo<uint16_t>(Value(form, ID_IOUT_ERR) * 128 + 0.5));
    // Taken after the end points are stored, because the percentages refer to the new table. The
    // same order lets KeepsShownValue notice a changed table; earlier, it would compare the old
    // one and keep counts that no longer fit.
    const uint16_t fsAngle = FsAngle(p);
    const int span = Span(p);
    p.time_1 = Kept(form, p, ID_TIME0, RoundTo<uint16_t>(Value(form, ID_TIME0) * 100));
    SaveSetPoint(form, p, p.sw_pos, ID_TIME_SW, span);
    SaveHysteresis(form, p, p.sw_hys, ID_TIME_SW_HYS, fsAngle);
    p.time_2 = Kept(form, p, ID_TIME1, RoundTo<uint16_t>(Value(form, ID_TIME1) * 100));
    p.switch_0_type = SaveRelayType(form, form.Choices().re1Type, &CalParams::switch_0_type);
    SaveSetPoint(form, p, p.switch_0_pos, ID_RE1_SET, span);
    SaveHysteresis(form, p, p.switch_0_hys, ID_RE1_HYS, fsAngle);
    p.switch_1_type = SaveRelayType(form, form.Choices().re2Type, &CalParams::switch_1_type);
    SaveSetPoint(form, p, p.switch_1_pos, ID_RE2_SET, span);
    SaveHysteresis(form, p, p.switch_1_hys, ID_RE2_HYS, fsAngle);
    // Of the texts only these three are saved. The date of the last calibration is shown by Load,
    // but the record's date fields are not touched here.
    SaveText(form, p.serial_no, form.Choices().serialNo, &CalParams::serial_no);
    SaveText(form, p.type, form.Choices().type, &CalParams::type);
    SaveText(form, p.units, form.Choices().units, &CalParams::units);
}

void Load(FormModel& form, const CalParams& p) {
    const int last = LastIndex(p);
    Show(form, ID_POS0, p.point_pos[0] * 0.1);
    Show(form, ID_POS100, p.point_pos[last] * 0.1);
    Show(form, ID_GAUGE0, p.point_reading[0] * 0.1);
    Show(form, ID_GAUGE100, p.point_reading[last] * 0.1);
    const uint16_t fsAngle = FsAngle(p);
    Show(form, ID_FS_POS, fsAngle * 0.1);
    // Read back from the two gauge fields, so both must have been shown by now.
    Show(form, ID_FS_GAUGE, std::fabs(Value(form, ID_GAUGE100) - Value(form, ID_GAUGE0)));
    Show(form, ID_IOUT0, p.point_current[0] / 128.0);
    Show(form, ID_IOUT100, p.point_current[last] / 128.0);
    Show(form, ID_IOUT_ERR, p.output_error_value / 128.0);
    Show(form, ID_TIME0, p.time_1 * 0.01);
    LoadSetPoint(form, p, p.sw_pos, ID_TIME_SW, ID_TIME_SW_UNITS);
    LoadHysteresis(form, p.sw_hys, ID_TIME_SW_HYS, fsAngle);
    Show(form, ID_TIME1, p.time_2 * 0.01);
    form.Choices().re1Type = RelayRadioIndex(p.switch_0_type);
    LoadSetPoint(form, p, p.switch_0_pos, ID_RE1_SET, ID_RE1_UNITS);
    LoadHysteresis(form, p.switch_0_hys, ID_RE1_HYS, fsAngle);
    form.Choices().re2Type = RelayRadioIndex(p.switch_1_type);
    LoadSetPoint(form, p, p.switch_1_pos, ID_RE2_SET, ID_RE2_UNITS);
    LoadHysteresis(form, p.switch_1_hys, ID_RE2_HYS, fsAngle);
    form.Choices().serialNo = TextOf(p.serial_no);
    form.Choices().type = TextOf(p.type);
    form.Choices().units = TextOf(p.units);
    form.Choices().lastCal = LastCalText(p);
    UpdateUnitLabels(form);
    // Counts of 0 and 1 are shown in two-point mode as well.
    const bool twoPoint = p.no_of_points < 3;
    SetTwoPointMode(form, twoPoint);
    form.Choices().linCorrection = !twoPoint;
    // Has to stay last: it stores the texts of the fields as they are at this moment, and a field
    // filled later would look edited at the next save.
    form.RememberShown(p);
}

// Set point in gauge units from the form's own end readings, counted in the
// direction the readings run.
void ShowSetPointUnits(FormModel& form, int percentId, int unitsId, double span) {
    const double percent = Value(form, percentId);
    if (form.Field(percentId).IsEmpty()) {
        form.Field(unitsId).ClearText(true);
        return;
    }
    const double gauge0 = Value(form, ID_GAUGE0);
    const bool falling = gauge0 > Value(form, ID_GAUGE100);
    // `span` carries no sign, so the direction comes from the end readings: from 100.0 down to
    // 0.0, 25 % is 75.0.
    Show(form, unitsId, falling ? gauge0 - percent * span * 0.01 : gauge0 + percent * span * 0.01);
}

int UnitsFieldOf(int setPointId) {
    if (setPointId == ID_TIME_SW) return ID_TIME_SW_UNITS;
    if (setPointId == ID_RE1_SET) return ID_RE1_UNITS;
    if (setPointId == ID_RE2_SET) return ID_RE2_UNITS;
    return 0;
}

}  // namespace

FormModel::FormModel() { m_enabled.fill(true); }

// An id without a rule gets the one spare field, so the reference is usable but shared by all such
// ids. HasField tells the two cases apart.
NumericField& FormModel::Field(int id) {
    const int i = FieldRuleIndex(id);
    return i < 0 ? m_spare : m_fields[static_cast<std::size_t>(i)];
}

const NumericField& FormModel::Field(int id) const {
    const int i = FieldRuleIndex(id);
    return i < 0 ? m_spare : m_fields[static_cast<std::size_t>(i)];
}

bool FormModel::HasField(int id) const { return FieldRuleIndex(id) >= 0; }

void FormModel::RememberShown(const CalParams& record) {
    m_shown = record;
    for (std::size_t i = 0; i < m_fields.size(); ++i) m_shownTexts[i] = m_fields[i].Text();
}

bool FormModel::ShowsAsLoaded(int id) const {
    const int i = FieldRuleIndex(id);
    if (i < 0 || !m_shown) return false;
    const NumericField& field = m_fields[static_cast<std::size_t>(i)];
    const std::string& shown = m_shownTexts[static_cast<std::size_t>(i)];
    // An empty text matches only another empty one and is never parsed, so clearing a field counts
    // as a change.
    if (field.Text().empty() || shown.empty()) return field.Text().empty() && shown.empty();
    // Compared as numbers at the field's precision, so that retyping 12.0 as 12 in a field with
    // one decimal does not count as a change.
    return FormatFixed(ParseLeadingNumber(field.Text()), field.Decimals()) ==
           FormatFixed(ParseLeadingNumber(shown), field.Decimals());
}

// Ids outside MODE_CONTROL_IDS do not depend on the mode: they read as enabled, and SetEnabled
// ignores them.
bool FormModel::Enabled(int id) const {
    const int i = ModeIndex(id);
    return i < 0 ? true : m_enabled[static_cast<std::size_t>(i)];
}

void FormModel::SetEnabled(int id, bool enabled) {
    const int i = ModeIndex(id);
    if (i >= 0) m_enabled[static_cast<std::size_t>(i)] = enabled;
}

// An unchanged text is not enough for a percentage, since its count depends on the table. A
// hysteresis of 54 over 2700 counts shows 2.0 %; if the angle becomes 1800, the same 2.0 % must be
// stored as 36, so it is converted anew. The shown record may be dereferenced because
// ShowsAsLoaded is false without one.
bool KeepsShownValue(const FormModel& form, const CalParams& record, int id) {
    if (!form.ShowsAsLoaded(id) || !FieldCount(record, id)) return false;
    const CalParams& shown = *form.ShownRecord();
    if (IsSetPoint(id)) return SameTable(record, shown);
    if (IsHysteresis(id)) return FsAngle(record) == FsAngle(shown);
    return true;
}

// An int holds both the signed readings and the unsigned positions and currents. The 100% ids mean
// the last point in use, not index 1. Derived fields, such as full scale and the set points in
// gauge units, have no count and give nullopt.
std::optional<int> FieldCount(const CalParams& p, int id) {
    const auto last = static_cast<std::size_t>(LastIndex(p));
    switch (id) {
        case ID_POS0:
            return p.point_pos[0];
        case ID_GAUGE0:
            return p.point_reading[0];
        case ID_IOUT0:
            return p.point_current[0];
        case ID_POS100:
            return p.point_pos[last];
        case ID_GAUGE100:
            return p.point_reading[last];
        case ID_IOUT100:
            return p.point_current[last];
        case ID_IOUT_ERR:
            return p.output_error_value;
        case ID_TIME0:
            return p.time_1;
        case ID_TIME1:
            return p.time_2;
        case ID_TIME_SW:
            return p.sw_pos;
        case ID_TIME_SW_HYS:
            return p.sw_hys;
        case ID_RE1_SET:
            return p.switch_0_pos;
        case ID_RE1_HYS:
            return p.switch_0_hys;
        case ID_RE2_SET:
            return p.switch_1_pos;
        case ID_RE2_HYS:
            return p.switch_1_hys;
        default:
            return std::nullopt;
    }
}

void SetupFormFields(FormModel& form) {
    for (const NumericFieldRule& def : FORM_FIELD_RULES)
        form.Field(def.id).Setup(def.minimum, def.maximum, def.decimals);
}

void FormIntoParams(FormModel& form, CalParams& params) { Save(form, params); }

void ParamsIntoForm(FormModel& form, const CalParams& params) { Load(form, params); }

std::string UnitLabel(std::string_view units) {
    return units.empty() ? std::string(DEFAULT_UNIT_LABEL) : std::string(units);
}

void UpdateUnitLabels(FormModel& form) { form.Choices().unitLabel = UnitLabel(form.Choices().units); }

void UpdateGaugeDerived(FormModel& form) {
    // Shown first because the span for the three set points is read back from this field.
    Show(form, ID_FS_GAUGE, std::fabs(Value(form, ID_GAUGE100) - Value(form, ID_GAUGE0)));
    const double span = Value(form, ID_FS_GAUGE);
    ShowSetPointUnits(form, ID_TIME_SW, ID_TIME_SW_UNITS, span);
    ShowSetPointUnits(form, ID_RE1_SET, ID_RE1_UNITS, span);
    ShowSetPointUnits(form, ID_RE2_SET, ID_RE2_UNITS, span);
}

void UpdateSetPointUnits(FormModel& form, int setPointId) {
    const int unitsId = UnitsFieldOf(setPointId);
    if (unitsId == 0) return;
    const double span = std::fabs(Value(form, ID_GAUGE100) - Value(form, ID_GAUGE0));
    ShowSetPointUnits(form, setPointId, unitsId, span);
}

uint16_t PositionValue(FormModel& form, int id) { return TruncTo<uint16_t>(Value(form, id) * 10); }

void UpdateFullScalePos(FormModel& form) {
    const uint16_t pos0 = PositionValue(form, ID_POS0);
    const uint16_t pos100 = PositionValue(form, ID_POS100);
    Show(form, ID_FS_POS, AngleDiff(pos0, pos100) * 0.1);
}

void SetTwoPointMode(FormModel& form, bool twoPoint) {
    // The linearisation table's control runs opposite to the others: it is enabled just when
    // two-point mode is off.
    for (int id : MODE_CONTROL_IDS) form.SetEnabled(id, id == ID_LIN_TABLE ? !twoPoint : twoPoint);
}

void EraseInnerPoints(CalParams& p) {
    // Found before the count is changed, as it depends on it. In a table of six points entry 5
    // moves to entry 1, and everything from entry 2 on is cleared afterwards; clearing first would
    // lose the end point.
    const int last = LastIndex(p);
    if (last > 1) {
        p.point_pos[1] = p.point_pos[last];
        p.point_reading[1] = p.point_reading[last];
        p.point_current[1] = p.point_current[last];
    }
    p.no_of_points = 2;
    ClearPointsFrom(p, 2);
}

std::string LastCalText(const CalParams& p) {
    if (DateNotSet(p)) return std::string();
    char text[32];
    // Day and month are padded to two digits and the year to four, so day 7 of month 3 starts
    // "07/03/". snprintf cuts a longer text off at the buffer's end.
    std::snprintf(text, sizeof text, "%.2d/%.2d/%.4d", static_cast<int>(p.cal_day), static_cast<int>(p.cal_month),
                  static_cast<int>(p.cal_year));
    return text;
}
