/*
 * Lets the user pick one of three shift targets and hands the choice back through ShiftTo and
 * CustomTenths. The constructor builds the controls from a layout and checks 225.0 deg; accept
 * takes the checked radio and keeps the dialog open while a chosen custom field is empty. Cancel
 * goes straight to reject without taking the choice, so the results count only after OK.
 */
#include "ui/ZeroDialog.h"

#include <QPushButton>
#include <QRadioButton>

#include "ui/DialogLayouts.h"
#include "ui/DialogUnits.h"
#include "ui/FormBuilder.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"

ZeroDialog::ZeroDialog(Prompter& prompter, QWidget* parent) : QDialog(parent), m_prompter(prompter) {
    setWindowTitle(QString::fromLatin1(ZERO_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const DialogUnits du(font());

    const BuiltForm form = BuildForm(ZeroDialogLayout(), this, du);
    // m_radios is indexed by the ZERO_SHIFT_ values, because TakeChoice stores the loop index
    // itself as the choice.
    m_radios[ZERO_SHIFT_225] = form.As<QRadioButton>(ID_ZERO_TO_225);
    m_radios[ZERO_SHIFT_FS0] = form.As<QRadioButton>(ID_ZERO_TO_FS0);
    m_radios[ZERO_SHIFT_CUSTOM] = form.As<QRadioButton>(ID_ZERO_TO_CUSTOM);
    m_editCustom = form.As<NumEdit>(ID_ZERO_CUSTOM_ANGLE);
    connect(form.As<QPushButton>(ID_ZERO_OK), &QPushButton::clicked, this, &ZeroDialog::accept);
    connect(form.As<QPushButton>(ID_ZERO_CANCEL), &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(du.X(ZERO_DLG_SIZE.width), du.Y(ZERO_DLG_SIZE.height));

    // Initialisation: custom angle 0.0 .. 359.9 with one decimal, 225.0 deg chosen.
    m_editCustom->Setup(0.0, 359.9, 1);
    m_shiftTo = ZERO_SHIFT_225;
    m_radios[m_shiftTo]->setChecked(true);
}

void ZeroDialog::TakeChoice() {
    // Stays -1 if no radio is checked.
    m_shiftTo = -1;
    for (int i = 0; i < 3; ++i) {
        if (m_radios[i]->isChecked()) m_shiftTo = i;
    }
}

void ZeroDialog::accept() {
    TakeChoice();
    if (m_shiftTo == ZERO_SHIFT_CUSTOM) {
        m_editCustom->GetValue();
        if (m_editCustom->IsEmpty()) {
            m_prompter.Message(this, windowTitle(), QString::fromLatin1(MSG_CUSTOM_ZERO_EMPTY), PromptIcon::Error,
                               PromptButtons::Ok, PromptAnswer::Ok);
            return;
        }
    }
    QDialog::accept();
}

uint16_t ZeroDialog::CustomTenths() {
    double value = m_editCustom->GetValue();
    // Clamped before the cast, since a negative double has no defined uint16_t value; 400.0
    // becomes 359.9 and then 3599.
    if (value > m_editCustom->Maximum()) value = m_editCustom->Maximum();
    if (value < m_editCustom->Minimum()) value = m_editCustom->Minimum();
    return static_cast<uint16_t>(value * 10.0);  // tenths, fraction dropped
}
