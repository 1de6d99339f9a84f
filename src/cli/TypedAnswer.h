#pragma once
// What the technician types at the check's prompts: a reference or a meter
// current, one number on a line, blanks and tabs around it allowed.

#include <string>

// True with `value` for a line that holds one number as the form takes it
// (model/NumericText's ParseWholeNumber) between blanks and tabs.
bool ParseTypedNumber(const std::string& line, double* value);

// True for a line of nothing but blanks and tabs (an Enter on its own).
bool BlankLine(const std::string& line);
