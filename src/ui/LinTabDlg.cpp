#include "ui/LinTabDlg.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "link/DevLink.h"
#include "ui/DialogUnits.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"

namespace {

// Layout in dialog units.
constexpr int ROW_TOP = 30;
constexpr int ROW_STEP = 13;
constexpr int ROW_HEIGHT = 12;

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
    CreateControls();

    // Initialisation: fields set up, table shown, units labels, own timer, fresh poll.
    for (int row = 0; row < MAX_POINTS; ++row)
        for (int c = 0; c < TABLE_COLUMNS; ++c) {
            const FieldLimits limits = TableFieldLimits(static_cast<TableColumn>(c));
            m_edits[row][c]->Setup(limits.minimum, limits.maximum, limits.decimals);
        }
    m_editPoints->setText(QString::fromStdString(m_editor.Load(params)));
    const std::string units = TextOf(params.units);
    const QString unitsText = units.empty() ? QStringLiteral("units") : QString::fromLatin1(units.c_str());
    for (QLabel* label : m_units) label->setText(unitsText);

    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(LINTAB_TIMER_MS);
    connect(&m_timer, &QTimer::timeout, this, &CLinTabDlg::OnTimer);
    if (m_pLink != nullptr) {
        m_poller = std::make_unique<CTablePoller>(*m_pLink);
        m_poller->Start();
        m_timer.start();
    }
}

CLinTabDlg::~CLinTabDlg() {
    m_timer.stop();
    if (m_poller) m_poller->Release();
}

void CLinTabDlg::Register(QWidget* widget, int id) {
    widget->setObjectName(QString::number(id));
    m_controls[id] = widget;
}

