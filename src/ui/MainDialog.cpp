#include "ui/MainDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <utility>

#include "files/AbsolutePath.h"
#include "files/CalFile.h"
#include "files/FileAccess.h"
#include "files/FileNames.h"
#include "files/Report.h"
#include "files/SessionLog.h"
#include "session/HistoryFeed.h"
#include "session/PlantPusher.h"
#include "session/HistoryView.h"
#include "session/LinkRequests.h"
#include "session/LiveMarker.h"
#include "session/RunFaults.h"
#include "session/WriteIdentity.h"
#include "model/form/FormPreview.h"
#include "session/ReadBack.h"
#include "model/unit/CalCompare.h"
#include "ui/AboutDialog.h"
#include "ui/AppIcon.h"
#include "ui/CheckDialog.h"
#include "ui/ComPortCombo.h"
#include "ui/CommandWords.h"
#include "ui/DialogUnits.h"
#include "ui/DocumentOpener.h"
#include "ui/FileErrorText.h"
#include "ui/TableWindow.h"
#include "ui/LineMonitorWindow.h"
#include "ui/DebugWindow.h"
#include "session/LinkTexts.h"
#include "ui/FormBuilder.h"
#include "ui/Latin1Text.h"
#include "ui/MainLayout.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"
#include "ui/TextFit.h"
#include "ui/WindowPlacement.h"
#include "ui/RecordPdf.h"
#include "ui/ZeroDialog.h"
#include "version/Version.h"

namespace {

// Options a caller left unset take their defaults once, so that no use finds them empty.
MainDialogOptions WithDefaults(MainDialogOptions options) {
    if (!options.today) options.today = LocalToday;
    return options;
}

constexpr int PUSH_TIMER_MS = 1000;

// Everything the Status field is given: the link's words and the numbered
// steps of a read or write.
QStringList StatusTexts() {
    QStringList texts;
    for (const char* word : {TEXT_OFFLINE, TEXT_ONLINE, TEXT_BUSY, TEXT_SERVICE, TEXT_ERROR, TEXT_COM_ERROR})
        texts << QString::fromLatin1(word);
    for (const char* word : {TEXT_TRANSMITTING, TEXT_RECEIVING})
        for (int page = 0; page < TRANSFER_PAGES; ++page)
            texts << QStringLiteral("%1 %2").arg(QLatin1String(word)).arg(page, 2, 10, QLatin1Char('0'));
    return texts;
}

// Hands a written document to the desktop's viewer: a device or FIFO took it as
// a stream, and there is no file to show.
ViewerOutcome OpenDocument(DocumentOpener& documents, const QString& path) {
    if (!IsExistingFile(path.toStdString())) return ViewerOutcome::Stream;
    return documents.Open(path) ? ViewerOutcome::Opened : ViewerOutcome::NotFound;
}

// The result, then the connected unit's due date, then what waits for the history server.
void ShowStatusArea(QProgressBar& bar, const QString& result, const std::string& due, const std::string& push) {
    const QString shown = QString::fromStdString(StatusWithDue(StatusWithDue(result.toStdString(), due), push));
    bar.setFormat(shown);
    bar.setTextVisible(!shown.isEmpty());
}

}  // namespace

MainDialog::MainDialog(PortOpener& ports, Prompter& prompter, DocumentOpener& documents, MainDialogOptions options,
                       QWidget* parent)
    : QDialog(parent),
      m_prompter(prompter),
      m_documents(documents),
      m_options(WithDefaults(std::move(options))),
      m_fineTimer(m_options.timerPeriod != nullptr ? *m_options.timerPeriod : SystemTimerPeriod(), TIMER_RESOLUTION_MS),
      // The identification is logged once a Read names the unit, or as it stands
      // when something else is logged first or the link is given up.
      m_session(ports,
                UnitSessionOptions{
                    .sequencer = {}, .holdIdentified = true, .reconnectAfterLoss = true, .today = m_options.today}),
      m_shown(m_session.Shown()),
      m_params(m_session.Working()),
      m_settings(m_options.settingsPath),
      m_portNumbers(m_options.portTable, m_options.portMapPath) {
    m_session.SetLinkObserver(&m_trace);
    m_session.SetLog(m_options.sessionLog);
    m_session.SetHistory(m_options.history);
    if (!m_options.pause) m_options.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    if (!m_options.runDialog) m_options.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    // Kept until the step, command or window that logged has done its own work.
    if (m_options.sessionLog != nullptr)
        m_options.sessionLog->SetFailureReport([this](const std::string& message) { m_logFailure = message; });
    if (m_options.history != nullptr)
        m_options.history->SetFailureReport([this](const std::string& message) { m_historyFailure = message; });

    setWindowTitle(QString::fromLatin1(MAIN_CAPTION));
    setWindowIcon(AppIcon());
    // Title bar with a close box; no minimise or help button, fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(MAIN_TIMER_MS);
    connect(&m_timer, &QTimer::timeout, this, &MainDialog::OnTimer);
    // The push runs on its own thread: this timer only looks at it, and never waits.
    connect(&m_pushTimer, &QTimer::timeout, this, &MainDialog::OnPushTimer);
    if (m_options.plantPusher != nullptr) m_pushTimer.start(PUSH_TIMER_MS);

    CreateControls();
    InitDialog();
}

