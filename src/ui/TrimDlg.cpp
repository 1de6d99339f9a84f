/*
 * Builds a dialog that shows a unit's debug log and changes its current loop trims, current
 * override and zero offset. Fields and buttons do not use the link themselves: they pass requests
 * and focus changes to m_sequencer, and each timer tick runs one Step() whose result tells which
 * parts of the display to refresh. Leaving a trim or override field counts as input, so m_bClosed
 * shuts those handlers off once the closing focus change has been delivered. Without a link there
 * is no sequencer, and the log shows only its header.
 */
#include "ui/TrimDlg.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cstdint>

#include "link/DevLink.h"
#include "ui/DialogUnits.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"
#include "ui/TextFit.h"
#include "model/TrimMath.h"
#include "ui/TextPatch.h"

namespace {

// The widest line the log holds while lines come less than 10 s apart: the
// header's column line, or the unit's values each at its widest.
QString WidestLogLine() {
    LiveData widest;
    widest.status = 0xFF;
    // Signed fields take the minimum because of its sign: -32768 has six characters in decimal,
    // 32767 only five.
    widest.pos_L = widest.pos_F = widest.val_s = widest.val_c = INT16_MIN;
    widest.val_n = widest.val_a = widest.val_A = widest.val_b = widest.val_B = 0xFFFF;
    widest.val_M = widest.out_C = widest.val_D = 0xFFFF;
    widest.val_g = 0xFF;
    const QString values = LongestLine(FormatLogLine(9999, widest));
    const QString header = LongestLine(LogHeader());
    // Comparing character counts is enough here because the log uses a fixed-pitch font.
    return values.size() > header.size() ? values : header;
}

}  // namespace

