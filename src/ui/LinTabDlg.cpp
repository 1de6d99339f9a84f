/*
 * Shows the linearisation table as a modal window of point rows with position, reading and current
 * fields. The dialog passes itself to the editor twice, so the editor works on the fields and asks
 * its questions through the small methods near the end. While the window is open, a timer steps a
 * poller on the link, which supplies the status texts and the live position for the curve window.
 * Closing stops the timer before the poller is released. RunLinTableWindow wraps the whole life of
 * the dialog and writes the caller's record only when the dialog was accepted.
 */
#include "ui/LinTabDlg.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "link/DevLink.h"
#include "session/LiveMarker.h"
#include "ui/DialogLayouts.h"
#include "ui/DialogUnits.h"
#include "ui/FormBuilder.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"

namespace {

// The ids form one run per column, with the row added to the run's first id; the current column
// leaves the switch to reach the last return.
int FieldId(int row, TableColumn column) {
    switch (column) {
        case TableColumn::Position:
            return ID_LINTAB_POS_FIRST + row;
        case TableColumn::Reading:
            return ID_LINTAB_READING_FIRST + row;
        case TableColumn::Current:
            break;
    }
    return ID_LINTAB_CURRENT_FIRST + row;
}

}  // namespace

CLinTabDlg::CLinTabDlg(CDevLink* link, const CalParams& params, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_pLink(link), m_prompter(prompter), m_editor(*this, *this) {
    setWindowTitle(QString::fromLatin1(LINTAB_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // This must come first, because the set-up below uses the field, label and button pointers it
    // fills in.
    CreateControls();

    // Initialisation: fields set up, table shown, units labels, own timer, fresh poll.
    for (int row = 0; row < MAX_POINTS; ++row)
        for (int c = 0; c < TABLE_COLUMNS; ++c) {
            const FieldLimits limits = TableFieldLimits(static_cast<TableColumn>(c));
            m_edits[row][c]->Setup(limits.minimum, limits.maximum, limits.decimals);
        }
    // Load returns the text for the points field, which the window has to show itself.
    m_editPoints->setText(QString::fromStdString(m_editor.Load(params)));
    const std::string units = TextOf(params.units);
    const QString unitsText = units.empty() ? QStringLiteral("units") : QString::fromLatin1(units.c_str());
    for (QLabel* label : m_units) label->setText(unitsText);

    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(LINTAB_TIMER_MS);
    connect(&m_timer, &QTimer::timeout, this, &CLinTabDlg::OnTimer);
    // Without a link there is no poller and the timer is not started; the fields can still be
    // edited, but the live parts stay idle.
    if (m_pLink != nullptr) {
        m_poller = std::make_unique<CTablePoller>(*m_pLink);
        m_poller->Start();
        m_timer.start();
    }
}

CLinTabDlg::~CLinTabDlg() {
    m_timer.stop();
    // The curve reads this window's fields: it goes first.
    delete m_curveWnd;
    // Done has normally released the poller already; this covers a window destroyed without being
    // closed through it.
    if (m_poller) m_poller->Release();
}

void CLinTabDlg::CreateControls() {
    const DialogUnits du(font());
    const BuiltForm form = BuildForm(LinTabDlgLayout(), this, du);
    m_controls = form.controls;
    for (int row = 0; row < MAX_POINTS; ++row) {
        m_capture[row] = form.As<QPushButton>(ID_LINTAB_CAPTURE_FIRST + row);
        // The row is captured by value, since the loop variable is gone by the time of a click.
        connect(m_capture[row], &QPushButton::clicked, this, [this, row] { OnCapture(row); });
        for (int c = 0; c < TABLE_COLUMNS; ++c)
            m_edits[row][c] = form.As<CNumEdit>(FieldId(row, static_cast<TableColumn>(c)));
        m_units[row] = form.As<QLabel>(ID_LINTAB_UNITS_FIRST + row);
    }
    m_editPoints = form.As<QLineEdit>(ID_LINTAB_POINTS);
    m_editPoints->setMaxLength(2);
    m_editPoints->setAlignment(Qt::AlignCenter);
    // The pattern admits an empty field and values such as 0 or 99; the number itself is judged by
    // the editor once the focus leaves.
    m_editPoints->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_editPoints));
    m_editStatus = form.As<QLineEdit>(ID_LINTAB_STATUS);
    m_editPointerPos = form.As<QLineEdit>(ID_LINTAB_POINTER_POS);
    auto* ok = form.As<QPushButton>(ID_LINTAB_OK);
    auto* cancel = form.As<QPushButton>(ID_LINTAB_CANCEL);
    auto* recalc = form.As<QPushButton>(ID_LINTAB_RECALCULATE);

    auto* curve = form.As<QPushButton>(ID_LINTAB_CURVE);

    setFixedSize(du.X(LinTabDlgSize().width), du.Y(LinTabDlgSize().height));

    connect(ok, &QPushButton::clicked, this, &CLinTabDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(recalc, &QPushButton::clicked, this, &CLinTabDlg::OnRecalculate);
    connect(curve, &QPushButton::clicked, this, &CLinTabDlg::OnCurve);

    // Enter and Escape are dropped before any control sees them, and the points
    // field's focus loss is watched here.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // findChildren does not include the dialog, so it needs its own filter. Controls added after
    // this point would not be filtered.
    installEventFilter(this);
}

QWidget* CLinTabDlg::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

CNumEdit* CLinTabDlg::Field(int row, TableColumn column) const {
    if (row < 0 || row >= MAX_POINTS) return nullptr;
    return m_edits[row][static_cast<int>(column)];
}

// Returning true ends the event here, so Enter cannot press a button and Escape cannot reject the
// dialog. The focus loss is only observed: it is passed on so that the points field still does its
// own handling.
bool CLinTabDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    if (watched == m_editPoints && event->type() == QEvent::FocusOut) OnPointsFocusLost();
    return QDialog::eventFilter(watched, event);
}

void CLinTabDlg::OnPointsFocusLost() {
    // The question box takes the focus itself; that must not ask again.
    if (m_bInPointsHandler) return;
    m_bInPointsHandler = true;
    // The editor may answer with another number than the one typed, so its text replaces the
    // field's.
    m_editPoints->setText(QString::fromStdString(m_editor.OnPointsFocusLost(m_editPoints->text().toStdString())));
    m_bInPointsHandler = false;
}

void CLinTabDlg::OnTimer() {
    if (!m_poller) return;
    // One step per tick; the two text fields are rewritten only when the poller reports a change.
    const TablePollResult result = m_poller->Step();
    if (result.textsChanged) {
        m_editStatus->setText(QString::fromStdString(m_poller->Status()));
        m_editPointerPos->setText(QString::fromStdString(m_poller->PointerPos()));
    }
    if (result.portError != nullptr) ShowError(result.portError);
}

void CLinTabDlg::OnOk() {
    // The window stays open when the editor returns false.
    if (m_editor.OnOk()) accept();
}

void CLinTabDlg::OnRecalculate() { m_editor.OnRecalculate(); }

// Starts from the editor's parameters and lays the present field contents over them, so the curve
// shows edits that have not been accepted yet. The live position is filled in only with both a
// link and a poller.
CurveInput CLinTabDlg::CurveNow() {
    CurveInput input;
    input.params = m_editor.Params();
    FieldsToTable(*this, input.params);
    if (m_pLink != nullptr && m_poller) input.live = TableLivePosition(*m_pLink, *m_poller);
    return input;
}

void CLinTabDlg::OnCurve() {
    // The window is made on first use and then reused. It gets a callback instead of a copy of the
    // table, so it can ask for the present values again at a later time.
    if (m_curveWnd.isNull()) m_curveWnd = new CCurveWnd([this] { return CurveNow(); }, this);
    m_curveWnd->show();
    m_curveWnd->raise();
    m_curveWnd->activateWindow();
}

void CLinTabDlg::OnCapture(int row) {
    if (m_pLink == nullptr) return;
    // Whether the link is open is passed along with the live values, leaving it to the editor what
    // to do with a closed one.
    m_editor.OnCapture(row, m_pLink->IsOpen(), m_pLink->Live().pos_L, m_pLink->Live().status);
}

// QDialog sends both accept and reject through here, so one override covers each way of closing.
// The timer stops first so that no later tick steps a released poller.
void CLinTabDlg::done(int result) {
    m_timer.stop();
    // The link goes back to the main polling at the next frame boundary.
    if (m_poller) m_poller->Release();
    QDialog::done(result);
}

// The row must lie between 0 and MAX_POINTS - 1: Field gives nullptr outside that range, and the
// result is used directly here and in the two methods below.
double CLinTabDlg::GetValue(int row, TableColumn column) { return Field(row, column)->GetValue(); }

void CLinTabDlg::SetValue(int row, TableColumn column, double value) { Field(row, column)->SetValue(value); }

void CLinTabDlg::ClearText(int row, TableColumn column) { Field(row, column)->ClearText(true); }

void CLinTabDlg::EnableRow(int row, bool enabled) {
    for (CNumEdit* edit : m_edits[row]) edit->setEnabled(enabled);
    m_capture[row]->setEnabled(enabled);
}

bool CLinTabDlg::AskYes(const char* question) {
    // Only Yes counts as consent; No and Cancel both come back as false, and No is the preset
    // answer.
    return m_prompter.Message(this, windowTitle(), QString::fromLatin1(question), PromptIcon::Error,
                              PromptButtons::YesNoCancel, PromptAnswer::No) == PromptAnswer::Yes;
}

void CLinTabDlg::ShowError(const char* message) {
    m_prompter.Message(this, windowTitle(), QString::fromLatin1(message), PromptIcon::Error, PromptButtons::Ok,
                       PromptAnswer::Ok);
}

bool RunLinTableWindow(QWidget* parent, CDevLink& link, CalParams& record, Prompter& prompter,
                       const std::function<int(QDialog&)>& runModal) {
    // The window is not opened while the link has something pending, and the caller sees the same
    // false as for a cancelled dialog.
    if (link.Pending() != 0) return false;
    CLinTabDlg dialog(&link, record, prompter, parent);
    // A caller can supply its own way to run the dialog; its result is treated just like that of
    // exec.
    const int result = runModal ? runModal(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    record = dialog.Params();
    return true;
}
