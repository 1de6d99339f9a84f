#pragma once
// Whether a view's columns line up: every character of its text advances the
// font by the same width. Measured here on its own, not through the window's
// font helper, so that a test of that helper does not grade itself.

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

// The characters of `text` whose advance differs from the first one's, each
// once, with the family that was measured; empty when the columns line up.
inline QString UnevenCharacters(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    QString uneven;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || uneven.contains(c)) continue;
        if (metrics.horizontalAdvance(c) != metrics.horizontalAdvance(text.front())) uneven += c;
    }
    if (uneven.isEmpty()) return uneven;
    return QStringLiteral("\"%1\" in %2 differ from \"%3\"").arg(uneven, QFontInfo(font).family(), text.front());
}
