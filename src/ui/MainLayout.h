#pragma once
// The main window's form as a table (built by FormBuilder): every group,
// control, caption and id at its place in dialog units.

#include <vector>

#include "ui/ControlRow.h"

constexpr int MAIN_DLG_WIDTH = 438;
constexpr int MAIN_DLG_HEIGHT = 351;

const std::vector<ControlRow>& MainDialogLayout();
