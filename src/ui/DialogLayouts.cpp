/*
 * Describes the controls of the zero offset, About, linearization table, Debug and measured check
 * windows as tables of rows: id, kind, text, x, y, width, height and flags. Positions are in
 * dialog units, which DialogUnits scales to pixels for the font; DebugWindow, for one, passes its
 * table to BuildForm and then fetches its controls by id. The two tables with repeated rows are
 * assembled in a lambda, the others are plain lists. Each function builds its table on the first
 * call and from then on returns a reference to that same constant vector. An id need only be
 * unique within its own window (1 is the OK button in several), and rows nobody has to look up
 * carry 0.
 */
#include "ui/DialogLayouts.h"

#include "model/unit/CalParams.h"
#include "model/unit/TrimMath.h"
#include "ui/DialogIds.h"

namespace {

using K = ControlKind;
constexpr unsigned RO = FLAG_READ_ONLY;
constexpr unsigned MID = FLAG_MIDDLE;
constexpr unsigned DEF = FLAG_DEFAULT;
// Qt makes the push buttons of a dialog auto-default, so one that has the focus takes Enter in
// place of the default button; rows with this flag are meant to stay out of that.
constexpr unsigned NO_AD = FLAG_NO_AUTO_DEFAULT;

// The table window's rows.
constexpr int ROW_TOP = 30;
// One unit more than ROW_HEIGHT, which leaves a gap of one unit between the fields of neighbouring
// rows.
constexpr int ROW_STEP = 13;
constexpr int ROW_HEIGHT = 12;

}  // namespace

// The three radio buttons form one group, so only the first carries the group start flag. The
// custom angle's field is 12 high against the radio button's 10 and starts one unit higher (47
// against 48), which keeps the two centred on each other.
const std::vector<ControlRow>& ZeroDialogLayout() {
    static const std::vector<ControlRow> layout = {
        {0, K::Group, "Shift actual position to :", 7, 7, 98, 62, 0},
        {ID_ZERO_TO_225, K::Radio, "225.0 deg", 14, 20, 60, 10, FLAG_GROUP_START},
        {ID_ZERO_TO_FS0, K::Radio, "0% FS", 14, 34, 60, 10, 0},
        {ID_ZERO_TO_CUSTOM, K::Radio, "Custom :", 14, 48, 42, 10, 0},
        {ID_ZERO_CUSTOM_ANGLE, K::NumberEdit, "", 58, 47, 28, 12, 0},
        {0, K::Label, "deg", 89, 49, 14, 8, MID},
        {ID_ZERO_OK, K::Button, "OK", 113, 7, 50, 14, DEF},
        {ID_ZERO_CANCEL, K::Button, "Cancel", 113, 24, 50, 14, NO_AD},
    };
    return layout;
}

// The icon and the version have an id but no text here, as their content is only known to the
// window.
const std::vector<ControlRow>& AboutDialogLayout() {
    static const std::vector<ControlRow> layout = {
        {ID_ABOUT_ICON, K::Label, "", 11, 17, 20, 20, MID},
        {0, K::Label, ABOUT_TITLE, 40, 10, 119, 8, MID},
        {ID_ABOUT_VERSION, K::Label, "", 40, 25, 119, 8, MID},  // AboutVersionText()
        {ID_ABOUT_OK, K::Button, "OK", 178, 7, 50, 14, DEF},
    };
    return layout;
}

