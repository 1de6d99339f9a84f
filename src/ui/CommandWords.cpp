/*
 * Builds the one-line text for an ended command from its results; paths are cut to the file name
 * and angles turned from tenths into degrees on the way.
 */
#include "ui/CommandWords.h"

#include <QFileInfo>

namespace {

// The bar is short: the file's own name, which the technician just chose.
QString NameOf(const QString& path) {
    // A path ending in a slash has no file name; the whole path is then shown, not an empty word.
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// One decimal is kept even for whole degrees: 125 gives "12.5 deg", 120 gives "12.0 deg".
QString Degrees(uint16_t tenths) { return QStringLiteral("%1 deg").arg(tenths / 10.0, 0, 'f', 1); }

}  // namespace

QString ReadDoneText(int pages) { return QStringLiteral("Read: %1 pages").arg(pages); }

QString ZeroDoneText(uint16_t oldOffset, uint16_t newOffset) {
    return QStringLiteral("Zero shifted: offset %1 (was %2)").arg(Degrees(newOffset), Degrees(oldOffset));
}

QString LoadedText(const QString& path) { return QStringLiteral("Loaded ") + NameOf(path); }

QString SavedText(const QString& path) { return QStringLiteral("Saved ") + NameOf(path); }

QString DocumentWrittenText(WrittenDocument document, const QString& path, ViewerOutcome viewer) {
    QString text = document == WrittenDocument::Report ? QStringLiteral("Report written: ")
                                                       : QStringLiteral("Record written: ");
    text += NameOf(path);
    if (viewer == ViewerOutcome::NotFound) text += QStringLiteral("; no viewer found to open it");
    return text;
}
