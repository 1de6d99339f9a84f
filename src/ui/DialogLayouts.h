#pragma once
// The forms of the smaller windows as tables (built by FormBuilder), with each
// window's size in dialog units. The main window's form is in MainLayout.

#include <vector>

#include "ui/ControlRow.h"

struct FormSize {
    int width;
    int height;
};

const std::vector<ControlRow>& ZeroDlgLayout();
constexpr FormSize ZERO_DLG_SIZE{170, 76};

const std::vector<ControlRow>& AboutDlgLayout();
constexpr FormSize ABOUT_DLG_SIZE{235, 55};

const std::vector<ControlRow>& LinTabDlgLayout();
FormSize LinTabDlgSize();

// The log's width grows with its font beyond the table's (CTrimDlg).
const std::vector<ControlRow>& TrimDlgLayout();
constexpr FormSize TRIM_DLG_SIZE{434, 266};
