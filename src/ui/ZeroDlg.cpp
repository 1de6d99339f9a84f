/*
 * Builds the zero offset dialog control by control in dialog units, then reports which of three
 * targets was chosen. OK runs accept, which records the checked radio and refuses to close while
 * the custom choice has an empty field; Cancel skips that step. CustomTenths reads the edit field
 * afresh at each call, so it does not depend on accept having run.
 */
#include "ui/ZeroDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "ui/DialogUnits.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"

CZeroDlg::CZeroDlg(Prompter& prompter, QWidget* parent) : QDialog(parent), m_prompter(prompter) {
    setWindowTitle(QString::fromLatin1(ZERO_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const DialogUnits du(font());

    // Created before the radios and the edit field, which are its siblings and not its children:
    // Qt stacks later siblings on top, so they stay visible and clickable over the box.
    auto* group = new QGroupBox(QStringLiteral("Shift actual position to :"), this);
    du.Place(group, 7, 7, 98, 62);

    static const char* const captions[3] = {"225.0 deg", "0% FS", "Custom :"};
    static const int ids[3] = {1032, 1033, 1034};
    auto* buttons = new QButtonGroup(this);
    // The index serves as array position, group id and ZERO_SHIFT_ value alike, so the captions
    // must keep this order.
    for (int i = 0; i < 3; ++i) {
        m_radios[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        m_radios[i]->setObjectName(QString::number(ids[i]));
        // Rows start at y 20, 34 and 48. The third radio is 42 wide and ends at 56, which leaves
        // room for the edit field at 58.
        du.Place(m_radios[i], 14, 20 + 14 * i, i == 2 ? 42 : 60, 10);
        buttons->addButton(m_radios[i], i);
    }
    m_editCustom = new CNumEdit(this);
    m_editCustom->setObjectName(QStringLiteral("1035"));
    du.Place(m_editCustom, 58, 47, 28, 12);
    auto* deg = new QLabel(QStringLiteral("deg"), this);
    du.Place(deg, 89, 49, 14, 8);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    du.Place(ok, 113, 7, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    // Without this, Cancel would become the default button when focused, and Enter would no longer
    // mean OK.
    cancel->setAutoDefault(false);
    du.Place(cancel, 113, 24, 50, 14);
    connect(ok, &QPushButton::clicked, this, &CZeroDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(du.X(170), du.Y(76));

    // Initialisation: custom angle 0.0 .. 359.9 with one decimal, 225.0 deg chosen.
    m_editCustom->Setup(0.0, 359.9, 1);
    m_nShiftTo = ZERO_SHIFT_225;
    m_radios[m_nShiftTo]->setChecked(true);
}

void CZeroDlg::TakeChoice() {
    m_nShiftTo = -1;
    for (int i = 0; i < 3; ++i) {
        if (m_radios[i]->isChecked()) m_nShiftTo = i;
    }
}

void CZeroDlg::accept() {
    TakeChoice();
    if (m_nShiftTo == ZERO_SHIFT_CUSTOM) {
        m_editCustom->GetValue();
        if (m_editCustom->IsEmpty()) {
            m_prompter.Message(this, windowTitle(), QString::fromLatin1(MSG_CUSTOM_ZERO_EMPTY),
                               PromptIcon::Error, PromptButtons::Ok, PromptAnswer::Ok);
            // Returning without QDialog::accept keeps the dialog open for another try.
            return;
        }
    }
    QDialog::accept();
}

uint16_t CZeroDlg::CustomTenths() {
    double value = m_editCustom->GetValue();
    // The range check comes before the cast because a negative double has no defined uint16_t
    // value.
    if (value > m_editCustom->Maximum()) value = m_editCustom->Maximum();
    if (value < m_editCustom->Minimum()) value = m_editCustom->Minimum();
    return static_cast<uint16_t>(value * 10.0);  // tenths, fraction dropped
}
