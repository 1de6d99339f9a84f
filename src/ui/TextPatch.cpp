/*
 * Finds the common start and end of two texts and replaces only the span between them.
 */
#include "ui/TextPatch.h"

#include <QString>
#include <QTextCursor>
#include <QTextDocument>

void ReplaceChangedText(QTextDocument& document, const QString& shown, const QString& wanted) {
    if (shown == wanted) return;
    const qsizetype common = qMin(shown.size(), wanted.size());
    qsizetype prefix = 0;
    while (prefix < common && shown[prefix] == wanted[prefix]) ++prefix;
    // The suffix may not overlap the prefix: from "aa" to "aaa" the prefix is 2, the suffix stays
    // 0, and one "a" is inserted at position 2.
    qsizetype suffix = 0;
    while (suffix < common - prefix && shown[shown.size() - 1 - suffix] == wanted[wanted.size() - 1 - suffix]) ++suffix;
    QTextCursor edit(&document);
    edit.setPosition(static_cast<int>(prefix));
    edit.setPosition(static_cast<int>(shown.size() - suffix), QTextCursor::KeepAnchor);
    edit.insertText(wanted.mid(prefix, wanted.size() - prefix - suffix));
}
