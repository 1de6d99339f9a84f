/*
 * Runs the editing of the linearization table between a calibration record and a grid of numeric
 * fields. Load copies the record into m_params and fills the grid, so it has to come before the
 * other handlers. While the user types, the grid is ahead of m_params; handlers that work on the
 * whole table therefore collect the fields first, change or check the copy, and show it again if
 * it changed. The caller's record is not written here, and questions and errors go through the
 * dialogs interface.
 */
#include "model/form/LinTableEditor.h"

#include <cstdio>

#include "model/unit/Counts.h"
#include "model/unit/UnitMessages.h"
#include "model/unit/UnitStatus.h"

const char* const LINTAB_QUESTION_NEW_TABLE = "Do you want to create a new Lin.Table?";
const char* const LINTAB_QUESTION_RECALCULATE =
    "Do you want to recalculate the output current values according to the entered gauge "
    "reading values?\n(Output current will be linear to the gauge readings)";

namespace {

// Enumerator values serve as array indexes, and loops cast 0 to TABLE_COLUMNS - 1 back to columns,
// so the enumerators must number from 0 without gaps.
int Index(TableColumn column) { return static_cast<int>(column); }

}  // namespace

FieldLimits TableFieldLimits(TableColumn column) {
    switch (column) {
        case TableColumn::Position:
            return {0.0, 359.9, 1};
        case TableColumn::Reading:
            return {-1000.0, 1000.0, 1};
        case TableColumn::Current:
            break;
    }
    return {4.0, 20.0, 2};
}

NumericTableFields::NumericTableFields() {
    for (auto& row : m_fields)
        for (int c = 0; c < TABLE_COLUMNS; ++c) {
            const FieldLimits limits = TableFieldLimits(static_cast<TableColumn>(c));
            row[c].Setup(limits.minimum, limits.maximum, limits.decimals);
        }
}

double NumericTableFields::GetValue(int row, TableColumn column) { return Field(row, column).GetValue(); }

void NumericTableFields::SetValue(int row, TableColumn column, double value) { Field(row, column).SetValue(value); }

void NumericTableFields::ClearText(int row, TableColumn column) { Field(row, column).ClearText(true); }

void NumericTableFields::EnableRow(int row, bool enabled) { m_enabled[row] = enabled; }

NumericField& NumericTableFields::Field(int row, TableColumn column) { return m_fields[row][Index(column)]; }

// At least two digits are shown, so 5 becomes "05".
std::string PointsText(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2i", n);
    return text;
}

// Reads the digits after any leading blanks and ignores what follows them, so "12abc" counts as
// 12. Text such as "" or "-3" yields no digits and returns the present count, which the caller
// takes as no change.
int PointCountFromText(std::string_view text, int present) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    int value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        // Growth stops once the value reaches 1000, so it can't exceed 9999 however many digits
        // are typed, and the int can't overflow before the clamp.
        if (value < 1000) value = value * 10 + (text[i] - '0');
    }
    if (!digits) return present;
    return ClampPointCount(value);
}

std::string TableToFields(CalParams& p, TableFields& fields) {
    // The clamped count is stored back, so the record agrees with the number of rows enabled
    // below.
    p.no_of_points = static_cast<uint8_t>(ClampPointCount(p.no_of_points));
    const int n = p.no_of_points;
    for (int i = 0; i < MAX_POINTS; ++i) {
        if (i < n) {
            fields.SetValue(i, TableColumn::Position, p.point_pos[i] * 0.1);
            fields.SetValue(i, TableColumn::Reading, p.point_reading[i] * 0.1);
            fields.SetValue(i, TableColumn::Current, p.point_current[i] / 128.0);
            fields.EnableRow(i, true);
        } else {
            for (int c = 0; c < TABLE_COLUMNS; ++c) {
                fields.SetValue(i, static_cast<TableColumn>(c), 0.0);
                fields.ClearText(i, static_cast<TableColumn>(c));
            }
            fields.EnableRow(i, false);
        }
    }
    return PointsText(n);
}