void CLinTabDlg::CreateControls() {
    const DialogUnits du(font());

    auto* input = new QGroupBox(QStringLiteral("Input"), this);
    du.Place(input, 7, 7, 166, ROW_TOP - 7 + MAX_POINTS * ROW_STEP + 4);
    auto* output = new QGroupBox(QStringLiteral("Output"), this);
    du.Place(output, 178, 7, 56, ROW_TOP - 7 + MAX_POINTS * ROW_STEP + 4);
    auto* posHead = new QLabel(QStringLiteral("Pos."), this);
    du.Place(posHead, 34, 18, 34, 8);
    auto* gaugeHead = new QLabel(QStringLiteral("Gauge"), this);
    du.Place(gaugeHead, 100, 18, 34, 8);

    for (int row = 0; row < MAX_POINTS; ++row) {
        const int y = ROW_TOP + row * ROW_STEP;
        auto* button = new QPushButton(QString::number(row + 1), this);
        Register(button, ID_LINTAB_CAPTURE_FIRST + row);
        button->setAutoDefault(false);
        du.Place(button, 12, y, 18, ROW_HEIGHT);
        connect(button, &QPushButton::clicked, this, [this, row] { OnCapture(row); });
        m_capture[row] = button;

        const int xs[TABLE_COLUMNS] = {34, 100, 184};
        for (int c = 0; c < TABLE_COLUMNS; ++c) {
            auto* edit = new CNumEdit(this);
            Register(edit, FieldId(row, static_cast<TableColumn>(c)));
            du.Place(edit, xs[c], y, 34, ROW_HEIGHT);
            m_edits[row][c] = edit;
        }
        auto* deg = new QLabel(QStringLiteral("deg"), this);
        du.Place(deg, 70, y + 2, 14, 8);
        m_units[row] = new QLabel(QStringLiteral("units"), this);
        Register(m_units[row], ID_LINTAB_UNITS_FIRST + row);
        du.Place(m_units[row], 136, y + 2, 34, 8);
        auto* mA = new QLabel(QStringLiteral("mA"), this);
        du.Place(mA, 220, y + 2, 12, 8);
    }

    auto* pointsGroup = new QGroupBox(QStringLiteral("No of points"), this);
    du.Place(pointsGroup, 240, 7, 60, 28);
    m_editPoints = new QLineEdit(this);
    Register(m_editPoints, ID_LINTAB_POINTS);
    m_editPoints->setMaxLength(2);
    m_editPoints->setAlignment(Qt::AlignCenter);
    m_editPoints->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_editPoints));
    du.Place(m_editPoints, 258, 18, 24, 12);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    Register(ok, ID_LINTAB_OK);
    ok->setDefault(true);
    du.Place(ok, 245, 44, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Register(cancel, ID_LINTAB_CANCEL);
    cancel->setAutoDefault(false);
    du.Place(cancel, 245, 62, 50, 14);
    auto* recalc = new QPushButton(QStringLiteral("Recalculate\nOutput"), this);
    Register(recalc, ID_LINTAB_RECALCULATE);
    recalc->setAutoDefault(false);
    du.Place(recalc, 245, 84, 50, 22);

    auto* actual = new QGroupBox(QStringLiteral("Actual data"), this);
    du.Place(actual, 240, 116, 60, 66);
    auto* statusLabel = new QLabel(QStringLiteral("Status"), this);
    du.Place(statusLabel, 246, 128, 48, 8);
    m_editStatus = new QLineEdit(this);
    Register(m_editStatus, ID_LINTAB_STATUS);
    m_editStatus->setReadOnly(true);
    du.Place(m_editStatus, 246, 137, 48, 12);
    auto* posLabel = new QLabel(QStringLiteral("Pointer pos"), this);
    du.Place(posLabel, 246, 153, 48, 8);
    m_editPointerPos = new QLineEdit(this);
    Register(m_editPointerPos, ID_LINTAB_POINTER_POS);
    m_editPointerPos->setReadOnly(true);
    du.Place(m_editPointerPos, 246, 162, 48, 12);

    setFixedSize(du.X(307), du.Y(ROW_TOP + MAX_POINTS * ROW_STEP + 10));

    connect(ok, &QPushButton::clicked, this, &CLinTabDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(recalc, &QPushButton::clicked, this, &CLinTabDlg::OnRecalculate);

    // Enter and Escape are dropped before any control sees them, and the points
    // field's focus loss is watched here.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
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
    m_editPoints->setText(QString::fromStdString(m_editor.OnPointsFocusLost(m_editPoints->text().toStdString())));
    m_bInPointsHandler = false;
}

void CLinTabDlg::OnTimer() {
    if (!m_poller) return;
    const TablePollResult result = m_poller->Step();
    if (result.textsChanged) {
        m_editStatus->setText(QString::fromStdString(m_poller->Status()));
        m_editPointerPos->setText(QString::fromStdString(m_poller->PointerPos()));
    }
    if (result.portError != nullptr) ShowError(result.portError);
}

void CLinTabDlg::OnOk() {
    if (m_editor.OnOk()) accept();
}

void CLinTabDlg::OnRecalculate() { m_editor.OnRecalculate(); }

void CLinTabDlg::OnCapture(int row) {
    if (m_pLink == nullptr) return;
    m_editor.OnCapture(row, m_pLink->m_bOpen != 0, m_pLink->m_live.pos_L, m_pLink->m_live.status);
}

void CLinTabDlg::done(int result) {
    m_timer.stop();
    // The link goes back to the main polling at the next frame boundary.
    if (m_poller) m_poller->Release();
    QDialog::done(result);
}

double CLinTabDlg::GetValue(int row, TableColumn column) { return Field(row, column)->GetValue(); }

void CLinTabDlg::SetValue(int row, TableColumn column, double value) { Field(row, column)->SetValue(value); }

void CLinTabDlg::ClearText(int row, TableColumn column) { Field(row, column)->ClearText(true); }

void CLinTabDlg::EnableRow(int row, bool enabled) {
    for (CNumEdit* edit : m_edits[row]) edit->setEnabled(enabled);
    m_capture[row]->setEnabled(enabled);
}

bool CLinTabDlg::AskYes(const char* question) {
    return m_prompter.Message(this, windowTitle(), QString::fromLatin1(question), PromptIcon::Error,
                              PromptButtons::YesNoCancel, PromptAnswer::No) == PromptAnswer::Yes;
}

void CLinTabDlg::ShowError(const char* message) {
    m_prompter.Message(this, windowTitle(), QString::fromLatin1(message), PromptIcon::Error, PromptButtons::Ok,
                       PromptAnswer::Ok);
}

bool RunLinTableWindow(QWidget* parent, CDevLink& link, CalParams& record, Prompter& prompter,
                       const std::function<int(QDialog&)>& runModal) {
    if (link.m_nPending != 0) return false;
    CLinTabDlg dialog(&link, record, prompter, parent);
    const int result = runModal ? runModal(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    record = dialog.Params();
    return true;
}
