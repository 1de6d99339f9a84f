#pragma once
// Single-line field for one real number: only digits, one point and a leading
// minus can be typed; on focus loss the text is brought into the bounds and
// rewritten with the field's decimals before the window hears of it.

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <string>

#include "model/form/NumericField.h"

class QFocusEvent;
class QKeyEvent;

class NumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumEdit(QWidget* parent = nullptr);

    void Setup(double minimum, double maximum, uint8_t decimals);
    void SetRange(double minimum, double maximum);
    void SetDecimals(uint8_t decimals);
    double GetValue();            // refreshes the empty flag
    void SetValue(double value);  // no clamping
    bool IsEmpty() const;
    void ClearText(bool clear);

    double Minimum() const { return m_field.Minimum(); }
    double Maximum() const { return m_field.Maximum(); }
    uint8_t Decimals() const { return m_field.Decimals(); }
    // Why the field last lost the focus (a message box opening gives
    // Qt::ActiveWindowFocusReason); valid inside a FocusLost handler.
    Qt::FocusReason LastFocusOutReason() const { return m_lastFocusOutReason; }

signals:
    void FocusLost();  // emitted after the field's own read/clamp/reformat
    void FocusGained();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The edit control's text and selection into the model, and back.
    void PullFromControl();
    void PushTextToControl();
    void PushSelectionToControl();
    static std::string ModelText(const QString& shown, QString* foreign);

    NumericField m_field;
    QString m_foreign;  // non-ASCII units of the text, in order
    Qt::FocusReason m_lastFocusOutReason = Qt::OtherFocusReason;
};
