/*
 * Runs the window in which a user plans a check, takes its points one by one and finishes it with
 * a record. The fields are turned into a CheckPlan, StartCheck hands that to the session, and from
 * then on the session's CheckRun holds the state; the widgets are redrawn from it by the Show
 * methods. The button handlers change the run first and refresh afterwards, and OnStep turns each
 * step the run reports into a row, a question or a message. ShowRunning is the broad refresh for
 * when a run starts, moves on or ends, while ShowLive redraws just the readings. Finishing closes
 * through accept with the record kept, and closing any other way goes through reject, which
 * cancels a run under way.
 */
#include "ui/CheckDialog.h"

#include <QButtonGroup>
#include <QColor>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "files/ReferenceStore.h"
#include "model/check/CheckPointText.h"
#include "model/form/FormBinding.h"
#include "session/HistoryFeed.h"
#include "session/UnitSession.h"
#include "ui/DialogLayouts.h"
#include "ui/DialogUnits.h"
#include "ui/FormBuilder.h"
#include "ui/Latin1Text.h"
#include "ui/NumEdit.h"
#include "ui/Prompter.h"
#include "ui/TextFit.h"

namespace {

// Button ids within the two radio groups. ShowPlan finds buttons by them and the reading side
// compares checkedId() with them, so they must match the ids BuildForm gives the buttons.
constexpr int SCALE_PERCENT = 0;
constexpr int SCALE_UNITS = 1;
constexpr int STAGE_AS_FOUND = 0;
constexpr int STAGE_AS_LEFT = 1;

// A check's numbers and verdicts as the record and vornel-cli show them.
QString Gauge(double value) { return QString::fromStdString(CheckGaugeText(value)); }
QString Milliamps(double value) { return QString::fromStdString(CheckCurrentText(value)); }
QString Percent(double value) { return QString::fromStdString(CheckErrorText(value)); }

// A gauge value in a message: to a tenth at least, to a hundredth where it has one.
QString GaugeWords(double value) {
    // Two decimals are always written first, so at most one zero is cut: 12.5 goes 12.50 to 12.5,
    // 12 goes 12.00 to 12.0, and 12.34 stays whole.
    QString text = QString::number(value, 'f', 2);
    if (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

// Counts from 1 where the run counts from 0. The direction is added just for plans with a falling
// part, where the same target can come up twice: index 2 gives "3", or "3 up" or "3 down".
QString PointName(int index, const CheckTarget& target, bool falling) {
    QString name = QString::number(index + 1);
    if (falling) name += target.descending ? QStringLiteral(" down") : QStringLiteral(" up");
    return name;
}

// The results table's headings, the unit of each column's numbers on a line of its own.
QStringList ColumnTitles(const QString& units) {
    const QString gauge = QStringLiteral("\n(%1)").arg(units);
    // The order here must follow the COLUMN_ constants that ShowRow fills by, with one heading for
    // each of the CHECK_COLUMNS columns.
    return {QStringLiteral("Point"),
            QStringLiteral("Target") + gauge,
            QStringLiteral("Reference") + gauge,
            QStringLiteral("Reading") + gauge,
            QStringLiteral("Reported\n(mA)"),
            QStringLiteral("Meter\n(mA)"),
            QStringLiteral("Reading\nerror (%)"),
            QStringLiteral("Current\nerror (%)"),
            QStringLiteral("Result")};
}

}  // namespace

// The controls have to exist before any Show method runs, as those write straight into the
// widgets. ShowRunning comes last because it locks or unlocks what the earlier steps filled in.
CheckDialog::CheckDialog(UnitSession& session, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_session(session), m_prompter(prompter) {
    setWindowTitle(QString::fromLatin1(CHECK_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    CreateControls();
    ShowPlan(m_session.NextCheckPlan(), m_session.SessionCheckStage());
    // A run the dialog finds under way (it was opened again) is shown as it stands.
    if (m_session.Check().Active())
        for (int i = 0; i < static_cast<int>(m_session.Check().Targets().size()); ++i) ShowRow(i);
    ShowRunning();
}

// Builds the widgets from the layout table, then looks each one up by id and keeps a typed pointer
// to it. The limits, table columns and connections are set here once; whatever depends on the run
// is left to ShowRunning.
void CheckDialog::CreateControls() {
    const DialogUnits du(font());
    const BuiltForm form = BuildForm(CheckDialogLayout(), this, du);
    m_controls = form.controls;
    for (QWidget* widget : form.widgets)
        if (auto* label = qobject_cast<QLabel*>(widget)) GrowLabelToFit(*label);
    m_points = form.As<QLineEdit>(ID_CHECK_POINTS);
    // The groups are found by position, not by id: the layout must give the scale group first and
    // the as-found/as-left group second.
    m_scale = form.radioGroups.at(0);
    m_stage = form.radioGroups.at(1);
    m_falling = form.As<QCheckBox>(ID_CHECK_FALLING);
    m_meter = form.As<QCheckBox>(ID_CHECK_METER);
    m_readingTol = form.As<NumEdit>(ID_CHECK_READING_TOL);
    m_currentTol = form.As<NumEdit>(ID_CHECK_CURRENT_TOL);
    m_band = form.As<NumEdit>(ID_CHECK_BAND);
    m_settle = form.As<NumEdit>(ID_CHECK_SETTLE_S);
    m_window = form.As<NumEdit>(ID_CHECK_WINDOW);
    m_standards = form.As<QLineEdit>(ID_CHECK_REFERENCES);
    m_standards->setToolTip(QString::fromLatin1(TIP_CHECK_REFERENCES));
    m_pointGroup = form.As<QGroupBox>(ID_CHECK_POINT_GROUP);
    m_target = form.As<QLineEdit>(ID_CHECK_TARGET);
    m_reference = form.As<NumEdit>(ID_CHECK_REFERENCE);
    m_meterMa = form.As<NumEdit>(ID_CHECK_METER_MA);
    m_pointer = form.As<QLineEdit>(ID_CHECK_POINTER);
    m_reading = form.As<QLineEdit>(ID_CHECK_READING);
    m_current = form.As<QLineEdit>(ID_CHECK_CURRENT);
    m_steadiness = form.As<QLabel>(ID_CHECK_STEADINESS);
    // Why a point is not steady takes two lines.
    m_steadiness->setWordWrap(true);
    m_verdict = form.As<QLabel>(ID_CHECK_VERDICT);
    m_results = form.As<QTableWidget>(ID_CHECK_RESULTS);
    m_readingTol->Setup(0.0, 100.0, 2);
    m_currentTol->Setup(0.0, 100.0, 2);
    m_band->Setup(0.0, 100.0, 2);
    m_settle->Setup(0.0, 600.0, 1);
    m_window->Setup(0.0, 100.0, 1);
    m_reference->Setup(-3276.8, 3276.7, 2);
    m_meterMa->Setup(CHECK_METER_MIN_MA, CHECK_METER_MAX_MA, 3);
    // The ids from first to last must be consecutive and each belong to a label, since the cast's
    // result is used without a null test. ShowRunning walks the same range.
    for (int id = ID_CHECK_UNITS_FIRST; id <= ID_CHECK_UNITS_LAST; ++id)
        qobject_cast<QLabel*>(Control(id))->setText(UnitsText());

    m_results->setColumnCount(CHECK_COLUMNS);
    m_results->setHorizontalHeaderLabels(ColumnTitles(UnitsText()));
    m_results->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_results->horizontalHeader()->setStretchLastSection(true);
    // Rows as tall as a line of text: more points in view.
    m_results->verticalHeader()->setDefaultSectionSize(m_results->fontMetrics().height() + 4);

    auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    connect(button(ID_CHECK_START), &QPushButton::clicked, this, &CheckDialog::OnStart);
    connect(button(ID_CHECK_TAKE), &QPushButton::clicked, this, &CheckDialog::OnTake);
    connect(button(ID_CHECK_CANCEL_TAKE), &QPushButton::clicked, this, &CheckDialog::OnCancelTake);
    connect(button(ID_CHECK_TAKE_NOW), &QPushButton::clicked, this, &CheckDialog::OnTakeNow);
    button(ID_CHECK_TAKE_NOW)
        ->setToolTip(QStringLiteral("Take the point as it stands, steady or not (marked taken unsettled)"));
    connect(button(ID_CHECK_RETAKE), &QPushButton::clicked, this, &CheckDialog::OnRetake);
    connect(button(ID_CHECK_FINISH), &QPushButton::clicked, this, &CheckDialog::OnFinish);
    // Close shares reject() with the Escape key, so both ask before a run with points taken is
    // given up.
    connect(button(ID_CHECK_CLOSE), &QPushButton::clicked, this, &CheckDialog::reject);
    // Repeats the rule ShowRunning applies to Retake, because a change of selection alone triggers
    // no refresh.
    connect(m_results, &QTableWidget::itemSelectionChanged, this, [this] {
        Control(ID_CHECK_RETAKE)->setEnabled(m_session.Check().Active() && !m_results->selectedItems().isEmpty());
    });
    // The size is given in dialog units and converted with the dialog's own font, the same
    // conversion the controls were placed with.
    setFixedSize(du.X(CHECK_DLG_SIZE.width), du.Y(CHECK_DLG_SIZE.height));
}

// Gives null for an id the layout does not have. Callers in this class use the result directly, so
// an id passed here must be in CheckDialogLayout.
QWidget* CheckDialog::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// During a run the units come from the table the run holds, otherwise from the unit's present
// parameters. The answer can therefore change when a run starts or ends, which is why ShowRunning
// writes the labels and headings anew.
QString CheckDialog::UnitsText() const {
    const CalParams& table = m_session.Check().Active() ? m_session.Check().Table() : m_session.Unit().params;
    return Latin1(UnitLabel(TextOf(table.units)));
}

// The counterpart of PlanFromFields: a field added to one needs its line in the other, or a plan
// shown and read back loses a value. Settling time is held in milliseconds and shown in seconds,
// so 2500 shows as 2.5.
void CheckDialog::ShowPlan(const CheckPlan& plan, CheckStage stage) {
    QStringList points;
    for (double point : plan.points) points << QString::number(point);
    m_points->setText(points.join(QStringLiteral(", ")));
    m_scale->button(plan.scale == PointScale::PercentOfSpan ? SCALE_PERCENT : SCALE_UNITS)->setChecked(true);
    m_falling->setChecked(plan.falling);
    m_meter->setChecked(plan.meter);
    m_readingTol->SetValue(plan.readingTolerance);
    m_currentTol->SetValue(plan.currentTolerance);
    m_band->SetValue(plan.settleBand);
    m_settle->SetValue(plan.settleMs / 1000.0);
    m_window->SetValue(plan.window);
    m_stage->button(stage == CheckStage::AsFound ? STAGE_AS_FOUND : STAGE_AS_LEFT)->setChecked(true);
}

CheckPlan CheckDialog::PlanFromFields() const {
    CheckPlan plan;
    // Drops whatever points a fresh CheckPlan starts with, so the list holds just what was typed.
    plan.points.clear();
    // Commas, semicolons and blanks all separate, in any mix: "0, 25;50 100" gives four points.
    // Empty parts are skipped, so a trailing comma adds no point.
    const QStringList tokens = m_points->text().split(QRegularExpression(QStringLiteral("[,;\\s]+")),
                                                      Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        bool ok = false;
        const double value = token.toDouble(&ok);
        // A word that is no number stays in the list as NaN. Dropping it would quietly start a
        // check with fewer points than the user typed.
        plan.points.push_back(ok ? value : std::numeric_limits<double>::quiet_NaN());
    }
    plan.scale = m_scale->checkedId() == SCALE_UNITS ? PointScale::GaugeUnits : PointScale::PercentOfSpan;
    plan.falling = m_falling->isChecked();
    plan.meter = m_meter->isChecked();
    plan.readingTolerance = m_readingTol->GetValue();
    plan.currentTolerance = m_currentTol->GetValue();
    plan.settleBand = m_band->GetValue();
    // Rounded, not cut: a decimal fraction of a second is seldom exact in binary, and a product
    // just below a whole number would lose a millisecond.
    plan.settleMs = static_cast<int>(std::lround(m_settle->GetValue() * 1000.0));
    plan.window = m_window->GetValue();
    return plan;
}

// The folder and date are used later, when ChooseStandards looks up the typed ids. They must be
// set before Start is pressed, because with an empty folder any typed id is refused.
void CheckDialog::SetReferenceRegister(std::string logFolder, std::string today) {
    m_registerFolder = std::move(logFolder);
    m_today = std::move(today);
}

void CheckDialog::SetReferenceIds(const std::vector<std::string>& ids) {
    m_standards->setText(Latin1(JoinReferenceIds(ids)));
}

std::vector<std::string> CheckDialog::ReferenceIds() const {
    return SplitReferenceIds(FromLatin1(m_standards->text()));
}

// Looks up the typed reference ids in the register and hands the chosen ones to the session. False
// means the user has been told or has declined, the session's references are as they were, and no
// check may start.
bool CheckDialog::ChooseStandards() {
    const std::vector<std::string> ids = ReferenceIds();
    // Naming no standard is allowed. The empty list still has to be set, or the references of an
    // earlier start would stay with the session.
    if (ids.empty()) {
        m_session.SetCheckReferences({});
        return true;
    }
    std::vector<ReferenceStandard> standards;
    // This text is shown when the folder is empty: the test below then stops before
    // LoadReferenceRegister, which would otherwise have the chance to put its own reason here.
    std::string error = "there is no session log, and so no register";
    if (m_registerFolder.empty() || !LoadReferenceRegister(m_registerFolder, HistoryOptionsHere(), standards, &error)) {
        m_prompter.Error(this, windowTitle(), QString::fromLatin1(MSG_CHECK_NO_REGISTER) + "\n" + Latin1(error));
        return false;
    }
    // The last argument says whether overdue standards are accepted. The first pass refuses them,
    // so that the user can be asked.
    ReferenceChoice choice = ChooseReferences(standards, ids, m_today, false);
    QString problems;
    for (const ReferenceProblem& problem : choice.problems) {
        std::string said = problem.message;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a Latin-1 letter above 127 has where char is signed.
        if (!said.empty()) said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
        problems += Latin1(said) + ".\n";
    }
    // The question is put only when being overdue is the sole obstacle; with any other problem a
    // Yes could not help. After a Yes the choice is made again with overdue standards accepted,
    // and that second result is the one tested and used below.
    if (!choice.allowed && choice.OnlyOverdue()) {
        const PromptAnswer answer = m_prompter.Message(this, windowTitle(),
                                                       problems + "\n" + QString::fromLatin1(ASK_CHECK_OVERDUE),
                                                       PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::No);
        if (answer != PromptAnswer::Yes) return false;
        choice = ChooseReferences(standards, ids, m_today, true);
    }
    if (!choice.allowed) {
        m_prompter.Error(this, windowTitle(), problems.trimmed());
        return false;
    }
    m_session.SetCheckReferences(choice.uses);
    return true;
}

// The references go to the session before StartCheck. If the plan is then refused, the fields stay
// unlocked with their text, and the next press goes through both steps again.
void CheckDialog::OnStart() {
    if (m_session.Check().Active()) return;
    if (!ChooseStandards()) return;
    const CheckPlan plan = PlanFromFields();
    const CheckStageChoice stage = m_stage->checkedId() == STAGE_AS_LEFT ? CheckStageChoice::AsLeft
                                                                         : CheckStageChoice::AsFound;
    const PlanCheck check = m_session.StartCheck(plan, stage);
    if (check.error != PlanError::None) {
        m_prompter.Error(this, windowTitle(), Latin1(check.message));
        return;
    }
    // Going through zero rows deletes the old items, so no text, tip or colour of an earlier run
    // shows in the new one.
    m_results->setRowCount(0);
    m_results->setRowCount(static_cast<int>(m_session.Check().Targets().size()));
    for (int i = 0; i < m_results->rowCount(); ++i) ShowRow(i);
    ShowRunning();
}

// Brings every control in line with the run's state. It ends with ShowPoint, ShowLive and
// ShowVerdict, so callers that use it need not call those as well.
void CheckDialog::ShowRunning() {
    const bool active = m_session.Check().Active();
    // The plan fields are locked during a run because the run works from the plan read at the
    // start; an edit now would show values that are not in use.
    for (int id : {ID_CHECK_POINTS, ID_CHECK_IN_PERCENT, ID_CHECK_IN_UNITS, ID_CHECK_FALLING, ID_CHECK_METER,
                   ID_CHECK_READING_TOL, ID_CHECK_CURRENT_TOL, ID_CHECK_BAND, ID_CHECK_SETTLE_S, ID_CHECK_WINDOW,
                   ID_CHECK_AS_FOUND, ID_CHECK_AS_LEFT, ID_CHECK_REFERENCES, ID_CHECK_START})
        Control(id)->setEnabled(!active);
    // Must be on for anything inside the group to be usable, as Qt disables children with their
    // parent. ShowPoint then decides for each control within it.
    m_pointGroup->setEnabled(active);
    for (int id : {ID_CHECK_POINTER, ID_CHECK_READING, ID_CHECK_CURRENT, ID_CHECK_TARGET})
        Control(id)->setEnabled(active);
    m_results->setColumnHidden(COLUMN_METER_MA, !m_session.Check().Plan().meter);
    for (int id = ID_CHECK_UNITS_FIRST; id <= ID_CHECK_UNITS_LAST; ++id)
        qobject_cast<QLabel*>(Control(id))->setText(UnitsText());
    m_results->setHorizontalHeaderLabels(ColumnTitles(UnitsText()));
    Control(ID_CHECK_RETAKE)->setEnabled(active && !m_results->selectedItems().isEmpty());
    Control(ID_CHECK_FINISH)->setEnabled(m_session.Check().State() == CheckRunState::AllTaken);
    ShowPoint();
    ShowLive();
    ShowVerdict();
}

// Sets up the group for the point whose turn it is. The value fields and Take are open while the
// point is not armed, Cancel and Take now while it is, so the values shown stay the ones the run
// was given.
void CheckDialog::ShowPoint() {
    const CheckRun& run = m_session.Check();
    const CheckTarget* target = run.CurrentTarget();
    const bool meter = run.Plan().meter;
    m_meterMa->setEnabled(meter && target != nullptr && !run.Armed());
    m_reference->setEnabled(target != nullptr && !run.Armed());
    Control(ID_CHECK_TAKE)->setEnabled(target != nullptr && !run.Armed());
    Control(ID_CHECK_CANCEL_TAKE)->setEnabled(target != nullptr && run.Armed());
    Control(ID_CHECK_TAKE_NOW)->setEnabled(target != nullptr && run.Armed());
    // No current point means there is no run or all points are taken. The fields are cleared here,
    // whereas with a target typed values are left alone, so cancelling a take keeps them.
    if (target == nullptr) {
        m_pointGroup->setTitle(QStringLiteral("Point"));
        m_target->clear();
        m_reference->clear();
        m_meterMa->clear();
        return;
    }
    const int count = static_cast<int>(run.Targets().size());
    // Current() counts from 0. The second of five points, on the way down at half span, reads
    // "Point 2 of 5, falling: 50.0 % of span".
    QString title = QStringLiteral("Point %1 of %2").arg(run.Current() + 1).arg(count);
    if (run.Plan().falling) title += target->descending ? QStringLiteral(", falling") : QStringLiteral(", rising");
    title += QStringLiteral(": %1 % of span").arg(QString::number(target->percent, 'f', 1));
    m_pointGroup->setTitle(title);
    m_target->setText(Gauge(target->target));
}

// Shows the latest values from the unit, leaving a box blank when its value is missing, so that an
// old number never stands as a live one.
void CheckDialog::ShowLive() {
    const CheckRun& run = m_session.Check();
    const CheckLive& live = run.Live();
    m_pointer->setText(live.valid ? QString::number(live.position, 'f', 1) : QString());
    m_reading->setText(live.valid && live.hasReading ? QString::number(live.reading, 'f', 1) : QString());
    m_current->setText(live.valid && live.hasCurrent ? QString::number(live.current, 'f', 2) : QString());
    QString text;
    if (run.State() == CheckRunState::Running) {
        const CheckSteadiness steadiness = run.Steadiness();
        // The order decides which text wins: no valid values first, then waiting for the gauge to
        // move, then steady. Only after those is a reason for unsteadiness looked for, and with
        // none to give the countdown is shown: 3200 ms reads "Settling, 3.2 s left".
        if (!live.valid) {
            text = QString::fromLatin1(TEXT_CHECK_WAITING);
        } else if (steadiness.awaitingMove) {
            text = QString::fromLatin1(TEXT_CHECK_AWAITING_MOVE);
        } else if (steadiness.steady) {
            text = QString::fromLatin1(TEXT_CHECK_STEADY);
        } else if (const std::string why = SteadinessWhy(steadiness, FromLatin1(UnitsText())); !why.empty()) {
            text = QStringLiteral("Not steady: ") + Latin1(why);
        } else {
            text = QStringLiteral("Settling, %1 s left").arg(QString::number(steadiness.remainingMs / 1000.0, 'f', 1));
        }
        if (run.Armed()) text = QStringLiteral("Taking: ") + text;
    }
    // Set only on a change, which spares the label a new layout and repaint at each refresh.
    if (m_steadiness->text() != text) m_steadiness->setText(text);
}

// Fills one row from the run's results. A point without a result gets its name and target and
// blanks elsewhere, which is also how a retaken row is emptied.
void CheckDialog::ShowRow(int index) {
    const CheckRun& run = m_session.Check();
    if (index < 0 || index >= static_cast<int>(run.Targets().size())) return;
    // Needed when the dialog opens on a run under way: OnStart, which otherwise sizes the table,
    // has not been called then.
    if (m_results->rowCount() < static_cast<int>(run.Targets().size()))
        m_results->setRowCount(static_cast<int>(run.Targets().size()));
    const CheckTarget& target = run.Targets()[static_cast<std::size_t>(index)];
    const std::optional<PointResult>& result = run.Results()[static_cast<std::size_t>(index)];
    QString texts[CHECK_COLUMNS];
    texts[COLUMN_POINT] = PointName(index, target, run.Plan().falling);
    texts[COLUMN_TARGET] = Gauge(target.target);
    QString tip;
    if (result) {
        tip = Latin1(result->message);
        // A point with an error has no numbers to show: just the result column is filled, and the
        // tip carries the message.
        if (result->error != PointError::None) {
            texts[COLUMN_RESULT] = QString::fromStdString(CheckResultText(*result));
        } else {
            texts[COLUMN_REFERENCE] = Gauge(result->reference);
            texts[COLUMN_READING] = Gauge(result->reading);
            texts[COLUMN_UNIT_MA] = Milliamps(result->reportedCurrent);
            if (result->meterUsed) texts[COLUMN_METER_MA] = Milliamps(result->measuredCurrent);
            texts[COLUMN_READING_ERROR] = Percent(result->readingError);
            texts[COLUMN_CURRENT_ERROR] = Percent(result->currentError);
            texts[COLUMN_RESULT] = QString::fromStdString(CheckResultText(*result));
            // How it was taken, when not as usual: shown with the point, said whole in its tip.
            const std::string note = PointTakenNote(*result);
            if (result->unsettled) texts[COLUMN_RESULT] += QStringLiteral(", unsettled");
            // At least 1 % is shown for any share above zero: 0.004 rounds to 0 and is lifted to
            // 1, while 0.126 gives 13.
            if (result->outsideShare > 0.0)
                texts[COLUMN_RESULT] +=
                    QStringLiteral(", %1 % outside").arg(std::max(1LL, std::llround(result->outsideShare * 100.0)));
            if (!note.empty()) tip = Latin1(note);
        }
    }
    for (int column = 0; column < CHECK_COLUMNS; ++column) {
        // Items are made on first use and reused afterwards, so text, tip and colour must all be
        // set again on each call.
        QTableWidgetItem* item = m_results->item(index, column);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            const bool words = column == COLUMN_POINT || column == COLUMN_RESULT;
            item->setTextAlignment((words ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
            m_results->setItem(index, column, item);
        }
        item->setText(texts[column]);
        item->setToolTip(tip);
    }
    // Red marks the result and whichever error failed. Points that pass, have an error or are not
    // taken yet go to the other branch, which puts back the normal colour on cells an earlier
    // result may have turned red.
    if (result && result->error == PointError::None && !result->passes) {
        m_results->item(index, COLUMN_RESULT)->setForeground(QColor(0xb0, 0x00, 0x00));
        if (!result->readingPasses) m_results->item(index, COLUMN_READING_ERROR)->setForeground(QColor(0xb0, 0, 0));
        if (!result->currentPasses) m_results->item(index, COLUMN_CURRENT_ERROR)->setForeground(QColor(0xb0, 0, 0));
    } else {
        for (int column = 0; column < CHECK_COLUMNS; ++column)
            m_results->item(index, column)->setForeground(palette().text());
    }
}

// Counts from the results each time, so a retake needs no correction of a running total. Part way
// it reads, say, "3 of 5 points taken, 1 failing"; the final verdict waits for AllTaken, and
// without a run the line is empty.
void CheckDialog::ShowVerdict() {
    const CheckRun& run = m_session.Check();
    QString text;
    if (run.Active()) {
        int taken = 0;
        int failing = 0;
        std::vector<PointResult> results;
        for (const auto& result : run.Results()) {
            if (!result) continue;
            ++taken;
            results.push_back(*result);
            if (!result->passes) ++failing;
        }
        const int count = static_cast<int>(run.Results().size());
        if (run.State() == CheckRunState::AllTaken) {
            text = CheckPasses(results)
                       ? QStringLiteral("Every point passes: the check passes.")
                       : QStringLiteral("%1 of %2 points fail: the check fails.").arg(failing).arg(count);
        } else {
            text = QStringLiteral("%1 of %2 points taken").arg(taken).arg(count);
            if (failing > 0) text += QStringLiteral(", %1 failing").arg(failing);
        }
    }
    m_verdict->setText(text);
}

// Checks the typed values, gives them to the run and arms the point. A refused value returns
// before the run is touched, so the user can correct the field and press Take again.
void CheckDialog::OnTake() {
    CheckRun& run = m_session.Check();
    if (run.CurrentTarget() == nullptr || run.Armed()) return;
    // Stays without a value when the plan uses no meter, which keeps "not measured" distinct from
    // a current of zero.
    std::optional<double> meter;
    if (run.Plan().meter) {
        const double value = m_meterMa->GetValue();
        if (m_meterMa->IsEmpty()) {
            m_prompter.Error(this, windowTitle(), QString::fromLatin1(MSG_CHECK_METER_EMPTY));
            return;
        }
        meter = value;
    }
    const double reference = m_reference->GetValue();
    // An empty reference is allowed and skips the window test; it goes to the run as no value, not
    // as zero.
    if (!m_reference->IsEmpty() && !run.ReferenceWithinWindow(reference)) {
        const QString units = UnitsText();
        // All four values go in through one arg() call, which replaces the markers in a single
        // pass, so a percent sign in the units cannot be taken for a marker.
        m_prompter.Error(this, windowTitle(),
                         QStringLiteral("The reference %1 %2 is further from the target %3 %2 than the window "
                                        "(\u00B1%4 %2).\nType what the reference shows at the target.")
                             .arg(GaugeWords(reference), units, GaugeWords(run.CurrentTarget()->target),
                                  GaugeWords(WindowUnits(run.Plan(), run.Table()))));
        return;
    }
    // Both values are set before arming, so an armed point has its inputs complete. They are set
    // even when absent, which replaces anything left from an earlier try.
    run.SetReference(m_reference->IsEmpty() ? std::nullopt : std::optional<double>(reference));
    run.SetMeterCurrent(meter);
    run.ArmPoint();
    ShowPoint();
    ShowLive();
}

void CheckDialog::OnCancelTake() {
    m_session.Check().Disarm();
    ShowPoint();
    ShowLive();
}

// Idle means there was nothing to take, so the user is told and the run goes on. Any other step is
// shown by OnStep, just like one that comes from an answered question.
void CheckDialog::OnTakeNow() {
    const CheckStep step = m_session.Check().TakeNow();
    if (step.kind == CheckStepKind::Idle) {
        m_prompter.Error(this, windowTitle(), QString::fromLatin1(MSG_CHECK_NOTHING_TO_TAKE));
        return;
    }
    OnStep(step);
}

// Asks what to do when the settled reading is away from the target. Cancel is the default answer
// and leads to waiting, so dismissing the question takes no point.
void CheckDialog::AskOffTarget() {
    CheckRun& run = m_session.Check();
    const CheckTarget* target = run.CurrentTarget();
    if (target == nullptr) return;
    const QString units = UnitsText();
    const QString text = QStringLiteral(
                             "The unit reads %1 %2 for the target %3 %2. Is the gauge at %3 %2?\n\n"
                             "Yes: take the point as the unit reads it.\n"
                             "No: type the reference.\n"
                             "Cancel: wait for the gauge.")
                             .arg(GaugeWords(run.Settled().reading), units, GaugeWords(target->target));
    const PromptAnswer answer = m_prompter.Message(this, windowTitle(), text, PromptIcon::Warning,
                                                   PromptButtons::YesNoCancel, PromptAnswer::Cancel);
    // The dialog may have been closed, or the run ended, while the question stood.
    if (!run.Asking()) return;
    if (answer == PromptAnswer::Yes) {
        // Taking the point can complete the check or fail like any other take, so the resulting
        // step goes back through OnStep.
        OnStep(run.AnswerOffTarget(OffTargetAnswer::Take));
        return;
    }
    run.AnswerOffTarget(answer == PromptAnswer::No ? OffTargetAnswer::TypeReference : OffTargetAnswer::Wait);
    ShowPoint();
    ShowLive();
    // Focus comes last because a disabled widget cannot take it, and ShowPoint has just settled
    // whether the field is enabled.
    if (answer == PromptAnswer::No) m_reference->setFocus();
}

// Reopens the selected point. If the run refuses, nothing on screen changes; otherwise the typed
// values are cleared, since they may belong to a different point.
void CheckDialog::OnRetake() {
    const QList<QTableWidgetItem*> selected = m_results->selectedItems();
    if (selected.isEmpty()) return;
    const int row = selected.front()->row();
    if (!m_session.Check().Retake(row)) return;
    m_results->clearSelection();
    m_reference->clear();
    m_meterMa->clear();
    ShowRow(row);
    ShowRunning();
}

// Without a record the dialog stays open. The record is stored before accept(), so it is in place
// once the dialog reports that it is done, and accept() does not pass through reject() and its
// question.
void CheckDialog::OnFinish() {
    std::optional<CheckRecord> record = m_session.FinishCheck();
    if (!record) return;
    m_recorded = std::move(record);
    accept();
}

// Shows what a step of the run means to the user. Messages come after the refresh, so the window
// behind them already shows the new state.
void CheckDialog::OnStep(const CheckStep& step) {
    switch (step.kind) {
        case CheckStepKind::PointTaken:
        case CheckStepKind::AllTaken: {
            // The row comes from the step, not from Current(), as the run may already have moved
            // on to the next point.
            ShowRow(step.point);
            m_reference->clear();
            m_meterMa->clear();
            ShowRunning();
            const std::optional<PointResult>& result =
                m_session.Check().Results()[static_cast<std::size_t>(step.point)];
            if (result && result->error != PointError::None)
                m_prompter.Error(this, windowTitle(),
                                 QStringLiteral("Point %1 has no verdict: ").arg(step.point + 1) +
                                     Latin1(result->message) + QStringLiteral("\nRetake it."));
            return;
        }
        case CheckStepKind::Ended:
            ShowEnded(step.end);
            return;
        case CheckStepKind::OffTarget:
            ShowLive();
            AskOffTarget();
            return;
        case CheckStepKind::Idle:
            return;
        default:
            ShowLive();
            return;
    }
}

// The refresh comes first and unlocks the plan fields behind the message. Ends without a case here
// close the run on screen without a word.
void CheckDialog::ShowEnded(CheckEnd end) {
    ShowRunning();
    const char* message = nullptr;
    switch (end) {
        case CheckEnd::LineLost:
            message = MSG_CHECK_LINE_LOST;
            break;
        case CheckEnd::UnitSilent:
            message = MSG_CHECK_UNIT_SILENT;
            break;
        case CheckEnd::UnitChanged:
            message = MSG_CHECK_UNIT_CHANGED;
            break;
        default:
            break;
    }
    if (message != nullptr) m_prompter.Error(this, windowTitle(), QString::fromLatin1(message));
}

// Asks only if some point has a result, an error included, as there is otherwise nothing to lose.
// Any answer but Yes returns before QDialog::reject(), which keeps both the dialog and the run.
void CheckDialog::reject() {
    CheckRun& run = m_session.Check();
    if (run.Active()) {
        bool anyTaken = false;
        for (const auto& result : run.Results()) anyTaken = anyTaken || result.has_value();
        if (anyTaken &&
            m_prompter.Message(this, windowTitle(), QString::fromLatin1(ASK_CHECK_STOP), PromptIcon::Warning,
                               PromptButtons::YesNo, PromptAnswer::No) != PromptAnswer::Yes)
            return;
        // Cancelled before closing, so the session is not left with a run whose dialog the user
        // has given up.
        m_session.CancelCheck();
    }
    QDialog::reject();
}
