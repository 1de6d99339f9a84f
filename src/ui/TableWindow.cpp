/*
 * Puts the table editor's logic on screen: the window implements the field and dialog interfaces
 * that m_editor calls back into, so values pass between the edits and the editor through its
 * private overrides. The button slots hand their work to the editor, and OK closes the window only
 * after the editor's checks and the set point question. The poller belongs to the session and is
 * held from construction until done() or the destructor; once it is given back, ShowStep leaves
 * the fields alone. RunLinTableWindow wraps all this in one modal run and changes the caller's
 * record on acceptance alone.
 */
#include "ui/TableWindow.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "session/UnitSession.h"
#include "model/unit/SetPointShift.h"
#include "session/LinkRequests.h"
#include "session/LiveMarker.h"
#include "ui/DialogLayouts.h"
#include "ui/DialogUnits.h"
#include "ui/FormBuilder.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"
#include "ui/WindowPlacement.h"

namespace {

// Each column has consecutive IDs, one per row: row 3 of Reading is ID_LINTAB_READING_FIRST + 3.
// Current breaks out to the last return, which also gives every path a value.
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

// m_editor is bound to this window before the edits exist, so it must not touch a field until
// CreateControls has run; Load therefore comes after it.
TableWindow::TableWindow(UnitSession* session, const CalParams& params, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_session(session), m_prompter(prompter), m_handedIn(params), m_editor(*this, *this) {
    setWindowTitle(QString::fromLatin1(LINTAB_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    CreateControls();

    // Initialisation: fields set up, table shown, units labels, fresh poll.
    for (int row = 0; row < MAX_POINTS; ++row)
        for (int c = 0; c < TABLE_COLUMNS; ++c) {
            const FieldLimits limits = TableFieldLimits(static_cast<TableColumn>(c));
            m_edits[row][c]->Setup(limits.minimum, limits.maximum, limits.decimals);
        }
    // The point count is no part of TableFields: the editor takes it and gives it back as text,
    // here and on focus loss.
    m_editPoints->setText(QString::fromStdString(m_editor.Load(params)));
    const std::string units = TextOf(params.units);
    const QString unitsText = units.empty() ? QStringLiteral("units") : QString::fromLatin1(units.c_str());
    for (QLabel* label : m_units) label->setText(unitsText);

    // Without a session m_poller stays null: the table can still be edited, but nothing live is
    // shown.
    if (m_session != nullptr) m_poller = m_session->OpenTable();
}

TableWindow::~TableWindow() {
    // The curve reads this window's fields: it goes first.
    delete m_curveWnd;
    // Does nothing after done(); it is there for a window destroyed without having been closed.
    ReleaseLink();
}

// m_poller doubles as the flag that the link is held. It is cleared before the release, so done()
// and the later destructor give the link back once. A poller that is not null implies a session,
// so m_session needs no check.
void TableWindow::ReleaseLink() {
    if (m_poller == nullptr) return;
    m_poller = nullptr;
    m_session->Release();
}

void TableWindow::CreateControls() {
    const DialogUnits du(font());
    const BuiltForm form = BuildForm(TableWindowLayout(), this, du);
    m_controls = form.controls;
    for (int row = 0; row < MAX_POINTS; ++row) {
        m_capture[row] = form.As<QPushButton>(ID_LINTAB_CAPTURE_FIRST + row);
        // The row is captured by value, so each button keeps its own after the loop has moved on.
        connect(m_capture[row], &QPushButton::clicked, this, [this, row] { OnCapture(row); });
        for (int c = 0; c < TABLE_COLUMNS; ++c)
            m_edits[row][c] = form.As<NumEdit>(FieldId(row, static_cast<TableColumn>(c)));
        m_units[row] = form.As<QLabel>(ID_LINTAB_UNITS_FIRST + row);
    }
    m_editPoints = form.As<QLineEdit>(ID_LINTAB_POINTS);
    m_editPoints->setMaxLength(2);
    m_editPoints->setAlignment(Qt::AlignCenter);
    // Empty text matches too, so the field can be cleared while typing. The range is not checked
    // here: "99" can be typed and goes to the editor when the focus leaves.
    m_editPoints->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_editPoints));
    m_editStatus = form.As<QLineEdit>(ID_LINTAB_STATUS);
    m_editPointerPos = form.As<QLineEdit>(ID_LINTAB_POINTER_POS);
    auto* ok = form.As<QPushButton>(ID_LINTAB_OK);
    auto* cancel = form.As<QPushButton>(ID_LINTAB_CANCEL);
    auto* recalc = form.As<QPushButton>(ID_LINTAB_RECALCULATE);

    auto* curve = form.As<QPushButton>(ID_LINTAB_CURVE);

    setFixedSize(du.X(TableWindowSize().width), du.Y(TableWindowSize().height));

    connect(ok, &QPushButton::clicked, this, &TableWindow::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(recalc, &QPushButton::clicked, this, &TableWindow::OnRecalculate);
    connect(curve, &QPushButton::clicked, this, &TableWindow::OnCurve);

    // Enter and Escape are dropped before any control sees them, and the points
    // field's focus loss is watched here.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // The window is filtered as well, because QDialog itself acts on Enter and Escape. The curve
    // window is created later and so keeps its own keys.
    installEventFilter(this);
}

QWidget* TableWindow::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Null for a row outside 0..MAX_POINTS - 1. The editor's calls below use the result directly and
// so rely on rows within that range.
NumEdit* TableWindow::Field(int row, TableColumn column) const {
    if (row < 0 || row >= MAX_POINTS) return nullptr;
    return m_edits[row][static_cast<int>(column)];
}

bool TableWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    // Focus loss is only observed: the event still goes on to the line edit, which needs it too.
    if (watched == m_editPoints && event->type() == QEvent::FocusOut) OnPointsFocusLost();
    return QDialog::eventFilter(watched, event);
}

void TableWindow::OnPointsFocusLost() {
    // The question box takes the focus itself; that must not ask again.
    if (m_inPointsHandler) return;
    // Set for the whole call, since the nested focus loss arrives while the editor's question is
    // still open.
    m_inPointsHandler = true;
    m_editPoints->setText(QString::fromStdString(m_editor.OnPointsFocusLost(m_editPoints->text().toStdString())));
    m_inPointsHandler = false;
}

void TableWindow::ShowStep(const UnitStep& step) {
    if (!m_poller) return;
    const TablePollResult& result = step.table;
    if (result.textsChanged) {
        m_editStatus->setText(QString::fromStdString(m_poller->Status()));
        m_editPointerPos->setText(QString::fromStdString(m_poller->PointerPos()));
    }
    // Shown last, since the box holds this call until it is answered; the texts behind it are
    // current by then.
    if (result.portError != nullptr) ShowError(result.portError);
}

// The order counts: the shifts are worked out from the editor's record, which holds the checked
// table only once its own OnOk has succeeded. A refusal by either keeps the window open.
void TableWindow::OnOk() {
    if (m_editor.OnOk() && SetPointShiftsAccepted()) accept();
}

// Compares with the record as handed in, not with an earlier try at OK, so a repeated OK asks
// about the whole difference again. Any answer but Yes refuses.
bool TableWindow::SetPointShiftsAccepted() {
    const std::vector<SetPointShift> shifts = SetPointShifts(m_handedIn, m_editor.Params());
    if (shifts.empty()) return true;
    return m_prompter.Message(this, windowTitle(), QString::fromStdString(SetPointShiftQuestion(shifts)),
                              PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::No) == PromptAnswer::Yes;
}

void TableWindow::OnRecalculate() { m_editor.OnRecalculate(); }

// The fields are laid over a copy of the editor's record, so edits not yet confirmed show in the
// curve without changing that record.
CurveInput TableWindow::CurveNow() {
    CurveInput input;
    input.params = m_editor.Params();
    FieldsToTable(*this, input.params);
    if (m_poller) input.live = TableLivePosition(m_session->Unit(), *m_poller);
    return input;
}

void TableWindow::OnCurve() {
    // One curve window is kept and reused; the QPointer turns null if it is deleted elsewhere, and
    // the next click makes another.
    if (m_curveWnd.isNull()) m_curveWnd = new CurveWindow([this] { return CurveNow(); }, this);
    ShowBeside(*m_curveWnd, *this);
}

void TableWindow::OnCapture(int row) {
    if (m_session == nullptr) return;
    const UnitCopy& unit = m_session->Unit();
    m_editor.OnCapture(row, m_session->PortOpen(), CommandPosition(unit), CommandStatus(unit));
}

// Accept, reject and the close box all come through here, so one override covers them.
void TableWindow::done(int result) {
    // The link goes back to the main polling at the next frame boundary.
    ReleaseLink();
    QDialog::done(result);
}

double TableWindow::GetValue(int row, TableColumn column) { return Field(row, column)->GetValue(); }

void TableWindow::SetValue(int row, TableColumn column, double value) { Field(row, column)->SetValue(value); }

void TableWindow::ClearText(int row, TableColumn column) { Field(row, column)->ClearText(true); }

// The capture button goes with its fields, so a click cannot fill a disabled row.
void TableWindow::EnableRow(int row, bool enabled) {
    for (NumEdit* edit : m_edits[row]) edit->setEnabled(enabled);
    m_capture[row]->setEnabled(enabled);
}

// No and Cancel are alike to the editor: only Yes gives true.
bool TableWindow::AskYes(const char* question) {
    return m_prompter.Message(this, windowTitle(), QString::fromLatin1(question), PromptIcon::Question,
                              PromptButtons::YesNoCancel, PromptAnswer::No) == PromptAnswer::Yes;
}

void TableWindow::ShowError(const char* message) {
    m_prompter.Message(this, windowTitle(), QString::fromLatin1(message), PromptIcon::Error, PromptButtons::Ok,
                       PromptAnswer::Ok);
}

bool RunLinTableWindow(QWidget* parent, UnitSession& session, CalParams& record, Prompter& prompter,
                       const std::function<int(QDialog&)>& runModal, StepView** shownIn) {
    if (!session.IsFree()) return false;
    TableWindow dialog(&session, record, prompter, parent);
    // The pointer names a local object: it is set before the modal loop, in which the caller's
    // timer needs it, and cleared before the dialog is destroyed.
    if (shownIn != nullptr) *shownIn = &dialog;
    const int result = runModal ? runModal(dialog) : dialog.exec();
    if (shownIn != nullptr) *shownIn = nullptr;
    if (result != QDialog::Accepted) return false;
    record = dialog.Params();
    return true;
}
