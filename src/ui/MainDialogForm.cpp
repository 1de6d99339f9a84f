// The main window's form: exchange between the controls and the form model, the
// checks when a field is left, SET, Lin.correction and the unit labels.

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/Latin1Text.h"
#include "ui/MainDialog.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"
#include "ui/TextFit.h"

namespace {

void ShowText(QLineEdit* edit, const std::string& text) {
    const QString wanted = Latin1(text);
    if (edit->text() != wanted) edit->setText(wanted);
}

int CheckedIndex(const QButtonGroup* group) { return group->checkedId(); }

void SetCheckedIndex(QButtonGroup* group, int index) {
    QAbstractButton* wanted = group->button(index);
    if (wanted != nullptr) {
        if (!wanted->isChecked()) wanted->setChecked(true);
        return;
    }
    // No button checked: an exclusive group cannot uncheck its last button itself.
    if (group->checkedButton() == nullptr) return;
    group->setExclusive(false);
    group->checkedButton()->setChecked(false);
    group->setExclusive(true);
}

}  // namespace

void MainDialog::ReadControls(FormModel& form) const {
    for (const auto& [id, edit] : m_numEdits) form.Field(id).SetText(FromLatin1(edit->text()));
    FormChoices& choices = form.Choices();
    choices.serialNo = FromLatin1(m_textEdits.at(ID_SERIAL_NO)->text());
    choices.type = FromLatin1(m_textEdits.at(ID_TYPE)->text());
    choices.units = FromLatin1(m_textEdits.at(ID_UNITS)->text());
    choices.lastCal = FromLatin1(m_textEdits.at(ID_LAST_CAL)->text());
    choices.re1Type = CheckedIndex(m_re1Group);
    choices.re2Type = CheckedIndex(m_re2Group);
    choices.linCorrection = m_linCorrection->isChecked();
}

void MainDialog::ControlsIntoForm() { ReadControls(m_form); }

void MainDialog::FormIntoControls() {
    for (const auto& [id, edit] : m_numEdits) ShowText(edit, m_form.Field(id).Text());
    const FormChoices& choices = m_form.Choices();
    ShowText(m_textEdits[ID_SERIAL_NO], CutText(choices.serialNo, TextLimit(ID_SERIAL_NO)));
    ShowText(m_textEdits[ID_TYPE], CutText(choices.type, TextLimit(ID_TYPE)));
    ShowText(m_textEdits[ID_UNITS], CutText(choices.units, TextLimit(ID_UNITS)));
    ShowText(m_textEdits[ID_LAST_CAL], choices.lastCal);
    SetCheckedIndex(m_re1Group, choices.re1Type);
    SetCheckedIndex(m_re2Group, choices.re2Type);
    if (m_linCorrection->isChecked() != choices.linCorrection) m_linCorrection->setChecked(choices.linCorrection);
    for (int id : MODE_CONTROL_IDS) {
        QWidget* control = Control(id);
        if (control != nullptr && control->isEnabled() != m_form.Enabled(id)) control->setEnabled(m_form.Enabled(id));
    }
    const QString label = Latin1(choices.unitLabel);
    for (int id = ID_UNIT_LABEL_FIRST; id <= ID_UNIT_LABEL_LAST; ++id) {
        auto* unitLabel = qobject_cast<QLabel*>(Control(id));
        if (unitLabel != nullptr && unitLabel->text() != label) {
            unitLabel->setText(label);
            // A unit of six wide letters ("kgf/cm") is wider than the label's box.
            GrowLabelToFit(*unitLabel);
        }
    }
}

void MainDialog::OnFocusLost(int id) {
    // A message box or another program taking the activation is not the user
    // leaving the field; the field is checked when the user does leave it.
    const Qt::FocusReason reason = NumEditFor(id)->LastFocusOutReason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (m_shutDown) return;
    if (!m_refusal.Enter()) return;
    ControlsIntoForm();
    RuleOutcome outcome;
    switch (id) {
        case ID_GAUGE0:
        case ID_GAUGE100:
            outcome = CheckGaugeSpan(m_form, id);
            break;
        case ID_POS0:
        case ID_POS100:
            outcome = CheckEndPositions(m_form, id);
            break;
        case ID_TIME_SW:
        case ID_RE1_SET:
        case ID_RE2_SET:
            UpdateSetPointUnits(m_form, id);
            break;
        default:
            break;
    }
    // Shown before the message: the timer keeps ticking while it is open.
    FormIntoControls();
    if (outcome.refused) ShowRefusal(outcome.message, outcome.focusId);
    m_refusal.Leave();
}

void MainDialog::ShowRefusal(const std::string& message, int focusId) {
    m_prompter.Message(this, windowTitle(), Latin1(message), PromptIcon::Error, PromptButtons::Ok, PromptAnswer::Ok);
    if (NumEdit* edit = NumEditFor(focusId)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        edit->home(true);  // the start of the text in view, all of it selected
        edit->selectAll();
    }
}

void MainDialog::OnSet(int buttonId) {
    ControlsIntoForm();
    const RuleOutcome outcome = CaptureLivePosition(m_form, buttonId, m_session.PortOpen(),
                                                    CommandStatus(m_session.Unit()), CommandPosition(m_session.Unit()));
    FormIntoControls();
    if (!outcome.refused) return;
    // Nothing changed: one message, no focus moves that could start further checks.
    if (!m_refusal.Enter()) return;
    ShowRefusal(outcome.message, 0);
    m_refusal.Leave();
}

void MainDialog::OnLinCorrection() {
    ControlsIntoForm();
    if (m_form.Choices().linCorrection) {
        LinCorrectionChecked(m_form);
        FormIntoControls();
        return;
    }
    const PromptAnswer answer = m_prompter.Message(this, windowTitle(), QString::fromLatin1(ASK_ERASE_TABLE),
                                                   PromptIcon::Question, PromptButtons::YesNoCancel, PromptAnswer::No);
    // The timer may have run while the question was open: take the controls again.
    ControlsIntoForm();
    m_form.Choices().linCorrection = false;
    const ConfirmAnswer confirm = answer == PromptAnswer::Yes  ? ConfirmAnswer::Yes
                                  : answer == PromptAnswer::No ? ConfirmAnswer::No
                                                               : ConfirmAnswer::Cancel;
    LinCorrectionUnchecked(m_form, m_params, confirm);
    FormIntoControls();
}

void MainDialog::OnUnitsChanged() {
    ControlsIntoForm();
    UpdateUnitLabels(m_form);
    FormIntoControls();
}