const std::vector<ControlRow>& TableWindowLayout() {
    static const std::vector<ControlRow> layout = [] {
        // The array is sized by MAX_POINTS but lists 20 texts: a smaller MAX_POINTS does not
        // compile, and a larger one would leave null texts at the end.
        static const char* const rowNumbers[MAX_POINTS] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                                           "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
        // Both frames start at y = 7 and end 4 units below the last row's step. With 20 points the
        // height is 30 - 7 + 260 + 4 = 287, so the frames end at 294, while the last row covers
        // 277 to 289.
        const int groupHeight = ROW_TOP - 7 + MAX_POINTS * ROW_STEP + 4;
        std::vector<ControlRow> rows = {
            {0, K::Group, "Input", 7, 7, 166, groupHeight, 0},
            {0, K::Group, "Output", 178, 7, 56, groupHeight, 0},
            // Below the frame's line, whose height follows the group's title.
            {0, K::Label, "Pos.", 34, 21, 34, 8, MID},
            {0, K::Label, "Gauge", 100, 21, 34, 8, MID},
        };
        // The row number is added to each column's first id. The position, reading, current and
        // capture ids start 100 apart, so the columns stay distinct for up to 100 rows.
        for (int row = 0; row < MAX_POINTS; ++row) {
            const int y = ROW_TOP + row * ROW_STEP;
            rows.push_back({ID_LINTAB_CAPTURE_FIRST + row, K::Button, rowNumbers[row], 12, y, 18, ROW_HEIGHT, NO_AD});
            rows.push_back({ID_LINTAB_POS_FIRST + row, K::NumberEdit, "", 34, y, 34, ROW_HEIGHT, 0});
            rows.push_back({ID_LINTAB_READING_FIRST + row, K::NumberEdit, "", 100, y, 34, ROW_HEIGHT, 0});
            rows.push_back({ID_LINTAB_CURRENT_FIRST + row, K::NumberEdit, "", 184, y, 34, ROW_HEIGHT, 0});
            // Two units lower than the fields, because a label 8 high is centred that way beside a
            // field 12 high.
            rows.push_back({0, K::Label, "deg", 70, y + 2, 14, 8, MID});
            rows.push_back({ID_LINTAB_UNITS_FIRST + row, K::Label, "units", 136, y + 2, 34, 8, MID});
            rows.push_back({0, K::Label, "mA", 220, y + 2, 12, 8, MID});
        }
        // This column has fixed coordinates and does not move with the row constants. Its frames
        // end at x = 300, which the window's width has to cover.
        const std::vector<ControlRow> side = {
            {0, K::Group, "No of points", 240, 7, 60, 28, 0},
            {ID_LINTAB_POINTS, K::TextEdit, "", 258, 18, 24, 12, 0},
            {ID_LINTAB_OK, K::Button, "OK", 245, 44, 50, 14, DEF},
            {ID_LINTAB_CANCEL, K::Button, "Cancel", 245, 62, 50, 14, NO_AD},
            {ID_LINTAB_RECALCULATE, K::Button, "Recalculate\nOutput", 245, 84, 50, 22, NO_AD},
            {0, K::Group, "Actual data", 240, 116, 60, 66, 0},
            {0, K::Label, "Status", 246, 128, 48, 8, MID},
            {ID_LINTAB_STATUS, K::TextEdit, "", 246, 137, 48, 12, RO},
            {0, K::Label, "Pointer pos", 246, 153, 48, 8, MID},
            {ID_LINTAB_POINTER_POS, K::TextEdit, "", 246, 162, 34, 12, RO},
            {0, K::Label, "deg", 282, 164, 14, 8, MID},
            {ID_LINTAB_CURVE, K::Button, "Curve...", 245, 190, 50, 14, NO_AD},
        };
        rows.insert(rows.end(), side.begin(), side.end());
        return rows;
    }();
    return layout;
}

// Uses the same constants as the rows, so the height follows a change of the point count: 20
// points give 30 + 260 + 10 = 300, 6 units below the frames. The width leaves 7 units to the right
// of the side column.
FormSize TableWindowSize() { return {307, ROW_TOP + MAX_POINTS * ROW_STEP + 10}; }