MainDialog::~MainDialog() {
    // A window destroyed without being closed still stops the link and keeps the port.
    if (!m_shutDown) OnDestroy();
    if (m_options.sessionLog != nullptr) m_options.sessionLog->SetFailureReport({});
    if (m_options.history != nullptr) m_options.history->SetFailureReport({});
    // The windows beside this one read its form and its trace: they go first.
    delete m_curveWnd;
    delete m_monitorWnd;
    delete m_historyWnd;
    // The dialog base hides a visible window after this class is gone; the focus
    // leaving a field then must not reach this window's handlers any more.
    for (const auto& [id, edit] : m_numEdits) disconnect(edit, nullptr, this, nullptr);
}

void MainDialog::CreateControls() {
    // The layout was drawn for an 8-point dialog font; the desktop's family at that
    // size keeps the proportions, and the dialog units follow whatever it measures.
    QFont dialogFont = font();
    dialogFont.setPointSize(DIALOG_FONT_POINTS);
    setFont(dialogFont);
    const DialogUnits du(font());
    // Push buttons are drawn flat: a thin frame instead of the raised bevel.
    setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid palette(dark); background: palette(button);"
                       " padding: 0px 2px; }"
                       "QPushButton:pressed { background: palette(mid); }"
                       "QPushButton:focus { border: 1px solid palette(shadow); }"
                       "QPushButton:disabled { color: palette(mid); }"
                       // A field changed against the as-found record: quiet, but visible.
                       "*[asFoundChanged=\"true\"] { background: #fff1c4; }"
                       "QPushButton[asFoundChanged=\"true\"] { background: #fff1c4; }"));

    const BuiltForm form = BuildForm(MainDialogLayout(), this, du, [this](const ControlRow& row, QWidget*) -> QWidget* {
        return row.kind == ControlKind::ComboBox ? new ComPortCombo(this) : nullptr;
    });
    m_controls = form.controls;
    for (QWidget* widget : form.widgets) {
        if (auto* edit = qobject_cast<NumEdit*>(widget)) {
            const int id = widget->objectName().toInt();
            m_numEdits[id] = edit;
            connect(edit, &NumEdit::FocusLost, this, [this, id] { OnFocusLost(id); });
        } else if (auto* text = qobject_cast<QLineEdit*>(widget)) {
            m_textEdits[widget->objectName().toInt()] = text;
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setFlat(true);
            // Enter presses no button in this window.
            button->setAutoDefault(false);
            button->setDefault(false);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            GrowLabelToFit(*label);
        } else if (auto* combo = qobject_cast<ComPortCombo*>(widget)) {
            m_comPort = combo;
        } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
            m_progress = bar;
        }
    }
    m_re1Group = form.radioGroups.at(0);
    m_re2Group = form.radioGroups.at(1);
    m_linCorrection = qobject_cast<QCheckBox*>(Control(ID_LIN_CORRECTION));
    m_textEdits[ID_SERIAL_NO]->setMaxLength(static_cast<int>(SERIAL_NO_LEN));
    m_textEdits[ID_TYPE]->setMaxLength(static_cast<int>(TYPE_LEN));
    m_textEdits[ID_UNITS]->setMaxLength(static_cast<int>(UNITS_LEN));
    // Status is wider than the template's 48 units where the font needs it, so
    // "Transmitting 13" shows from its first letter.
    WidenToFit(*m_textEdits[ID_STATUS], StatusTexts());
    setFixedSize(du.X(MAIN_DLG_WIDTH), du.Y(MAIN_DLG_HEIGHT));

    auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    connect(button(ID_EXIT), &QPushButton::clicked, this, &QDialog::reject);
    connect(button(ID_READ), &QPushButton::clicked, this, &MainDialog::OnRead);
    connect(button(ID_WRITE), &QPushButton::clicked, this, &MainDialog::OnWrite);
    connect(button(ID_FACTORY_RESET), &QPushButton::clicked, this, &MainDialog::OnFactoryReset);
    connect(button(ID_ZERO), &QPushButton::clicked, this, &MainDialog::OnZero);
    connect(button(ID_CHECK), &QPushButton::clicked, this, &MainDialog::OnCheck);
    // Found without knowing that a right click opens the same menu.
    auto* more = new QMenu(this);
    FillMenu(*more);
    button(ID_MORE)->setMenu(more);
    connect(button(ID_LOAD), &QPushButton::clicked, this, &MainDialog::OnLoad);
    connect(button(ID_SAVE), &QPushButton::clicked, this, &MainDialog::OnSave);
    connect(button(ID_REPORT), &QPushButton::clicked, this, &MainDialog::OnReport);
    connect(button(ID_LIN_TABLE), &QPushButton::clicked, this, &MainDialog::OnLinTable);
    connect(button(ID_SENSOR_DEBUG), &QPushButton::clicked, this, &MainDialog::OnSensorDebug);
    connect(button(ID_SET0), &QPushButton::clicked, this, [this] { OnSet(ID_SET0); });
    connect(button(ID_SET100), &QPushButton::clicked, this, [this] { OnSet(ID_SET100); });
    connect(m_linCorrection, &QCheckBox::clicked, this, &MainDialog::OnLinCorrection);
    // Typed changes only: the form shows a loaded units text and its labels together.
    connect(m_textEdits[ID_UNITS], &QLineEdit::textEdited, this, &MainDialog::OnUnitsChanged);
    // The marks of changed fields follow every edit.
    for (const auto& [id, edit] : m_numEdits) connect(edit, &QLineEdit::textChanged, this, &MainDialog::RefreshMarks);
    for (const auto& [id, edit] : m_textEdits) connect(edit, &QLineEdit::textChanged, this, &MainDialog::RefreshMarks);
    connect(m_re1Group, &QButtonGroup::idToggled, this, &MainDialog::RefreshMarks);
    connect(m_re2Group, &QButtonGroup::idToggled, this, &MainDialog::RefreshMarks);
    connect(m_linCorrection, &QCheckBox::toggled, this, &MainDialog::RefreshMarks);

    // The service windows. "Sensor Debug" stays hidden in normal operation; a
    // service technician shows it with Ctrl+Shift+D.
    m_linTableHook = [this](MainDialog&) {
        RunLinTableWindow(this, m_session, m_params, m_prompter, m_options.runDialog, &m_stepView);
    };
    m_sensorDebugHook = [this](MainDialog&) {
        RunDebugWindow(
            this, m_session, m_prompter, m_options.runDialog, &m_trace,
            [this](const DebugStepResult& result) { OnDebugStep(result); }, &m_stepView);
    };
    auto* serviceKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    serviceKey->setContext(Qt::WindowShortcut);
    connect(serviceKey, &QShortcut::activated, this, [this] { Control(ID_SENSOR_DEBUG)->show(); });
    auto* curveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    curveKey->setContext(Qt::WindowShortcut);
    connect(curveKey, &QShortcut::activated, this, &MainDialog::OnCurve);
    auto* monitorKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), this);
    monitorKey->setContext(Qt::WindowShortcut);
    connect(monitorKey, &QShortcut::activated, this, &MainDialog::OnLineMonitor);
    auto* historyKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), this);
    historyKey->setContext(Qt::WindowShortcut);
    connect(historyKey, &QShortcut::activated, this, &MainDialog::OnHistory);
    auto* checkKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), this);
    checkKey->setContext(Qt::WindowShortcut);
    connect(checkKey, &QShortcut::activated, this, &MainDialog::OnCheck);
}

