#pragma once
// The main window's form as a table: every group, control, caption and id at its
// place in dialog units, in the order the controls are created (which is also
// the tab order).

#include <cstdint>
#include <vector>

enum class ControlKind {
    Group,        // group box
    Label,        // left-aligned text
    LabelRight,   // right-aligned text
    LabelCenter,  // centred text
    NumberEdit,   // CNumEdit
    TextEdit,     // plain single-line edit
    CheckBox,
    Radio,
    Button,
    ComboBox,
    Progress,
};

enum ControlFlag : unsigned {
    FLAG_NONE = 0,
    FLAG_READ_ONLY = 1u << 0,
    FLAG_DISABLED = 1u << 1,
    FLAG_TEXT_LEFT = 1u << 2,     // check box with its text on the left
    FLAG_GROUP_START = 1u << 3,   // first radio button of a group
};

struct ControlSpec {
    int id;  // 0 for labels and groups without an id of their own
    ControlKind kind;
    const char* caption;
    int x;
    int y;
    int width;
    int height;
    unsigned flags;
};

constexpr int MAIN_DLG_WIDTH = 438;
constexpr int MAIN_DLG_HEIGHT = 351;

const std::vector<ControlSpec>& MainDlgLayout();