const std::vector<ControlRow>& DebugWindowLayout() {
    static const std::vector<ControlRow> layout = [] {
        static const char* const trimLabels[TRIM_POINTS] = {"4.0mA ~", "8.0mA ~", "12.0mA ~", "16.0mA ~", "20.0mA ~"};
        // The log's 420 units are a minimum: DebugWindow widens the field when its longest line
        // needs more, and takes the window's width from the field's right edge.
        std::vector<ControlRow> rows = {
            {ID_TRIM_LOG, K::TextLog, "", 7, 7, 420, 150, RO},
            {0, K::Group, "Current Loop Trim (dac override)", 7, 162, 200, 92, 0},
        };
        // The ids leave room for exactly five points: fields 1026 to 1030, values 1031 to 1035,
        // and 1036 is already the override field. One more point would make ids collide.
        for (int i = 0; i < TRIM_POINTS; ++i) {
            // Rows are 15 units apart, so the fifth starts at 234 and ends at 246, inside the
            // frame that ends at 254.
            const int y = 174 + 15 * i;
            rows.push_back({0, K::LabelRight, trimLabels[i], 12, y, 34, 12, MID});
            rows.push_back({ID_TRIM_FIELD_FIRST + i, K::NumberEdit, "", 48, y, 40, 12, 0});
            rows.push_back({0, K::Label, "mA", 91, y + 2, 12, 8, MID});
            // Shows the trim value as text and stays out of the focus order; entering and leaving
            // the editable field beside it is what DebugWindow passes on to the sequencer.
            rows.push_back({ID_TRIM_VALUE_FIRST + i, K::TextEdit, "", 106, y, 34, 12, RO | FLAG_NO_FOCUS});
        }
        // The override has no button of its own: DebugWindow hands its value over when the field
        // loses the focus, which the hint below it tells the user. The trims and the zero offset
        // go out only through their Write buttons.
        const std::vector<ControlRow> rest = {
            {ID_TRIM_READ, K::Button, "Read", 150, 174, 50, 14, 0},
            {ID_TRIM_WRITE, K::Button, "Write", 150, 192, 50, 14, 0},
            {0, K::Group, "Current loop check (current override)", 213, 162, 214, 44, 0},
            {0, K::Label, "Desired current", 219, 176, 56, 8, MID},
            {ID_TRIM_OVERRIDE, K::NumberEdit, "", 277, 174, 36, 12, 0},
            {0, K::Label, "mA", 316, 176, 12, 8, MID},
            {0, K::Label, "(Kill focus to write the value)", 219, 190, 150, 8, MID},
            {0, K::Group, "Zero offset", 213, 210, 214, 30, 0},
            {ID_TRIM_ZERO, K::NumberEdit, "", 219, 222, 36, 12, 0},
            {0, K::Label, "deg", 258, 224, 14, 8, MID},
            {ID_ZERO_READ, K::Button, "Read", 290, 221, 50, 14, 0},
            {ID_ZERO_WRITE, K::Button, "Write", 345, 221, 50, 14, 0},
            {ID_TRIM_OK, K::Button, "OK", 377, 246, 50, 14, DEF},
            // Enabled once the window is given a trace to show.
            {ID_TRIM_MONITOR, K::Button, "Line monitor...", 307, 246, 64, 14, NO_AD | FLAG_DISABLED},
        };
        rows.insert(rows.end(), rest.begin(), rest.end());
        return rows;
    }();
    return layout;
}