QWidget* MainDialog::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

NumEdit* MainDialog::NumEditFor(int id) const {
    const auto it = m_numEdits.find(id);
    return it == m_numEdits.end() ? nullptr : it->second;
}

void MainDialog::InitDialog() {
    ReadSettings();
    // Before connecting: an adapter seen for the first time gets its number now.
    RefreshPortList();
    Connect();
    m_comPort->setCurrentIndex(m_comNumber.Row());
    // Connected only now, so that showing the stored port does not connect twice.
    connect(m_comPort, qOverload<int>(&QComboBox::activated), this, &MainDialog::OnSelChangeComPort);
    connect(m_comPort, &ComPortCombo::AboutToShowPopup, this, &MainDialog::RefreshPortList);
    InitForm();
    if (m_options.startTimer) m_timer.start();
}

void MainDialog::InitForm() {
    m_form.SetEnabled(ID_LIN_TABLE, false);
    SetupFormFields(m_form);
    for (const NumericFieldRule& def : FORM_FIELD_RULES) {
        if (NumEdit* edit = NumEditFor(def.id)) edit->Setup(def.minimum, def.maximum, def.decimals);
    }
    m_form.Choices().serialNo.clear();
    m_form.Choices().type.clear();
    m_form.Choices().units.clear();
    SetFactoryDefaults(m_params);
    ParamsIntoForm(m_form, m_params);
    FormIntoControls();
    Control(ID_SENSOR_DEBUG)->hide();
}

void MainDialog::ReadSettings() {
    QString error;
    m_comNumber = m_settings.Load(&error);
    if (!error.isEmpty()) Error(error);
    error.clear();
    if (!m_portNumbers.Load(&error)) Error(error);
}

void MainDialog::SaveSettings() {
    QString error;
    if (!m_settings.Save(m_comNumber, &error) && !error.isEmpty()) Error(error);
}

void MainDialog::RefreshPortList() {
    QStringList texts;
    QString error;
    if (!m_portNumbers.Refresh(&texts, &error)) return;
    if (!error.isEmpty()) Error(error);
    m_comPort->SetPortTexts(texts);
}

