/*
 * Cuts the blanks and tabs around a typed line before its number is parsed; a blank line is
 * refused first, since substr would throw on it.
 */
#include "cli/TypedAnswer.h"

#include "model/text/NumberText.h"

bool ParseTypedNumber(const std::string& line, double* value) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    return ParseWholeNumber(line.substr(first, line.find_last_not_of(" \t") - first + 1), value);
}

bool BlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }
