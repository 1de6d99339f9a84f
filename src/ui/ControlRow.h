#pragma once
// A window's form as a table: one row per group, control or caption, with its id
// and place in dialog units, in the order the controls are created (which is
// also the tab order). FormBuilder makes the widgets.

#include <cstdint>

enum class ControlKind {
    Group,        // group box
    Label,        // left-aligned text
    LabelRight,   // right-aligned text
    LabelCenter,  // centred text
    NumberEdit,   // NumEdit
    TextEdit,     // plain single-line edit
    TextLog,      // multi-line text, lines not wrapped
    CheckBox,
    Radio,
    Button,
    ComboBox,
    Progress,
    Table,  // rows and columns of text, whole rows selected
};

enum ControlFlag : unsigned {
    FLAG_NONE = 0,
    FLAG_READ_ONLY = 1u << 0,
    FLAG_DISABLED = 1u << 1,
    FLAG_TEXT_LEFT = 1u << 2,        // check box with its text on the left
    FLAG_GROUP_START = 1u << 3,      // first radio button of a group
    FLAG_DEFAULT = 1u << 4,          // the button Enter presses
    FLAG_NO_AUTO_DEFAULT = 1u << 5,  // a button that does not become the default with the focus
    FLAG_NO_FOCUS = 1u << 6,         // not reached by Tab or a click
    FLAG_MIDDLE = 1u << 7,           // label text centred in its height (else at its top)
};

struct ControlRow {
    int id;  // 0 for labels and groups without an id of their own
    ControlKind kind;
    const char* caption;
    int x;
    int y;
    int width;
    int height;
    unsigned flags;
};