void MainDialog::OnDestroy() {
    m_shutDown = true;
    m_timer.stop();
    // The unit gets the rest of a frame already started, and its reply is
    // awaited, before the port closes: a tick's pause per step, bounded by the
    // characters left and the reply's time-out. Nothing new goes out.
    if (m_session.BeginStop()) {
        do {
            m_options.pause(MAIN_TIMER_MS);
        } while (m_session.StepStop());
    }
    if (m_curveWnd) m_curveWnd->close();
    if (m_monitorWnd) m_monitorWnd->close();
    // A write still to be read back is logged as it stands: unchecked.
    m_session.DropLink();
    m_checkLaunch.OnLinkDropped();
    ShowLogFailure();
    m_options.pause(SHUTDOWN_PAUSE_MS);
    m_session.Close();
    ControlsIntoForm();
    SaveSettings();
}

void MainDialog::done(int result) {
    if (!m_shutDown && !MayDiscardForm()) return;
    if (!m_shutDown) OnDestroy();
    QDialog::done(result);
}

void MainDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Neither presses a button nor closes the window.
            event->accept();
            return;
        case Qt::Key_F1:
            event->ignore();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void MainDialog::contextMenuEvent(QContextMenuEvent* event) {
    // The About entry lives in the window's own menu: this desktop has no system menu to extend.
    QMenu menu(this);
    FillMenu(menu);
    menu.exec(event->globalPos());
}

void MainDialog::FillMenu(QMenu& menu) {
    // The keys are shown here but answered by the window itself: an action
    // holding them too would make each key ambiguous, and then it does nothing.
    const auto keyed = [&](const char* text, void (MainDialog::*slot)(), Qt::Key key) {
        QAction* action = menu.addAction(QString::fromLatin1(text), this, slot);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | key));
        action->setShortcutContext(Qt::WidgetShortcut);
    };
    keyed(CURVE_MENU_TEXT, &MainDialog::OnCurve, Qt::Key_C);
    keyed(MONITOR_MENU_TEXT, &MainDialog::OnLineMonitor, Qt::Key_L);
    keyed(HISTORY_MENU_TEXT, &MainDialog::OnHistory, Qt::Key_H);
    menu.addSeparator();
    keyed(CHECK_MENU_TEXT, &MainDialog::OnCheck, Qt::Key_K);
    menu.addAction(QString::fromLatin1(RECORD_MENU_TEXT), this, &MainDialog::OnRecord);
    menu.addAction(QString::fromLatin1(ABOUT_MENU_TEXT), this, &MainDialog::OnAbout);
}

CurveInput MainDialog::CurveNow() {
    ControlsIntoForm();
    CurveInput input;
    input.params = PreviewRecord(m_form, m_params);
    input.live = MainLivePosition(m_shown);
    return input;
}

void MainDialog::OnCurve() {
    if (m_curveWnd.isNull()) m_curveWnd = new CurveWindow([this] { return CurveNow(); }, this);
    ShowBeside(*m_curveWnd, *this);
}

void MainDialog::OnLineMonitor() {
    if (m_monitorWnd.isNull()) m_monitorWnd = new LineMonitorWindow(m_trace, m_prompter, this);
    ShowBeside(*m_monitorWnd, *this);
}

void MainDialog::OnHistory() {
    if (m_options.history == nullptr) {
        Error(MSG_NO_HISTORY);
        return;
    }
    if (m_historyWnd.isNull())
        m_historyWnd = new HistoryWindow(m_options.history->Folder(), IsoDate(m_options.today()), m_prompter, this);
    else
        m_historyWnd->Reload();
    ShowBeside(*m_historyWnd, *this);
}

void MainDialog::ShowDueDate() {
    if (m_options.history == nullptr) return;
    const UnitIdentity& unit = m_session.Events().Unit();
    HistoryStore store(HistoryOptionsHere());
    std::optional<UnitDue> due;
    std::string problem;
    // A store that cannot answer leaves the status as it was: the feed reports its faults.
    if (!store.Open(HistoryStorePath(m_options.history->Folder())) ||
        !DueOfUnit(store, unit.serial, unit.type, IsoDate(m_options.today()), due, &problem))
        due.reset();
    m_dueText = due ? DueStatusText(*due) : std::string();
    ShowStatusArea(*m_progress, m_resultText, m_dueText, m_pushText);
}

void MainDialog::OnAbout() {
    AboutDialog about(this);
    RunDialog(about);
}

int MainDialog::RunDialog(QDialog& dialog) { return m_options.runDialog(dialog); }

void MainDialog::Error(const QString& text) {
    m_prompter.Message(this, windowTitle(), text, PromptIcon::Error, PromptButtons::Ok, PromptAnswer::Ok);
}

// ---- link ----

