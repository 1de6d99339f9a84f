#pragma once
// The forms of the smaller windows as tables (built by FormBuilder), with each
// window's size in dialog units. The main window's form is in MainLayout.

#include <vector>

#include "ui/ControlRow.h"

struct FormSize {
    int width;
    int height;
};

const std::vector<ControlRow>& ZeroDialogLayout();
constexpr FormSize ZERO_DLG_SIZE{170, 76};

const std::vector<ControlRow>& AboutDialogLayout();
constexpr FormSize ABOUT_DLG_SIZE{235, 55};

const std::vector<ControlRow>& TableWindowLayout();
FormSize TableWindowSize();

// The log's width grows with its font beyond the table's (DebugWindow).
const std::vector<ControlRow>& DebugWindowLayout();
constexpr FormSize TRIM_DLG_SIZE{434, 266};

// The measured check: its plan, the point being taken, the points as taken.
const std::vector<ControlRow>& CheckDialogLayout();
constexpr FormSize CHECK_DLG_SIZE{420, 320};