void FieldsToTable(TableFields& fields, CalParams& p) {
    const int n = ClampPointCount(p.no_of_points);
    for (int i = 0; i < n; ++i) {
        p.point_pos[i] = static_cast<uint16_t>(TruncCount(fields.GetValue(i, TableColumn::Position) * 10.0));
        p.point_reading[i] = static_cast<int16_t>(TruncCount(fields.GetValue(i, TableColumn::Reading) * 10.0));
        // The added half rounds to the nearest 1/128. A current of 12.35 gives 1580.8 and is
        // stored as 1581, which shows as 12.35 again; cut to 1580 it would come back as 12.34.
        p.point_current[i] = static_cast<uint16_t>(TruncCount(fields.GetValue(i, TableColumn::Current) * 128.0 + 0.5));
    }
    ClearPointsFrom(p, n);
}

CaptureDecision DecideCapture(bool portOpen, int16_t posL, uint8_t status) {
    CaptureDecision d;
    if (!portOpen) return d;
    // Zero is a valid position; only negative values mean there is none.
    if (posL < 0) {
        d.kind = CaptureDecision::Kind::Message;
        d.message = status == STATUS_ONLINE ? MSG_INVALID_POSITION : MSG_NOT_COMMUNICATING;
        return d;
    }
    d.kind = CaptureDecision::Kind::Position;
    d.degrees = posL * 0.1;
    return d;
}

LinTableEditor::LinTableEditor(TableFields& fields, TableDialogs& dialogs) : m_fields(fields), m_dialogs(dialogs) {}

std::string LinTableEditor::Load(const CalParams& params) {
    m_params = params;
    return TableToFields(m_params, m_fields);
}

std::string LinTableEditor::OnPointsFocusLost(std::string_view text) {
    const int n = ClampPointCount(m_params.no_of_points);
    const int k = PointCountFromText(text, n);
    // An unchanged count asks nothing. If the user declines, m_params keeps its count and the text
    // returned below puts the old number back.
    if (k != n && m_dialogs.AskYes(LINTAB_QUESTION_NEW_TABLE)) {
        // Collecting the fields first lets the rebuild start from what is on screen; otherwise
        // edits made since the last collection would be overwritten when the table is shown again.
        FieldsToTable(m_fields, m_params);
        RebuildTable(m_params, k);
        TableToFields(m_params, m_fields);
    }
    return PointsText(ClampPointCount(m_params.no_of_points));
}

bool LinTableEditor::OnOk() {
    // The entries are stored even when the check then fails, so m_params holds the rejected values
    // until the next collection.
    FieldsToTable(m_fields, m_params);
    const int code = CheckTable(m_params);
    if (code == TABLE_OK) return true;
    m_dialogs.ShowError(CheckTableMessage(code));
    return false;
}

void LinTableEditor::OnRecalculate() {
    // Two points already define a straight line, so there is nothing between them to recalculate.
    if (ClampPointCount(m_params.no_of_points) <= 2) return;
    if (!m_dialogs.AskYes(LINTAB_QUESTION_RECALCULATE)) return;
    FieldsToTable(m_fields, m_params);
    RecalculateOutputs(m_params);
    TableToFields(m_params, m_fields);
}

void LinTableEditor::OnCapture(int row, bool portOpen, int16_t posL, uint8_t status) {
    // The row indexes fixed arrays of MAX_POINTS rows. A captured position goes into the field
    // alone and reaches m_params at the next FieldsToTable.
    if (row < 0 || row >= MAX_POINTS) return;
    const CaptureDecision d = DecideCapture(portOpen, posL, status);
    if (d.kind == CaptureDecision::Kind::Message)
        m_dialogs.ShowError(d.message);
    else if (d.kind == CaptureDecision::Kind::Position)
        m_fields.SetValue(row, TableColumn::Position, d.degrees);
}
