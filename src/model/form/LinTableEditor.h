#pragma once
// The linearisation-table editor without a toolkit: moving the table between the
// record and the form's 20 x 3 fields, the No of points text, the questions and
// refusals, and what capturing the live position does; the table arithmetic is in
// LinTable.h. The window only forwards its events here and shows what comes back.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/unit/CalParams.h"
#include "model/unit/LinTable.h"
#include "model/form/NumericField.h"

enum class TableColumn { Position = 0, Reading = 1, Current = 2 };
constexpr int TABLE_COLUMNS = 3;

struct FieldLimits {
    double minimum;
    double maximum;
    uint8_t decimals;
};
// Bounds and decimals of every field of a column (degrees, gauge units, mA).
FieldLimits TableFieldLimits(TableColumn column);

// The form's 60 fields as the table logic sees them; rows 0..19.
class TableFields {
public:
    virtual ~TableFields() = default;
    // The number the text begins with; an empty field reads 0.
    virtual double GetValue(int row, TableColumn column) = 0;
    // Writes the value with the field's decimals, also into an empty field.
    virtual void SetValue(int row, TableColumn column, double value) = 0;
    virtual void ClearText(int row, TableColumn column) = 0;
    // The row's three fields and its capture button.
    virtual void EnableRow(int row, bool enabled) = 0;
};

// The form without a window, set up with the table's limits.
class NumericTableFields : public TableFields {
public:
    NumericTableFields();
    double GetValue(int row, TableColumn column) override;
    void SetValue(int row, TableColumn column, double value) override;
    void ClearText(int row, TableColumn column) override;
    void EnableRow(int row, bool enabled) override;

    NumericField& Field(int row, TableColumn column);
    bool RowEnabled(int row) const { return m_enabled[row]; }

private:
    NumericField m_fields[MAX_POINTS][TABLE_COLUMNS];
    bool m_enabled[MAX_POINTS] = {};
};

// The No of points text: always two digits ("02" .. "20").
std::string PointsText(int n);
// The number of points a No of points text asks for: decimal, leading zeros
// allowed, below 2 counts as 2 and above 20 as 20. A text without digits
// (the field left empty) keeps `present`.
int PointCountFromText(std::string_view text, int present);

// Shows the record's table in the fields: rows below no_of_points filled and
// enabled, the rest emptied and disabled. no_of_points is brought into 2..20 in
// the record first. Returns the No of points text.
std::string TableToFields(CalParams& params, TableFields& fields);
// Takes the fields into the record: positions x10, readings x10, currents
// x128 + 0.5, each truncated toward zero; rows from no_of_points on become empty.
void FieldsToTable(TableFields& fields, CalParams& params);

// What the capture button of a row does.
struct CaptureDecision {
    enum class Kind { Nothing, Message, Position } kind = Kind::Nothing;
    const char* message = "";  // for Message
    double degrees = 0.0;      // for Position
};
CaptureDecision DecideCapture(bool portOpen, int16_t posL, uint8_t status);

extern const char* const LINTAB_QUESTION_NEW_TABLE;
extern const char* const LINTAB_QUESTION_RECALCULATE;

// The questions and refusals of the table window, answered by its message boxes.
class TableDialogs {
public:
    virtual ~TableDialogs() = default;
    // Yes/No/Cancel with No the default; true only for Yes.
    virtual bool AskYes(const char* question) = 0;
    virtual void ShowError(const char* message) = 0;
};

// The editor's state and handlers: the window's copy of the record and the form.
class LinTableEditor {
public:
    LinTableEditor(TableFields& fields, TableDialogs& dialogs);

    // Takes the record and fills the form. Returns the No of points text.
    std::string Load(const CalParams& params);
    const CalParams& Params() const { return m_params; }

    // No of points left: returns the text the field shows afterwards.
    std::string OnPointsFocusLost(std::string_view text);
    // OK: takes the form into the record and checks it; true when the window may
    // close and hand the record back.
    bool OnOk();
    // Recalculate Output.
    void OnRecalculate();
    // Capture button of a row.
    void OnCapture(int row, bool portOpen, int16_t posL, uint8_t status);

private:
    TableFields& m_fields;
    TableDialogs& m_dialogs;
    CalParams m_params{};
};