// The frames and the results table share the left edge 7 and the right edge 413. The three unit
// labels take consecutive ids from ID_CHECK_UNITS_FIRST to ID_CHECK_UNITS_LAST, so they can be
// handled as a range. The plus-minus sign is the single Latin-1 byte B1, which is not valid UTF-8
// on its own, so these texts have to be read as Latin-1.
const std::vector<ControlRow>& CheckDialogLayout() {
    // Set on the first button of each radio pair, the scale and the stage, to keep the two choices
    // independent of each other.
    constexpr unsigned GROUP = FLAG_GROUP_START;
    static const std::vector<ControlRow> layout = {
        {0, K::Group, "Plan", 7, 7, 406, 78, 0},
        {0, K::LabelRight, "Test points", 12, 21, 56, 8, MID},
        {ID_CHECK_POINTS, K::TextEdit, "", 72, 19, 110, 12, 0},
        {ID_CHECK_IN_PERCENT, K::Radio, "% of span", 190, 20, 50, 10, GROUP},
        {ID_CHECK_IN_UNITS, K::Radio, "gauge units", 244, 20, 60, 10, 0},
        {ID_CHECK_FALLING, K::CheckBox, "Falling too", 312, 20, 80, 10, 0},
        {0, K::LabelRight, "Reading tol. \xB1", 12, 37, 56, 8, MID},
        {ID_CHECK_READING_TOL, K::NumberEdit, "", 72, 35, 30, 12, 0},
        {0, K::Label, "% of span", 105, 37, 40, 8, MID},
        {0, K::LabelRight, "Current tol. \xB1", 150, 37, 60, 8, MID},
        {ID_CHECK_CURRENT_TOL, K::NumberEdit, "", 214, 35, 30, 12, 0},
        {0, K::Label, "% of current span", 247, 37, 62, 8, MID},
        {ID_CHECK_METER, K::CheckBox, "External meter", 312, 36, 80, 10, 0},
        {0, K::LabelRight, "Steady within", 12, 53, 56, 8, MID},
        {ID_CHECK_BAND, K::NumberEdit, "", 72, 51, 30, 12, 0},
        {0, K::Label, "% of span for", 105, 53, 50, 8, MID},
        {ID_CHECK_SETTLE_S, K::NumberEdit, "", 158, 51, 24, 12, 0},
        {0, K::Label, "s", 185, 53, 8, 8, MID},
        {0, K::LabelRight, "Window \xB1", 196, 53, 40, 8, MID},
        {ID_CHECK_WINDOW, K::NumberEdit, "", 240, 51, 24, 12, 0},
        {0, K::Label, "% of span", 267, 53, 40, 8, MID},
        {0, K::LabelRight, "Check is", 12, 69, 56, 8, MID},
        {ID_CHECK_AS_FOUND, K::Radio, "As found", 72, 68, 50, 10, GROUP},
        {ID_CHECK_AS_LEFT, K::Radio, "As left", 126, 68, 50, 10, 0},
        {0, K::LabelRight, "Standards", 180, 69, 42, 8, MID},
        {ID_CHECK_REFERENCES, K::TextEdit, "", 226, 67, 124, 12, 0},
        {ID_CHECK_START, K::Button, "Start", 357, 64, 50, 14, NO_AD},

        {ID_CHECK_POINT_GROUP, K::Group, "Point", 7, 90, 406, 66, 0},
        {0, K::LabelRight, "Target", 12, 105, 40, 8, MID},
        {ID_CHECK_TARGET, K::TextEdit, "", 56, 103, 44, 12, RO | FLAG_NO_FOCUS},
        {ID_CHECK_UNITS_FIRST, K::Label, "units", 103, 105, 40, 8, MID},
        {0, K::LabelRight, "Reference", 12, 121, 40, 8, MID},
        {ID_CHECK_REFERENCE, K::NumberEdit, "", 56, 119, 44, 12, 0},
        {ID_CHECK_UNITS_FIRST + 1, K::Label, "units", 103, 121, 40, 8, MID},
        {0, K::LabelRight, "Meter", 12, 137, 40, 8, MID},
        {ID_CHECK_METER_MA, K::NumberEdit, "", 56, 135, 44, 12, 0},
        {0, K::Label, "mA", 103, 137, 14, 8, MID},
        {0, K::LabelRight, "Pointer", 148, 105, 40, 8, MID},
        {ID_CHECK_POINTER, K::TextEdit, "", 192, 103, 40, 12, RO | FLAG_NO_FOCUS},
        {0, K::Label, "deg", 235, 105, 14, 8, MID},
        {0, K::LabelRight, "Reading", 148, 121, 40, 8, MID},
        {ID_CHECK_READING, K::TextEdit, "", 192, 119, 40, 12, RO | FLAG_NO_FOCUS},
        {ID_CHECK_UNITS_FIRST + 2, K::Label, "units", 235, 121, 40, 8, MID},
        {0, K::LabelRight, "Current", 148, 137, 40, 8, MID},
        {ID_CHECK_CURRENT, K::TextEdit, "", 192, 135, 40, 12, RO | FLAG_NO_FOCUS},
        {0, K::Label, "mA", 235, 137, 14, 8, MID},
        {ID_CHECK_STEADINESS, K::Label, "", 252, 101, 156, 18, MID},
        {0, K::Label, "Empty reference: the target", 282, 122, 124, 8, MID},
        {ID_CHECK_CANCEL_TAKE, K::Button, "Cancel take", 251, 134, 50, 14, NO_AD},
        {ID_CHECK_TAKE_NOW, K::Button, "Take now", 303, 134, 50, 14, NO_AD},
        {ID_CHECK_TAKE, K::Button, "Take", 357, 134, 50, 14, DEF},

        // Tall enough for the default falling plan's nine rows below two-line headings.
        {ID_CHECK_RESULTS, K::Table, "", 7, 161, 406, 132, 0},
        {ID_CHECK_RETAKE, K::Button, "Retake", 7, 300, 50, 14, NO_AD},
        {ID_CHECK_VERDICT, K::Label, "", 64, 303, 236, 8, MID},
        {ID_CHECK_FINISH, K::Button, "Finish", 307, 300, 50, 14, NO_AD},
        {ID_CHECK_CLOSE, K::Button, "Close", 363, 300, 50, 14, NO_AD},
    };
    return layout;
}
