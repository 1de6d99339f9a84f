#pragma once
// A text shown again after a change: only the part that differs is replaced,
// so cursors and selections in the unchanged text stay where they are.

class QString;
class QTextDocument;

// `shown` is what the document holds now; afterwards it holds `wanted`.
void ReplaceChangedText(QTextDocument& document, const QString& shown, const QString& wanted);
