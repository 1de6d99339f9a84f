#pragma once
// The behaviour of the numeric edit field without any toolkit: the text with its
// selection, the typed-character filter, reading and writing the number, and the
// clamp-and-reformat on focus loss. The decimal point is always '.', whatever the
// user's locale, in reading and in writing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Largest single-precision magnitude: the bounds a field has before Setup.
constexpr double NUMERIC_FIELD_LIMIT = 3.4028234663852886e38;

class NumericField {
public:
    // What the typed-character filter did with one character.
    enum class KeyResult {
        Edited,     // the field changed its text/selection itself
        PassOn,     // hand the key to the edit control (backspace)
        Discarded,  // nothing happens
    };

    NumericField() = default;

    void Setup(double minimum, double maximum, uint8_t decimals);
    void SetRange(double minimum, double maximum);
    // Re-reads the value and, unless the text was empty, rewrites it; no clamping.
    void SetDecimals(uint8_t decimals);
    // Number the text begins with, unclamped; refreshes the empty flag.
    double GetValue();
    // Writes the value with the field's decimals; no clamping, empty flag unchanged.
    void SetValue(double value);
    // The empty flag as of the last read, not necessarily the text now.
    bool IsEmpty() const { return m_empty; }
    void ClearText(bool clear);

    // One typed character; `ch` 8 is backspace.
    KeyResult TypeChar(char ch);
    // Read, clamp (upper bound first), reformat unless empty. The owner tells its
    // window only after this returns.
    void FocusLost();

    // The edit control's state, mirrored both ways by the widget.
    const std::string& Text() const { return m_text; }
    // Text written by the program or pasted: not filtered. Selection goes to the end.
    void SetText(std::string_view text);
    std::size_t SelStart() const { return m_selStart; }
    std::size_t SelEnd() const { return m_selEnd; }
    // start <= end; both are brought into the text.
    void SetSelection(std::size_t start, std::size_t end);

    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    uint8_t Decimals() const { return m_decimals; }

private:
    void ReplaceSelection(std::string_view with);
    void ToggleSign();

    std::string m_text;
    std::size_t m_selStart = 0;
    std::size_t m_selEnd = 0;
    double m_minimum = -NUMERIC_FIELD_LIMIT;
    double m_maximum = NUMERIC_FIELD_LIMIT;
    uint8_t m_decimals = 1;  // every field gets its own through Setup before use
    bool m_empty = true;
};
