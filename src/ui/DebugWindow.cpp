#include "ui/DebugWindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cstdint>

#include "session/UnitSession.h"
#include "ui/DialogLayouts.h"
#include "ui/DialogUnits.h"
#include "ui/ColumnFont.h"
#include "ui/FormBuilder.h"
#include "ui/LineMonitorWindow.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"
#include "ui/TextFit.h"
#include "model/unit/TrimMath.h"
#include "model/unit/UnitMessages.h"
#include "ui/TextPatch.h"

namespace {

// The widest line the log holds while lines come less than 10 s apart: the
// header's column line, or the unit's values each at its widest.
QString WidestLogLine() {
    LiveData widest;
    widest.status = 0xFF;
    widest.pos_L = widest.pos_F = widest.val_s = widest.val_c = INT16_MIN;
    widest.val_n = widest.val_a = widest.val_A = widest.val_b = widest.val_B = 0xFFFF;
    widest.val_M = widest.out_C = widest.val_D = 0xFFFF;
    widest.val_g = 0xFF;
    const QString values = LongestLine(FormatLogLine(9999, widest));
    const QString header = LongestLine(LogHeader());
    return values.size() > header.size() ? values : header;
}

}  // namespace

DebugWindow::DebugWindow(UnitSession* session, Prompter& prompter, QWidget* parent, Clock100ns clock)
    : QDialog(parent), m_session(session), m_prompter(prompter) {
    setWindowTitle(QString::fromLatin1(TRIM_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    CreateControls();

    // Initialisation: field bounds, empty trim values, header, time base, link
    // taken over for a debug cycle.
    for (NumEdit* edit : m_editTrim) edit->Setup(0.0, 22.0, 4);
    m_editOverride->Setup(0.0, 22.0, 2);
    m_editZero->Setup(0.0, 359.9, 1);

    if (m_session != nullptr) m_sequencer = m_session->OpenDebug(std::move(clock));
    ShowLog();
}

DebugWindow::~DebugWindow() {
    // Focus changes while the children go away must not reach the link any more.
    m_closed = true;
    ReleaseLink();
}

void DebugWindow::ReleaseLink() {
    if (m_sequencer == nullptr) return;
    // The log stays readable once the session's sequence is gone.
    m_keptLog = m_sequencer->LogText();
    m_sequencer = nullptr;
    m_session->Release();
}

void DebugWindow::CreateControls() {
    const DialogUnits du(font());
    const BuiltForm form = BuildForm(DebugWindowLayout(), this, du);
    m_controls = form.controls;

    m_log = form.As<QPlainTextEdit>(ID_TRIM_LOG);
    m_log->setFont(ColumnFont(10));
    // A whole log line is in view, the CURRENT, DAC and GAIN columns included,
    // also with the vertical scroll bar showing.
    const int logWidth = qMax(m_log->width(), PlainTextWidthFor(*m_log, WidestLogLine()));
    m_log->resize(logWidth, m_log->height());

    for (int i = 0; i < TRIM_POINTS; ++i) {
        m_editTrim[i] = form.As<NumEdit>(ID_TRIM_FIELD_FIRST + i);
        m_trimText[i] = form.As<QLineEdit>(ID_TRIM_VALUE_FIRST + i);
        connect(m_editTrim[i], &NumEdit::FocusGained, this, [this, i] { OnTrimFocusIn(i); });
        connect(m_editTrim[i], &NumEdit::FocusLost, this, [this, i] { OnTrimFocusOut(i); });
    }
    m_editOverride = form.As<NumEdit>(ID_TRIM_OVERRIDE);
    connect(m_editOverride, &NumEdit::FocusLost, this, &DebugWindow::OnOverrideFocusOut);
    m_editZero = form.As<NumEdit>(ID_TRIM_ZERO);
    auto* readTrim = form.As<QPushButton>(ID_TRIM_READ);
    auto* writeTrim = form.As<QPushButton>(ID_TRIM_WRITE);
    auto* readZero = form.As<QPushButton>(ID_ZERO_READ);
    auto* writeZero = form.As<QPushButton>(ID_ZERO_WRITE);
    auto* ok = form.As<QPushButton>(ID_TRIM_OK);
    auto* monitor = form.As<QPushButton>(ID_TRIM_MONITOR);
    connect(monitor, &QPushButton::clicked, this, &DebugWindow::OnLineMonitor);
    setFixedSize(qMax(du.X(TRIM_DLG_SIZE.width), m_log->geometry().right() + 1 + du.X(7)), du.Y(TRIM_DLG_SIZE.height));

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(readTrim, &QPushButton::clicked, this, [this] {
        if (m_sequencer) ShowRequest(m_sequencer->RequestReadTrim());
    });
    connect(writeTrim, &QPushButton::clicked, this, [this] {
        if (m_sequencer) ShowRequest(m_sequencer->RequestWriteTrim());
    });
    connect(readZero, &QPushButton::clicked, this, [this] {
        if (m_sequencer) ShowRequest(m_sequencer->RequestReadZero());
    });
    connect(writeZero, &QPushButton::clicked, this, &DebugWindow::OnWriteZero);
}

QWidget* DebugWindow::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

NumEdit* DebugWindow::NumEditFor(int id) const { return qobject_cast<NumEdit*>(Control(id)); }

const std::string& DebugWindow::LogText() const { return m_sequencer ? m_sequencer->LogText() : m_keptLog; }

void DebugWindow::ShowLog() {
    QString text = QString::fromLatin1(LogText().c_str());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only what changed is replaced, so the reader's scroll position stays and a
    // selection in text that did not change stays selected; a reader at the top
    // sees the newest line, which is inserted there.
    QScrollBar* vertical = m_log->verticalScrollBar();
    QScrollBar* horizontal = m_log->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    ReplaceChangedText(*m_log->document(), m_shownLog, text);
    m_shownLog = text;
    vertical->setValue(top);
    horizontal->setValue(left);
}

void DebugWindow::ShowStep(const UnitStep& step) {
    if (!m_sequencer) return;
    const DebugStepResult& result = step.debug;
    if (result.logChanged) ShowLog();
    if (result.zeroOffsetRead) m_editZero->SetValue(m_sequencer->ZeroOffsetDegrees());
    if (result.trimsRead) {
        for (int i = 0; i < TRIM_POINTS; ++i) {
            m_trimText[i]->setText(QString::fromStdString(m_sequencer->TrimText(i)));
            m_editTrim[i]->ClearText(true);
        }
    }
    // What the session log kept: writes the unit acknowledged, and a lost port.
    const bool told = result.trimWritten || result.zeroOffsetWritten || result.portError != nullptr;
    if (m_observer && told) m_observer(result);
    if (result.portError != nullptr) m_prompter.Error(this, windowTitle(), QString::fromLatin1(result.portError));
}

void DebugWindow::OnTrimFocusIn(int point) {
    if (m_closed || !m_sequencer) return;
    m_sequencer->OnTrimFocusIn(point);
}

void DebugWindow::OnTrimFocusOut(int point) {
    if (m_closed || !m_sequencer) return;
    const double value = m_editTrim[point]->GetValue();
    const std::optional<std::string> text = m_sequencer->OnTrimFocusOut(point, m_editTrim[point]->IsEmpty(), value);
    if (text) m_trimText[point]->setText(QString::fromStdString(*text));
}

void DebugWindow::OnOverrideFocusOut() {
    if (m_closed || !m_sequencer) return;
    const double value = m_editOverride->GetValue();
    m_sequencer->OnOverrideFocusOut(m_editOverride->IsEmpty(), value);
}

void DebugWindow::OnWriteZero() {
    if (!m_sequencer) return;
    ShowRequest(m_sequencer->RequestWriteZero(m_editZero->GetValue()));
}

void DebugWindow::ShowRequest(bool requested) {
    if (!requested) m_prompter.Error(this, windowTitle(), QString::fromLatin1(MSG_NOT_READY));
}

void DebugWindow::SetLineTrace(LineTrace* trace) {
    m_trace = trace;
    Control(ID_TRIM_MONITOR)->setEnabled(trace != nullptr);
}

void DebugWindow::OnLineMonitor() {
    if (m_trace == nullptr) return;
    // One beside this window, closed with it.
    auto* window = findChild<LineMonitorWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr) window = new LineMonitorWindow(*m_trace, m_prompter, this);
    window->show();
    window->raise();
    window->activateWindow();
}

void DebugWindow::done(int result) {
    // The field with the focus loses it as the window closes, as it would when
    // the window is destroyed: a trim field thereby ends its DAC override.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    m_closed = true;
    // The link goes back to the main polling at the next frame boundary.
    ReleaseLink();
    QDialog::done(result);
}

void RunDebugWindow(QWidget* parent, UnitSession& session, Prompter& prompter,
                    const std::function<int(QDialog&)>& runModal, LineTrace* trace,
                    std::function<void(const DebugStepResult&)> observer, StepView** shownIn) {
    if (!session.IsFree()) return;
    DebugWindow dialog(&session, prompter, parent);
    dialog.SetLineTrace(trace);
    dialog.SetStepObserver(std::move(observer));
    if (shownIn != nullptr) *shownIn = &dialog;
    if (runModal)
        runModal(dialog);
    else
        dialog.exec();
    if (shownIn != nullptr) *shownIn = nullptr;
}
