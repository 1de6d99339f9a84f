/*
 * Shows the recorded line traffic as plain text in a modeless window. A timer calls Refresh, which
 * lets the view take what is new from the trace and appends those lines to the text field. Copy
 * and Save work from the view's text rather than the widget's, except that Copy prefers a
 * selection. The view and the widget hold the same lines in two places, so whatever empties one
 * must empty the other.
 */
#include "ui/LineMonitorWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "files/CalFile.h"
#include "files/FileAccess.h"
#include "ui/ColumnFont.h"
#include "ui/Prompter.h"

LineMonitorWindow::LineMonitorWindow(LineTrace& trace, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_trace(trace), m_prompter(prompter), m_view(trace.Capacity()) {
    setWindowTitle(QString::fromLatin1(LINE_MONITOR_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    // Closing destroys the window, so whoever keeps a pointer to it must be able to notice that it
    // is gone.
    setAttribute(Qt::WA_DeleteOnClose);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QString::number(ID_MONITOR_TEXT));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view holds no more lines than the trace keeps.
    m_text->setMaximumBlockCount(static_cast<int>(trace.Capacity()));
    m_text->setFont(ColumnFont(9));

    auto button = [this](const char* caption, int id) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::number(id));
        // Push buttons in a dialog are auto-default otherwise, and Enter would press one.
        b->setAutoDefault(false);
        return b;
    };
    m_pause = button("Pause", ID_MONITOR_PAUSE);
    m_pause->setCheckable(true);
    QPushButton* clear = button("Clear", ID_MONITOR_CLEAR);
    QPushButton* copy = button("Copy", ID_MONITOR_COPY);
    QPushButton* save = button("Save...", ID_MONITOR_SAVE);
    QPushButton* close = button("Close", ID_MONITOR_CLOSE);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pause);
    buttons->addWidget(clear);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(m_pause, &QPushButton::toggled, this, &LineMonitorWindow::OnPause);
    connect(clear, &QPushButton::clicked, this, &LineMonitorWindow::OnClear);
    connect(copy, &QPushButton::clicked, this, &LineMonitorWindow::OnCopy);
    connect(save, &QPushButton::clicked, this, &LineMonitorWindow::OnSave);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    // A few redraws a second: the link's tick only records, it never draws.
    m_timer.setInterval(LINE_MONITOR_REDRAW_MS);
    connect(&m_timer, &QTimer::timeout, this, &LineMonitorWindow::Refresh);
    m_timer.start();
    // Fills the window at once instead of leaving it empty until the first timer tick, 250 ms
    // later.
    Refresh();
}

QWidget* LineMonitorWindow::Control(int id) const {
    if (id == ID_MONITOR_TEXT) return m_text;
    // Works because each button is created with the window as parent and its id as object name; an
    // unknown id gives null.
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void LineMonitorWindow::Refresh() {
    if (!m_view.Refresh(m_trace)) return;
    // Keep following the newest line unless the user scrolled up to read.
    QScrollBar* bar = m_text->verticalScrollBar();
    // Taken before the append, which can move the maximum. A bar at 40 of 40 is followed; one at
    // 30 of 40 is left where the user is reading. With too few lines to scroll, both are 0 and
    // count as the end.
    const bool atEnd = bar->value() >= bar->maximum();
    QString text;
    for (const std::string& line : m_view.NewLines()) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    }
    // The whole batch goes in as one append, which starts a new paragraph itself, so the text
    // needs newlines only between its lines.
    m_text->appendPlainText(text);
    if (atEnd) bar->setValue(bar->maximum());
}

void LineMonitorWindow::OnPause(bool paused) {
    m_view.SetPaused(paused);
    // Matters when called directly, not by the button. OnPause(true) on an unchecked button checks
    // it, and toggled calls this again; by then the states agree, so the nesting ends there.
    if (m_pause->isChecked() != paused) m_pause->setChecked(paused);
    m_pause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    if (!paused) Refresh();
}

void LineMonitorWindow::OnClear() {
    m_view.Clear(m_trace);
    // Refresh only appends, so lines left here would stay visible though Copy and Save no longer
    // had them.
    m_text->clear();
}

void LineMonitorWindow::OnCopy() {
    const QString selected = m_text->textCursor().selectedText();
    // A selection spanning lines comes with paragraph separators.
    QString text = selected.isEmpty() ? QString::fromLatin1(m_view.Text().c_str()) : selected;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(text);
}

void LineMonitorWindow::OnSave() {
    // What is shown now is what gets saved, even if lines arrive meanwhile.
    const std::string text = m_view.Text();
    FileDialogRequest request;
    request.filter = QString::fromLatin1(LINE_MONITOR_FILTER);
    request.defaultSuffix = QStringLiteral("txt");
    request.initialName = QString::fromLatin1(LINE_MONITOR_FILE);
    const std::optional<QString> path = m_prompter.SaveFile(this, request);
    // No path means the dialog was cancelled; nothing is written or reported.
    if (!path) return;
    const std::string file = path->toStdString();
    // A device or FIFO is written to, not overwritten: no question for those.
    if (IsExistingFile(file) &&
        m_prompter.Message(this, windowTitle(), QString::fromLatin1(MSG_ALREADY_EXISTS), PromptIcon::Exclamation,
                           PromptButtons::YesNo, PromptAnswer::Yes) != PromptAnswer::Yes)
        return;
    std::string reason;
    if (!WriteOutputFile(file, text, OutputUse::FileOrStream, &reason)) {
        QString message = QStringLiteral("The line monitor could not be saved:\n") + *path;
        // The system's reason is added on its own line only when the writer gave one.
        if (!reason.empty()) message += QLatin1Char('\n') + QString::fromStdString(reason);
        m_prompter.Error(this, windowTitle(), message);
    }
}