void MainDialog::OnTimer() {
    // The window that has the link shows its step; the main sequence is not stepped then.
    const bool windowHasLink = m_session.Debug() != nullptr || m_session.Table() != nullptr;
    UnitStep step = m_session.Step();
    if (windowHasLink) {
        if (m_stepView != nullptr) m_stepView->ShowStep(step);
        return;
    }
    if (step.outcome.lineLost) {
        // The box first, then the port is opened again: ticks under the box find it closed.
        Error(step.outcome.portError);
        m_session.SetPort(PortText());
        step = m_session.Reconnect(m_comNumber);
        ShowConnected(m_session.PortOpen());
    }
    OnStepOutcome(step);
}

void MainDialog::OnStepOutcome(const UnitStep& step) {
    if (step.outcome.shown || step.outcome.loadForm) ShowSessionState(step.outcome.loadForm);
    ShowRecordStep(step.record);
    if (step.outcome.runFinished == RunKind::Read) {
        ShowResult(ReadDoneText(TRANSFER_PAGES));
        ShowDueDate();
    }
    if (step.outcome.runFinished == RunKind::Zero)
        ShowResult(ZeroDoneText(m_session.Zero().found, m_session.ZeroOffset()));
    if (step.outcome.runGivenUp != RunKind::None) ShowGivenUp(step.outcome);
    if (step.outcome.requestDropped != RunKind::None) Error(MSG_REQUEST_DROPPED);
    ShowLogFailure();
    if (m_checkDlg) m_checkDlg->OnStep(step.check);
    switch (m_checkLaunch.OnStep(step, m_session)) {
        case AwaitedWrite::Verified:
            RunCheckDialog();
            break;
        case AwaitedWrite::Failed:
            Error(MSG_CHECK_WRITE_NOT_VERIFIED);
            break;
        default:
            break;
    }
}

void MainDialog::ShowGivenUp(const StepOutcome& outcome) {
    std::string text = Sentence(GivenUpText(outcome.runGivenUp, outcome.faults)) + "\n" + Sentence(TEXT_CHECK_THE_LINE);
    if (outcome.runGivenUp == RunKind::Write || outcome.runGivenUp == RunKind::FactoryReset)
        text += "\n" + Sentence(std::string(TEXT_WRITE_NOT_COMPLETED) + ": " + TEXT_PARTIAL_SET) + " Write it again.";
    const QString message = QString::fromStdString(text);
    // The sequencer polls again under the box.
    Error(message);
}

void MainDialog::ShowRecordStep(const RecordStep& step) {
    if (step.resultCleared) ShowResult(QString());
    if (step.asFoundTaken) RefreshMarks();
    if (!step.writeChecked) return;
    // Logged by the session already.
    const CheckedWrite& write = m_session.Record().LastWrite();
    switch (write.check) {
        case WriteCheck::Verified:
            ShowResult(QString::fromLatin1(TEXT_WRITTEN_VERIFIED));
            break;
        case WriteCheck::Differs: {
            ShowResult(QString::fromLatin1(TEXT_READ_BACK_DIFFERS));
            QString text = QString::fromLatin1(MSG_READ_BACK_DIFFERS);
            for (const FieldDifference& d : write.differences)
                text += QLatin1Char('\n') + Latin1(ReadBackDifferenceText(d));
            Error(text);
            break;
        }
        case WriteCheck::NotReadBack:
            ShowResult(QString::fromLatin1(TEXT_NOT_READ_BACK));
            break;
        default:
            break;
    }
}

void MainDialog::OnDebugStep(const DebugStepResult&) {
    // Logged by the session's step already.
    ShowLogFailure();
}

void MainDialog::OnPushTimer() {
    if (m_options.plantPusher == nullptr || m_shutDown) return;
    const std::int64_t lastSeq = m_options.sessionLog != nullptr ? m_options.sessionLog->LastSeq() : 0;
    if (!m_options.plantPusher->Tick(lastSeq)) return;
    m_pushText = m_options.plantPusher->StatusLine();
    ShowStatusArea(*m_progress, m_resultText, m_dueText, m_pushText);
}

void MainDialog::ShowLogFailure() {
    if (!m_historyFailure.empty()) {
        const std::string message = std::exchange(m_historyFailure, std::string());
        Error(QString::fromLatin1(MSG_HISTORY_FAILED) + QLatin1Char('\n') + QString::fromStdString(message));
    }
    if (m_logFailure.empty()) return;
    // Taken first: ticks while the box is open may log (and fail) again.
    const std::string message = std::exchange(m_logFailure, std::string());
    Error(QString::fromLatin1(MSG_SESSION_LOG_FAILED) + QLatin1Char('\n') + QString::fromStdString(message));
}

std::string MainDialog::PortText() const { return m_comNumber.Name(); }

