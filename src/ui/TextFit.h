#pragma once
// What a control needs so that the text it is given is visible whole at its
// font: the room a line edit leaves its text, and the widths that fit a text.

#include <QString>
#include <QStringList>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The width a line edit gives its text: inside its frame, its text margins and
// the two pixels the line edit keeps free on either side.
int LineEditTextRoom(const QLineEdit& edit);
// Widens the edit to the right, where needed, so that each text fits without
// scrolling; it never narrows.
void WidenToFit(QLineEdit& edit, const QStringList& texts);
// A caption wider than its label's box (fonts differ from the one the layout
// was drawn for, or the text changed) grows away from the control it belongs
// to, by its alignment, instead of being cut; it never shrinks.
void GrowLabelToFit(QLabel& label);
// The outer width a plain-text field needs to show `line` whole with its
// vertical scroll bar showing.
int PlainTextWidthFor(const QPlainTextEdit& field, const QString& line);
// The longest line of a text whose lines end in CR LF (or LF).
QString LongestLine(const std::string& text);
