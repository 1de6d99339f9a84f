#pragma once
// "Zero offset": to which position the pointer's present position is shifted:
// 225.0 deg, the table's 0 % FS position, or a custom angle.

#include <QDialog>

#include "ui/DialogIds.h"

class NumEdit;
class Prompter;
class QRadioButton;

inline constexpr char ZERO_CAPTION[] = "Zero offset";
inline constexpr char MSG_CUSTOM_ZERO_EMPTY[] = "If custom zero offset is selected the offset value must be entered!";

constexpr int ZERO_SHIFT_225 = 0;
constexpr int ZERO_SHIFT_FS0 = 1;
constexpr int ZERO_SHIFT_CUSTOM = 2;
constexpr uint16_t ZERO_TARGET_225 = 2250;

class ZeroDialog : public QDialog {
    Q_OBJECT
public:
    ZeroDialog(Prompter& prompter, QWidget* parent = nullptr);

    // The checked choice (ZERO_SHIFT_...), as taken when OK was pressed.
    int ShiftTo() const { return m_shiftTo; }
    NumEdit& CustomEdit() { return *m_editCustom; }
    // The custom angle in tenths of a degree, brought into 0.0..359.9 even when
    // OK was pressed with Enter before the field could clamp itself.
    uint16_t CustomTenths();

public slots:
    void accept() override;

private:
    void TakeChoice();

    Prompter& m_prompter;
    int m_shiftTo = ZERO_SHIFT_225;
    QRadioButton* m_radios[3];
    NumEdit* m_editCustom;
};