void MainDialog::RefreshMarks() {
    if (m_shutDown) return;
    std::vector<FieldMark> marks;
    if (AsFound()) {
        // Read into a copy: this runs from the controls' change signals, also in
        // the middle of showing the form, which must not be taken back half done.
        FormModel current = m_form;
        ReadControls(current);
        marks = ChangedFields(current, m_params, AsFound()->params);
    }
    std::map<int, std::string> wanted;
    for (const FieldMark& m : marks) wanted[m.id] = m.asFound;
    auto paint = [this](int id, bool changed, const std::string& asFound) {
        QWidget* control = Control(id);
        if (control == nullptr) return;
        const QString tip = changed ? QStringLiteral("As found: ") + Latin1(asFound) : QString();
        if (control->toolTip() != tip) control->setToolTip(tip);
        if (control->property("asFoundChanged").toBool() == changed) return;
        control->setProperty("asFoundChanged", changed);
        control->style()->unpolish(control);
        control->style()->polish(control);
    };
    for (int id : m_markedIds)
        if (wanted.count(id) == 0) paint(id, false, std::string());
    m_markedIds.clear();
    for (const auto& [id, asFound] : wanted) {
        paint(id, true, asFound);
        m_markedIds.push_back(id);
    }
}

void MainDialog::ShowResult(const QString& text) {
    if (text == m_resultText) return;
    m_resultText = text;
    ShowStatusArea(*m_progress, m_resultText, m_dueText, m_pushText);
}

void MainDialog::Connect() {
    m_session.SetPort(PortText());
    m_dueText.clear();  // another unit may be on the port: its date comes with the Read
    ShowConnected(m_session.Connect(m_comNumber));
}

void MainDialog::ShowConnected(bool connected) {
    ShowSessionState(false);
    // The fixed text first, then what the system said and what to do about it.
    if (!connected)
        Error(QString::fromLatin1(MSG_CONNECT_FAILED) + QStringLiteral("\n\n") +
              QString::fromStdString(m_session.LastError()));
}

void MainDialog::OnSelChangeComPort(int row) {
    // A write still to be read back stays unchecked: the link is dropped.
    const RecordStep step = m_session.DropLink();
    m_checkLaunch.OnLinkDropped();
    ShowRecordStep(step);
    ShowLogFailure();
    m_comNumber = ComNumber::AtRow(row);
    Connect();
}

void MainDialog::ShowSessionState(bool loadForm) {
    // What was typed is kept unless the step brought a record for the form.
    ControlsIntoForm();
    if (loadForm) {
        ParamsIntoForm(m_form, m_params);
        m_unwritten.Filled(m_params);
    }
    FormIntoControls();
    ShowLiveTexts();
}

void MainDialog::ShowLiveTexts() {
    auto show = [this](int id, const std::string& text) {
        QLineEdit* edit = m_textEdits[id];
        const QString wanted = Latin1(text);
        if (edit->text() != wanted) edit->setText(wanted);
    };
    show(ID_STATUS, m_shown.status);
    show(ID_FW_VERSION, m_shown.fwVersion);
    show(ID_POINTER_POS, m_shown.pointerPos);
    show(ID_LIVE_GAUGE, m_shown.gauge);
    show(ID_OUTPUT, m_shown.output);
    if (m_progress->value() != m_shown.progress) m_progress->setValue(m_shown.progress);
}

// ---- unit commands ----

void MainDialog::OnRead() {
    // A Read that is refused replaces nothing: no question then.
    if (m_session.UnitReady() && !MayDiscardForm()) return;
    const RequestResult result = m_session.RequestRead();
    if (result != RequestResult::Requested) Error(RequestMessage(result));
}

void MainDialog::OnWrite() { WriteForm(); }

bool MainDialog::WriteForm() {
    ControlsIntoForm();
    FormIntoParams(m_form, m_params);
    m_session.StampWriteDate(m_params);
    CalParams toWrite = m_params;
    // Known from the Read: a form naming another unit renames it only when told to.
    const std::optional<CalParams> unit = KnownUnitParams(m_session.Record());
    if (unit && NamesAnotherUnit(toWrite, *unit)) {
        const PromptAnswer answer = m_prompter.Message(this, windowTitle(), Latin1(IdentityQuestion(toWrite, *unit)),
                                                       PromptIcon::Warning, PromptButtons::YesNoCancel,
                                                       PromptAnswer::Cancel);
        if (answer != PromptAnswer::Yes && answer != PromptAnswer::No) return false;
        toWrite = WithIdentity(toWrite, *unit,
                               answer == PromptAnswer::Yes ? IdentityChoice::KeepUnit : IdentityChoice::TakeNew);
    }
    const RequestResult result = m_session.RequestWrite(toWrite);
    if (result != RequestResult::Requested) {
        Error(RequestMessage(result));
        return false;
    }
    // The form shows what was written once the write has ended.
    m_params = toWrite;
    return true;
}

bool MainDialog::MayDiscardForm() {
    FormModel current = m_form;
    ReadControls(current);
    if (!m_unwritten.Present(current, m_params)) return true;
    return m_prompter.Message(this, windowTitle(), QString::fromLatin1(ASK_DISCARD_CHANGES), PromptIcon::Warning,
                              PromptButtons::YesNo, PromptAnswer::No) == PromptAnswer::Yes;
}

