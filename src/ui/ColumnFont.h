#pragma once
// The font of the views that show columns (the Debug log, the line monitor):
// one whose characters all take the same width, so that the columns line up.
// Asking for the system's fixed font is not enough: fontconfig may answer with
// a family it marks dual-width (Noto Sans Mono), or a desktop may map
// "monospace" to a proportional family.

#include <QFont>
#include <QString>

// The characters such a view shows: printable ASCII (anything else is shown escaped).
QString ColumnCharacters();

// Every character of `characters` advances `font` by the same width.
bool EvenAdvance(const QFont& font, const QString& characters);

// The system's fixed font at `pointSize` when its characters line up; else the
// first fixed-pitch family of the font database that does; else the system's.
QFont ColumnFont(int pointSize);
