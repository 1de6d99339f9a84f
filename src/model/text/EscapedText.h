#pragma once
// Text from outside the program (the unit's serial number, type, units and
// firmware; file and port names; bytes on the line) shown on a terminal or in
// one line of text. A control character in it could clear or retitle the
// terminal or break one line into several; escaped, it is seen for what it is:
// a line feed as \n, a carriage return as \r, anything else as \xNN (two
// upper-case hex digits), e.g. ESC as \x1B and BEL as \x07.

#include <string>
#include <string_view>

enum class EscapeRule {
    // For reading: characters of valid UTF-8 stay as they are (a file name in
    // German stays readable), a backslash too (a Windows path stays a path);
    // control characters (C0, DEL and C1, also when written as UTF-8) and bytes
    // that are not UTF-8 are escaped, byte by byte.
    Display,
    // For the line monitor, which shows the bytes on the wire: every byte
    // outside printable ASCII is escaped, and a backslash is written \\ so
    // that the text can be read back byte for byte.
    Bytes,
};

std::string EscapedText(std::string_view text, EscapeRule rule = EscapeRule::Display);