void MainDialog::OnFactoryReset() {
    if (m_session.UnitReady() && !MayDiscardForm()) return;
    const PromptAnswer answer = m_prompter.Message(this, windowTitle(), QString::fromLatin1(ASK_FACTORY_RESET),
                                                   PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::Yes);
    if (answer != PromptAnswer::Yes) return;
    const RequestResult result = m_session.RequestFactoryReset();
    if (result != RequestResult::Requested) Error(RequestMessage(result));
}

void MainDialog::OnZero() {
    const RequestResult possible = m_session.CheckZeroPossible();
    if (possible != RequestResult::Requested) {
        Error(RequestMessage(possible));
        return;
    }
    ZeroDialog dialog(m_prompter, this);
    if (RunDialog(dialog) != QDialog::Accepted) return;
    uint16_t target = ZERO_TARGET_225;
    if (dialog.ShiftTo() == ZERO_SHIFT_FS0) target = m_params.point_pos[0];
    if (dialog.ShiftTo() == ZERO_SHIFT_CUSTOM) target = dialog.CustomTenths();
    const RequestResult result = m_session.RequestZero(target);
    if (result != RequestResult::Requested) Error(RequestMessage(result));
}

void MainDialog::OnCheck() {
    if (m_checkDlg) return;
    ControlsIntoForm();
    switch (m_checkLaunch.Decide(m_session, m_form, m_params)) {
        case CheckLaunchStep::Refused:
            Error(Latin1(m_checkLaunch.Message()));
            return;
        case CheckLaunchStep::Start:
            RunCheckDialog();
            return;
        case CheckLaunchStep::AskWriteFirst:
            break;
    }
    const PromptAnswer answer = m_prompter.Message(this, windowTitle(), QString::fromLatin1(ASK_CHECK_WRITE_FIRST),
                                                   PromptIcon::Exclamation, PromptButtons::YesNoCancel,
                                                   PromptAnswer::Yes);
    const WriteFirstAnswer choice = answer == PromptAnswer::Yes  ? WriteFirstAnswer::WriteFirst
                                    : answer == PromptAnswer::No ? WriteFirstAnswer::AsItIs
                                                                 : WriteFirstAnswer::Cancel;
    switch (m_checkLaunch.Answer(choice)) {
        case CheckLaunchAction::RequestWrite:
            // The check opens once the write is read back as written (OnStepOutcome).
            if (WriteForm()) m_checkLaunch.WriteRequested();
            return;
        case CheckLaunchAction::Start:
            RunCheckDialog();
            return;
        case CheckLaunchAction::Nothing:
            return;
    }
}

void MainDialog::RunCheckDialog() {
    CheckDialog dialog(m_session, m_prompter, this);
    dialog.SetReferenceRegister(m_options.sessionLog != nullptr ? m_options.sessionLog->Folder() : std::string(),
                                IsoDateText(m_options.today()));
    dialog.SetReferenceIds(m_settings.CheckReferences());
    m_checkDlg = &dialog;
    RunDialog(dialog);
    m_checkDlg = nullptr;
    m_settings.SetCheckReferences(dialog.ReferenceIds());
    // Closed by other means than its own buttons: nothing is left running.
    if (m_session.Check().Active()) m_session.CancelCheck();
    if (const std::optional<CheckRecord>& record = dialog.Recorded()) {
        ShowResult(QStringLiteral("Check %1: %2")
                       .arg(QLatin1String(CheckStageName(record->stage)))
                       .arg(record->passes ? QStringLiteral("passes") : QStringLiteral("fails")));
    }
}

// ---- the table and service windows ----

void MainDialog::RunHook(const std::function<void(MainDialog&)>& hook, bool passRecord) {
    if (!m_session.IsFree()) return;
    if (!hook) return;
    if (passRecord) {
        ControlsIntoForm();
        FormIntoParams(m_form, m_params);
    }
    hook(*this);
    if (passRecord) {
        ParamsIntoForm(m_form, m_params);
        FormIntoControls();
    }
}

void MainDialog::OnLinTable() { RunHook(m_linTableHook, true); }

void MainDialog::OnSensorDebug() { RunHook(m_sensorDebugHook, false); }

// ---- files ----

// Our own question: the file dialogs ask none about existing files.
// A device or FIFO is written to, not overwritten: no question for those.
bool MainDialog::MayOverwrite(const std::string& file, PromptIcon icon) {
    if (!IsExistingFile(file)) return true;
    return m_prompter.Message(this, windowTitle(), QString::fromLatin1(MSG_ALREADY_EXISTS), icon, PromptButtons::YesNo,
                              PromptAnswer::Yes) == PromptAnswer::Yes;
}

