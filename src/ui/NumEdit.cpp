#include "ui/NumEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>

NumEdit::NumEdit(QWidget* parent) : QLineEdit(parent) {}

namespace {

// The model works on one char per UTF-16 unit of the control's text, so that
// positions agree. Units outside printable ASCII (only ever pasted) stand in the
// model as a placeholder and are put back in order: the field's own edits never
// add, drop or reorder them.
constexpr char PLACEHOLDER = '\x01';

bool IsPlainAscii(QChar ch) { return ch.unicode() >= 0x20 && ch.unicode() < 0x7f; }

}  // namespace

std::string NumEdit::ModelText(const QString& shown, QString* foreign) {
    std::string out;
    out.reserve(static_cast<std::size_t>(shown.size()));
    for (const QChar ch : shown) {
        if (IsPlainAscii(ch)) {
            out.push_back(static_cast<char>(ch.unicode()));
        } else {
            out.push_back(PLACEHOLDER);
            if (foreign != nullptr) foreign->append(ch);
        }
    }
    return out;
}

void NumEdit::PullFromControl() {
    m_foreign.clear();
    m_field.SetText(ModelText(text(), &m_foreign));
    if (hasSelectedText()) {
        const int start = selectionStart();
        m_field.SetSelection(static_cast<std::size_t>(start), static_cast<std::size_t>(start + selectedText().size()));
    } else {
        const auto caret = static_cast<std::size_t>(cursorPosition());
        m_field.SetSelection(caret, caret);
    }
}

void NumEdit::PushTextToControl() {
    QString wanted;
    qsizetype nextForeign = 0;
    for (const char c : m_field.Text()) {
        if (c == PLACEHOLDER && nextForeign < m_foreign.size())
            wanted.append(m_foreign.at(nextForeign++));
        else
            wanted.append(QLatin1Char(c));
    }
    if (text() != wanted) setText(wanted);
}

void NumEdit::PushSelectionToControl() {
    const int start = static_cast<int>(m_field.SelStart());
    const int end = static_cast<int>(m_field.SelEnd());
    if (start == end)
        setCursorPosition(start);
    else
        setSelection(start, end - start);
}

void NumEdit::Setup(double minimum, double maximum, uint8_t decimals) {
    PullFromControl();
    m_field.Setup(minimum, maximum, decimals);
    PushTextToControl();
}

void NumEdit::SetRange(double minimum, double maximum) { m_field.SetRange(minimum, maximum); }

void NumEdit::SetDecimals(uint8_t decimals) {
    PullFromControl();
    m_field.SetDecimals(decimals);
    PushTextToControl();
}

double NumEdit::GetValue() {
    m_field.SetText(ModelText(text(), nullptr));
    return m_field.GetValue();
}

void NumEdit::SetValue(double value) {
    m_field.SetValue(value);
    setText(QString::fromLatin1(m_field.Text()));
}

bool NumEdit::IsEmpty() const { return m_field.IsEmpty(); }

void NumEdit::ClearText(bool clear) {
    if (clear) setText(QString());
}

void NumEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Keys that type no text (caret movement), Delete, the dialog's own keys and
    // the clipboard shortcuts belong to the edit control and the window.
    const QString typed = event->text();
    // Delete carries the text "\x7f" here, but it is an editing key, not a typed character.
    const bool dialogKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                           event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab ||
                           event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Delete;
    const bool clipboardKey = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
                              event->matches(QKeySequence::Paste) || event->matches(QKeySequence::SelectAll) ||
                              event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
    if (typed.isEmpty() || dialogKey || clipboardKey) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    for (const QChar ch : typed) {
        const char16_t code = ch.unicode();
        const char c = code < 0x80 ? static_cast<char>(code) : '\0';
        if (c == '\b') {
            backspace();
            continue;
        }
        PullFromControl();
        if (m_field.TypeChar(c) == NumericField::KeyResult::Edited) {
            PushTextToControl();
            PushSelectionToControl();
        }
    }
}

void NumEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit FocusGained();
}

void NumEdit::focusOutEvent(QFocusEvent* event) {
    // A context menu (paste) only borrows the focus; the field is not left.
    if (event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    m_lastFocusOutReason = event->reason();
    PullFromControl();
    m_field.FocusLost();
    PushTextToControl();
    QLineEdit::focusOutEvent(event);
    emit FocusLost();
}
