/*
 * Picks the font by measuring it: the widths of the printable ASCII characters are compared in the
 * system's fixed font first, then in the fixed-pitch families one by one until a family passes.
 */
#include "ui/ColumnFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

QString ColumnCharacters() {
    QString characters;
    for (char c = ' '; c <= '~'; ++c) characters += QLatin1Char(c);
    return characters;
}

bool EvenAdvance(const QFont& font, const QString& characters) {
    if (characters.isEmpty()) return true;
    const QFontMetricsF metrics(font);
    // Compared exactly, without a tolerance: even a fraction of a pixel would add up along a line
    // and shift its columns.
    const qreal first = metrics.horizontalAdvance(characters.front());
    for (const QChar c : characters)
        if (metrics.horizontalAdvance(c) != first) return false;
    return true;
}

QFont ColumnFont(int pointSize) {
    const QString characters = ColumnCharacters();
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    system.setPointSize(pointSize);
    if (EvenAdvance(system, characters)) return system;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        QFont candidate(family, pointSize);
        candidate.setStyleHint(QFont::TypeWriter);
        if (EvenAdvance(candidate, characters)) return candidate;
    }
    return system;
}
