#pragma once
// The main window's form without the toolkit: one numeric field per numeric
// control, the radio groups, the check box, the texts, the unit label and the
// enabled state of the two-point controls. The window copies this into its
// widgets and back; everything it decides lives here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/unit/CalParams.h"
#include "model/form/FormIds.h"
#include "model/form/NumericField.h"

// Limits and decimals of one numeric control.
struct NumericFieldRule {
    int id;
    double minimum;
    double maximum;
    uint8_t decimals;
};

constexpr int FORM_NUMERIC_FIELDS = 20;
extern const std::array<NumericFieldRule, FORM_NUMERIC_FIELDS> FORM_FIELD_RULES;

// Controls whose enabled state follows two-point or table mode.
constexpr std::array<int, 9> MODE_CONTROL_IDS = {ID_LIN_TABLE, ID_SET0,     ID_SET100, ID_POS0,   ID_POS100,
                                                 ID_GAUGE0,    ID_GAUGE100, ID_IOUT0,  ID_IOUT100};

// Text shown in the unit labels when the gauge-units text is empty.
constexpr const char* DEFAULT_UNIT_LABEL = "units";

// What the form holds besides its numeric fields and enabled states.
struct FormChoices {
    int re1Type = RELAY_OFF;  // RELAY_NO, RELAY_NC, RELAY_OFF or RELAY_NONE
    int re2Type = RELAY_OFF;
    bool linCorrection = false;
    std::string serialNo;
    std::string type;
    std::string units;
    std::string lastCal;
    std::string unitLabel = DEFAULT_UNIT_LABEL;  // labels 1004 to 1010
};

class FormModel {
public:
    FormModel();

    // The numeric field of a control id; an id that is no numeric control gives a
    // spare field that belongs to no control.
    NumericField& Field(int id);
    const NumericField& Field(int id) const;
    bool HasField(int id) const;

    // Enabled state of the controls in MODE_CONTROL_IDS; other ids report true.
    bool Enabled(int id) const;
    void SetEnabled(int id, bool enabled);

    // The record the form was last loaded from, and the texts its numeric fields
    // were given then: a field still showing that text stands for the record's
    // own count, not for what its rounded text converts back to. Empty before
    // the first load.
    const std::optional<CalParams>& ShownRecord() const { return m_shown; }
    void RememberShown(const CalParams& record);
    // The numeric field still shows the value the load gave it: the same number
    // at the field's decimals ("0.290" is "0.29"), or empty as it was.
    bool ShowsAsLoaded(int id) const;

    // The radio groups, the check box, the texts and the unit label.
    FormChoices& Choices() { return m_choices; }
    const FormChoices& Choices() const { return m_choices; }

private:
    FormChoices m_choices;
    std::array<NumericField, FORM_NUMERIC_FIELDS> m_fields;
    std::array<std::string, FORM_NUMERIC_FIELDS> m_shownTexts;
    std::optional<CalParams> m_shown;
    NumericField m_spare;
    std::array<bool, MODE_CONTROL_IDS.size()> m_enabled{};
};

// Bounds and decimals of every numeric field.
void SetupFormFields(FormModel& form);

// The form into the record. It keeps the shown record's value of every field
// the technician left as loaded (KeepsShownValue) and converts the others.
void FormIntoParams(FormModel& form, CalParams& params);
// The record into the form: its fields, labels, check box and enabled states.
void ParamsIntoForm(FormModel& form, const CalParams& params);

// Whether a save into `record` keeps the shown record's count for numeric field
// `id` instead of converting its text: the field shows as loaded and, for the
// set points and hysteresis counted against the table, `record` (its end points
// already saved) has the shown record's table and full-scale angle.
bool KeepsShownValue(const FormModel& form, const CalParams& record, int id);

// The record's count behind a numeric control (an end point, a current, a time,
// a set point position or a hysteresis); nullopt for the derived fields.
std::optional<int> FieldCount(const CalParams& record, int id);

// Text of the unit labels: the gauge-units text, or "units" when it is empty.
std::string UnitLabel(std::string_view units);
void UpdateUnitLabels(FormModel& form);

// Derived fields while editing (the record is not touched).
// Gauge 0% or 100% reading changed and the two differ: full-scale gauge and the
// three set points in gauge units.
void UpdateGaugeDerived(FormModel& form);
// A set point in % FS (212, 221 or 225) changed: its field in gauge units.
void UpdateSetPointUnits(FormModel& form, int setPointId);
// An end position changed: "Full Scale :" in degrees.
void UpdateFullScalePos(FormModel& form);

// Position value of a position field: tenths of a degree, fraction dropped.
uint16_t PositionValue(FormModel& form, int id);

// Two-point mode (Lin.correction unchecked): end-point fields and SET buttons
// enabled, Lin.table disabled; table mode the other way round.
void SetTwoPointMode(FormModel& form, bool twoPoint);
// Cuts the table to its end points: point 1 takes the last point, 2 points remain.
void EraseInnerPoints(CalParams& params);

// The "Data of last cal" text: empty when the date is not set, else dd/mm/yyyy.
std::string LastCalText(const CalParams& params);