// The controls must exist before their bounds are set and before ShowLog() writes into the log.
// ShowLog() runs last and with or without a link, so the header is there before the first tick.
CTrimDlg::CTrimDlg(CDevLink* link, Prompter& prompter, QWidget* parent, Clock100ns clock)
    : QDialog(parent), m_pLink(link), m_prompter(prompter) {
    setWindowTitle(QString::fromLatin1(TRIM_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    CreateControls();

    // Initialisation: field bounds, empty trim values, header, time base, own
    // timer, link taken over for a debug cycle.
    for (CNumEdit* edit : m_editTrim) edit->Setup(0.0, 22.0, 4);
    m_editOverride->Setup(0.0, 22.0, 2);
    // With one decimal, 359.9 is the last step before a full turn; 360.0, the same angle as 0.0,
    // lies outside the bounds.
    m_editZero->Setup(0.0, 359.9, 1);

    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(TRIM_TIMER_MS);
    connect(&m_timer, &QTimer::timeout, this, &CTrimDlg::OnTimer);
    if (m_pLink != nullptr) {
        m_sequencer = std::make_unique<CDebugSequencer>(*m_pLink, std::move(clock));
        m_sequencer->Start();
        m_timer.start();
    }
    ShowLog();
}

// Following done() this only repeats the stop and the release; it counts for a dialog that is
// destroyed without being closed.
CTrimDlg::~CTrimDlg() {
    m_timer.stop();
    // Focus changes while the children go away must not reach the link any more.
    m_bClosed = true;
    if (m_sequencer) m_sequencer->Release();
}

// Makes a widget findable through Control(), and by its decimal id as object name. Ids must be
// unique, since a second widget under the same id would replace the first in the map.
void CTrimDlg::Register(QWidget* widget, int id) {
    widget->setObjectName(QString::number(id));
    m_controls[id] = widget;
}

void CTrimDlg::CreateControls() {
    const DialogUnits du(font());

    m_log = new QPlainTextEdit(this);
    Register(m_log, ID_TRIM_LOG);
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The font has to be set before the log's width is worked out below, because
    // PlainTextWidthFor() measures with the field's current font.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    m_log->setFont(fixed);
    du.Place(m_log, 7, 7, 420, 150);
    // A whole log line is in view, the CURRENT, DAC and GAIN columns included,
    // also with the vertical scroll bar showing.
    const int logWidth = qMax(m_log->width(), PlainTextWidthFor(*m_log, WidestLogLine()));
    // The layout width is the minimum; the log is only ever widened, and the dialog's width
    // follows it at the end of this method.
    m_log->resize(logWidth, m_log->height());

    auto* trimGroup = new QGroupBox(QStringLiteral("Current Loop Trim (dac override)"), this);
    du.Place(trimGroup, 7, 162, 200, 92);
    static const char* const trimLabels[TRIM_POINTS] = {"4.0mA ~", "8.0mA ~", "12.0mA ~", "16.0mA ~",
                                                        "20.0mA ~"};
    for (int i = 0; i < TRIM_POINTS; ++i) {
        // Rows are 15 dialog units apart: the first starts at 174, the fifth at 174 + 60 = 234 and
        // ends at 246, inside the group box that ends at 254.
        const int y = 174 + 15 * i;
        auto* label = new QLabel(QString::fromLatin1(trimLabels[i]), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        du.Place(label, 12, y, 34, 12);
        m_editTrim[i] = new CNumEdit(this);
        Register(m_editTrim[i], ID_TRIM_FIELD_FIRST + i);
        du.Place(m_editTrim[i], 48, y, 40, 12);
        auto* mA = new QLabel(QStringLiteral("mA"), this);
        du.Place(mA, 91, y + 2, 12, 8);
        m_trimText[i] = new QLineEdit(this);
        Register(m_trimText[i], ID_TRIM_VALUE_FIRST + i);
        m_trimText[i]->setReadOnly(true);
        // A click on this read-only value must not pull the focus out of a trim field, since
        // losing the focus is reported to the sequencer.
        m_trimText[i]->setFocusPolicy(Qt::NoFocus);
        du.Place(m_trimText[i], 106, y, 34, 12);
        // The index is captured by value, so each handler keeps its own point after the loop
        // variable is gone.
        connect(m_editTrim[i], &CNumEdit::focusGained, this, [this, i] { OnTrimFocusIn(i); });
        connect(m_editTrim[i], &CNumEdit::focusLost, this, [this, i] { OnTrimFocusOut(i); });
    }
    auto* readTrim = new QPushButton(QStringLiteral("Read"), this);
    Register(readTrim, ID_TRIM_READ);
    du.Place(readTrim, 150, 174, 50, 14);
    auto* writeTrim = new QPushButton(QStringLiteral("Write"), this);
    Register(writeTrim, ID_TRIM_WRITE);
    du.Place(writeTrim, 150, 192, 50, 14);

    auto* overrideGroup = new QGroupBox(QStringLiteral("Current loop check (current override)"), this);
    du.Place(overrideGroup, 213, 162, 214, 44);
    auto* desired = new QLabel(QStringLiteral("Desired current"), this);
    du.Place(desired, 219, 176, 56, 8);
    m_editOverride = new CNumEdit(this);
    Register(m_editOverride, ID_TRIM_OVERRIDE);
    du.Place(m_editOverride, 277, 174, 36, 12);
    auto* overrideMa = new QLabel(QStringLiteral("mA"), this);
    du.Place(overrideMa, 316, 176, 12, 8);
    auto* hint = new QLabel(QStringLiteral("(Kill focus to write the value)"), this);
    du.Place(hint, 219, 190, 150, 8);
    connect(m_editOverride, &CNumEdit::focusLost, this, &CTrimDlg::OnOverrideFocusOut);

    auto* zeroGroup = new QGroupBox(QStringLiteral("Zero offset"), this);
    du.Place(zeroGroup, 213, 210, 214, 30);
    m_editZero = new CNumEdit(this);
    Register(m_editZero, ID_TRIM_ZERO);
    du.Place(m_editZero, 219, 222, 36, 12);
    auto* deg = new QLabel(QStringLiteral("deg"), this);
    du.Place(deg, 258, 224, 14, 8);
    auto* readZero = new QPushButton(QStringLiteral("Read"), this);
    Register(readZero, ID_ZERO_READ);
    du.Place(readZero, 290, 221, 50, 14);
    auto* writeZero = new QPushButton(QStringLiteral("Write"), this);
    Register(writeZero, ID_ZERO_WRITE);
    du.Place(writeZero, 345, 221, 50, 14);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    Register(ok, ID_TRIM_OK);
    ok->setDefault(true);
    du.Place(ok, 377, 246, 50, 14);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. The dialog is 434
    // units wide unless a widened log plus a 7-unit margin needs more.
    setFixedSize(qMax(du.X(434), m_log->geometry().right() + 1 + du.X(7)), du.Y(266));

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(readTrim, &QPushButton::clicked, this, [this] {
        // Tested at the click and not at connection time, because the sequencer is created after
        // the controls, and only if there is a link.
        if (m_sequencer) m_sequencer->RequestReadTrim();
    });
    connect(writeTrim, &QPushButton::clicked, this, [this] {
        if (m_sequencer) m_sequencer->RequestWriteTrim();
    });
    connect(readZero, &QPushButton::clicked, this, [this] {
        if (m_sequencer) m_sequencer->RequestReadZero();
    });
    connect(writeZero, &QPushButton::clicked, this, &CTrimDlg::OnWriteZero);
}

QWidget* CTrimDlg::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Gives null both for an unknown id and for a control that is not a CNumEdit.
CNumEdit* CTrimDlg::NumEdit(int id) const { return qobject_cast<CNumEdit*>(Control(id)); }

const std::string& CTrimDlg::LogText() const {
    // The function returns a reference, so the header used without a sequencer has to be static to
    // outlive the call.
    static const std::string header = LogHeader();
    return m_sequencer ? m_sequencer->LogText() : header;
}

void CTrimDlg::ShowLog() {
    QString text = QString::fromLatin1(LogText().c_str());
    // A line break takes one position in a QTextDocument. With CR LF left in, the offsets that
    // ReplaceChangedText() derives from m_shownLog would drift by one for each line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only what changed is replaced, so the reader's scroll position stays and a
    // selection in text that did not change stays selected; a reader at the top
    // sees the newest line, which is inserted there.
    QScrollBar* vertical = m_log->verticalScrollBar();
    QScrollBar* horizontal = m_log->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    ReplaceChangedText(*m_log->document(), m_shownLog, text);
    // m_shownLog must mirror the document exactly, as the next replacement is computed from it;
    // the log is read-only, so the reader cannot type into it and break the match.
    m_shownLog = text;
    vertical->setValue(top);
    horizontal->setValue(left);
}

void CTrimDlg::OnTimer() {
    if (!m_sequencer) return;
    const DebugStepResult result = m_sequencer->Step();
    if (result.logChanged) ShowLog();
    if (result.zeroOffsetRead) m_editZero->SetValue(m_sequencer->ZeroOffsetDegrees());
    // Freshly read trims go to the read-only texts, and the entry fields beside them are emptied,
    // so no earlier entry stands next to a new value.
    if (result.trimsRead) {
        for (int i = 0; i < TRIM_POINTS; ++i) {
            m_trimText[i]->setText(QString::fromStdString(m_sequencer->TrimText(i)));
            m_editTrim[i]->ClearText(true);
        }
    }
    if (result.portError != nullptr) m_prompter.Error(this, windowTitle(), QString::fromLatin1(result.portError));
}

void CTrimDlg::OnTrimFocusIn(int point) {
    if (m_bClosed || !m_sequencer) return;
    m_sequencer->OnTrimFocusIn(point);
}

void CTrimDlg::OnTrimFocusOut(int point) {
    if (m_bClosed || !m_sequencer) return;
    const double value = m_editTrim[point]->GetValue();
    // Emptiness is passed separately because the number alone cannot say that nothing was entered.
    // If no text comes back, the value shown for this point stays.
    const std::optional<std::string> text = m_sequencer->OnTrimFocusOut(point, m_editTrim[point]->IsEmpty(), value);
    if (text) m_trimText[point]->setText(QString::fromStdString(*text));
}

void CTrimDlg::OnOverrideFocusOut() {
    if (m_bClosed || !m_sequencer) return;
    const double value = m_editOverride->GetValue();
    m_sequencer->OnOverrideFocusOut(m_editOverride->IsEmpty(), value);
}

void CTrimDlg::OnWriteZero() {
    if (!m_sequencer) return;
    m_sequencer->RequestWriteZero(m_editZero->GetValue());
}

// The order matters: the focus is cleared while m_bClosed is still false, so the last focus loss
// reaches the sequencer before Release(). With the flag set first, the handlers would ignore it.
void CTrimDlg::done(int result) {
    m_timer.stop();
    // The field with the focus loses it as the window closes, as it would when
    // the window is destroyed: a trim field thereby ends its DAC override.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    m_bClosed = true;
    // The link goes back to the main polling at the next frame boundary.
    if (m_sequencer) m_sequencer->Release();
    QDialog::done(result);
}

// Blocks until the dialog closes, and does not open it while the link has a request pending. The
// dialog's result is ignored, since its requests go to the sequencer while it is open and nothing
// is left to hand back.
void RunDebugWindow(QWidget* parent, CDevLink& link, Prompter& prompter,
                    const std::function<int(QDialog&)>& runModal) {
    if (link.m_nPending != 0) return;
    CTrimDlg dialog(&link, prompter, parent);
    if (runModal)
        runModal(dialog);
    else
        dialog.exec();
}
