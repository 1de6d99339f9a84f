/*
 * Keeps a numeric edit field's text and selection, filters typed characters into it and converts
 * between text and number. SetValue and ClearText write through SetText, which leaves the caret at
 * the end. GetValue refreshes the empty flag as it reads, so SetDecimals and FocusLost read first
 * and rewrite only a field that held text.
 */
#include "model/form/NumericField.h"

#include "model/text/NumberText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void NumericField::Setup(double minimum, double maximum, uint8_t decimals) {
    SetRange(minimum, maximum);
    SetDecimals(decimals);
}

void NumericField::SetRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void NumericField::SetDecimals(uint8_t decimals) {
    m_decimals = decimals;
    const double value = GetValue();
    if (!m_empty) SetValue(value);
}

double NumericField::GetValue() {
    m_empty = m_text.empty();
    return ParseLeadingNumber(m_text);
}

void NumericField::SetValue(double value) { SetText(FormatFixed(value, m_decimals)); }

void NumericField::ClearText(bool clear) {
    if (clear) SetText("");
}

void NumericField::SetText(std::string_view text) {
    m_text.assign(text);
    m_selStart = m_selEnd = m_text.size();
}

void NumericField::SetSelection(std::size_t start, std::size_t end) {
    if (start > end) std::swap(start, end);
    m_selStart = std::min(start, m_text.size());
    m_selEnd = std::min(end, m_text.size());
}

void NumericField::ReplaceSelection(std::string_view with) {
    // std::string::replace throws when the start lies past the text; SetText and SetSelection keep
    // both ends inside it and in order.
    m_text.replace(m_selStart, m_selEnd - m_selStart, with);
    m_selStart += with.size();
    m_selEnd = m_selStart;
}

void NumericField::ToggleSign() {
    const std::size_t start = m_selStart;
    const std::size_t end = m_selEnd;
    if (!m_text.empty() && m_text.find('-') != std::string::npos) {
        std::erase(m_text, '-');
        // Removing the sign shifts the text left by one: "-12.5" with the caret at 3 becomes
        // "12.5" with it at 2. A selection starting at 0 collapses there, because subtracting 1
        // from an unsigned 0 would wrap.
        if (start == 0)
            SetSelection(0, 0);
        else
            SetSelection(start - 1, end > 0 ? end - 1 : 0);
    } else {
        m_text.insert(0, 1, '-');
        SetSelection(start + 1, end + 1);
    }
}

NumericField::KeyResult NumericField::TypeChar(char ch) {
    if (ch == '\b') return KeyResult::PassOn;
    if (IsDigit(ch)) {
        ReplaceSelection(std::string_view(&ch, 1));
        return KeyResult::Edited;
    }
    if (ch == '.') {
        if (m_text.find('.') != std::string::npos) return KeyResult::Discarded;
        ReplaceSelection(".");
        return KeyResult::Edited;
    }
    if (ch == '-') {
        ToggleSign();
        return KeyResult::Edited;
    }
    return KeyResult::Discarded;
}

void NumericField::FocusLost() {
    double value = GetValue();
    if (value > m_maximum) value = m_maximum;
    if (value < m_minimum) value = m_minimum;
    if (!m_empty) SetValue(value);
}