void MainDialog::OnSave() {
    ControlsIntoForm();
    FormIntoParams(m_form, m_params);
    FileDialogRequest request;
    request.filter = QString::fromLatin1(CAL_FILE_FILTER);
    request.defaultSuffix = QStringLiteral("cal");
    request.initialName = Latin1(DefaultCalFileName(m_params));
    const std::optional<QString> path = m_prompter.SaveFile(this, request);
    if (!path) return;
    ControlsIntoForm();
    const std::string file = path->toStdString();
    if (!MayOverwrite(file, PromptIcon::Exclamation)) return;
    std::string reason;
    if (SaveCalFile(file, m_params, &reason) != CalFileResult::Ok) {
        ShowResult(QString());
        Error(FileErrorText("The calibration file could not be saved:", *path, reason));
    } else {
        ShowResult(SavedText(*path));
        m_session.Log(m_session.Event(SessionEventKind::FileSaved).Text("path", AbsolutePath(file)));
        ShowLogFailure();
    }
    FormIntoControls();
}

void MainDialog::OnLoad() {
    ControlsIntoForm();
    FileDialogRequest request;
    request.filter = QString::fromLatin1(CAL_FILE_FILTER);
    const std::optional<QString> path = m_prompter.OpenFile(this, request);
    // Cancelled: the form keeps what the user typed.
    if (!path) return;
    ControlsIntoForm();
    int repairs = 0;
    std::string reason;
    CalParams loaded = m_params;
    if (LoadCalFile(path->toStdString(), loaded, &repairs, &reason) != CalFileResult::Ok) {
        ShowResult(QString());
        Error(FileErrorText(MSG_CANNOT_OPEN, *path, reason));
        return;
    }
    // Asked once the file is there to replace the form: a cancelled or failed Load keeps it anyway.
    if (!MayDiscardForm()) return;
    m_params = loaded;
    // The form no longer shows what the last write left in the unit.
    ShowResult(LoadedText(*path));
    m_session.LogFileLoaded(path->toStdString());
    ShowLogFailure();
    if (repairs != 0) Error(MSG_DATA_INCONSISTENT);
    ParamsIntoForm(m_form, m_params);
    m_unwritten.Filled(m_params);
    FormIntoControls();
}

std::optional<CalRecordInfo> MainDialog::RecordInfo(const std::optional<RecordIssue>& issue) {
    FormModel current = m_form;
    ReadControls(current);
    return m_session.Record().RecordInfo(current, m_params, m_shown.fwVersion,
                                         std::string("Vornel Calibration ") + VORNEL_VERSION,
                                         {m_session.Events().By(), issue});
}

void MainDialog::OnRecord() {
    if (!AsFound()) {
        Error(MSG_RECORD_NEEDS_READ);
        return;
    }
    FileDialogRequest request;
    request.filter = QString::fromLatin1(RECORD_FILE_FILTER);
    request.defaultSuffix = QStringLiteral("pdf");
    request.initialName = Latin1(DefaultFileName(AsFound()->params) + "-record");
    const std::optional<QString> path = m_prompter.SaveFile(this, request);
    if (!path) return;
    const std::string file = path->toStdString();
    if (!MayOverwrite(file, PromptIcon::Warning)) return;
    // The record closes the unit's open job, under a certificate number of its own.
    std::string issueError;
    const std::optional<RecordIssue> issue = m_session.PrepareRecordIssue(m_options.today().year, &issueError);
    const std::optional<CalRecordInfo> info = RecordInfo(issue);
    const QByteArray pdf = RecordPdf(*info);
    std::string reason;
    if (!WriteOutputFile(file, pdf.toStdString(), OutputUse::FileOrStream, &reason)) {
        ShowResult(QString());
        Error(FileErrorText(MSG_CANNOT_OPEN, *path, reason));
        return;
    }
    m_session.Log(
        m_session.Event(SessionEventKind::FileSaved).Text("path", AbsolutePath(file)).Text("document", "record"));
    if (issue) m_session.LogRecordIssued(*issue, *info);
    ShowLogFailure();
    ShowResult(DocumentWrittenText(WrittenDocument::Record, *path, OpenDocument(m_documents, *path)));
}

void MainDialog::OnReport() {
    ControlsIntoForm();
    FormIntoParams(m_form, m_params);
    FileDialogRequest request;
    request.filter = QString::fromLatin1(REPORT_FILE_FILTER);
    request.defaultSuffix = QStringLiteral("txt");
    request.initialName = Latin1(DefaultReportName(m_params));
    const std::optional<QString> path = m_prompter.SaveFile(this, request);
    if (!path) return;
    ControlsIntoForm();
    const std::string file = path->toStdString();
    if (!MayOverwrite(file, PromptIcon::Warning)) return;
    std::string reason;
    if (!WriteReport(file, m_params, &reason)) {
        ShowResult(QString());
        Error(FileErrorText(MSG_CANNOT_OPEN, *path, reason));
        return;
    }
    m_session.Log(
        m_session.Event(SessionEventKind::FileSaved).Text("path", AbsolutePath(file)).Text("document", "report"));
    ShowLogFailure();
    FormIntoControls();
    ShowResult(DocumentWrittenText(WrittenDocument::Report, *path, OpenDocument(m_documents, *path)));
}
