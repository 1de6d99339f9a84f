#pragma once
// "Measured check": the plan (test points, tolerances, meter, settle rule, as
// found or as left), then one point after the other: the target, the live
// pointer, reading and current with a steadiness indicator, the reference and
// meter values typed, each point's errors and verdict as taken, a retake of a
// chosen point, and the overall verdict. The session's check run does the
// work; the main window's timer steps it and hands each step to OnStep.

#include <QDialog>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/check/CheckRecord.h"
#include "session/CheckRun.h"
#include "ui/DialogIds.h"

class NumEdit;
class Prompter;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class UnitSession;

inline constexpr char CHECK_CAPTION[] = "Measured check";
inline constexpr char MSG_CHECK_METER_EMPTY[] = "Type the current the meter shows.";
inline constexpr char ASK_CHECK_STOP[] = "Stop the check? The points taken are not kept.";
inline constexpr char MSG_CHECK_LINE_LOST[] = "The check stopped: the line to the unit was lost.";
inline constexpr char MSG_CHECK_UNIT_SILENT[] = "The check stopped: the unit does not answer.";
inline constexpr char MSG_CHECK_UNIT_CHANGED[] = "The check stopped: something was written to the unit.";
inline constexpr char TEXT_CHECK_WAITING[] = "Waiting for the unit";
inline constexpr char TEXT_CHECK_STEADY[] = "Steady";
inline constexpr char MSG_CHECK_NOTHING_TO_TAKE[] =
    "Nothing to take yet: no reading has come in since the gauge moved for this point.";
inline constexpr char TEXT_CHECK_AWAITING_MOVE[] = "Waiting for the gauge to move";
inline constexpr char MSG_CHECK_NO_REGISTER[] = "The reference standards cannot be looked up:";
inline constexpr char ASK_CHECK_OVERDUE[] =
    "Take the check with it all the same? The check is marked as taken with an overdue standard.";
inline constexpr char TIP_CHECK_REFERENCES[] =
    "The IDs of the reference standards used, separated by commas (vornel-cli references list)";

// The results table's columns.
enum CheckColumn {
    COLUMN_POINT,
    COLUMN_TARGET,
    COLUMN_REFERENCE,
    COLUMN_READING,
    COLUMN_UNIT_MA,
    COLUMN_METER_MA,
    COLUMN_READING_ERROR,
    COLUMN_CURRENT_ERROR,
    COLUMN_RESULT,
    CHECK_COLUMNS,
};

class CheckDialog : public QDialog {
    Q_OBJECT
public:
    // `session` and `prompter` are not owned and outlive the dialog.
    CheckDialog(UnitSession& session, Prompter& prompter, QWidget* parent = nullptr);

    QWidget* Control(int id) const;
    QTableWidget& Results() const { return *m_results; }
    // The check Finish recorded; none before (and after Close).
    const std::optional<CheckRecord>& Recorded() const { return m_recorded; }
    // Where the reference register is (the session log's folder; "" for none)
    // and today's local date (YYYY-MM-DD) it is judged on.
    void SetReferenceRegister(std::string logFolder, std::string today);
    // The standards' IDs as the field shows them (the last check's, from the settings).
    void SetReferenceIds(const std::vector<std::string>& ids);
    std::vector<std::string> ReferenceIds() const;

public slots:
    // What a session step made of the check under way.
    void OnStep(const CheckStep& step);
    void OnStart();
    void OnTake();
    void OnCancelTake();
    void OnTakeNow();
    void OnRetake();
    void OnFinish();
    void reject() override;

private:
    void CreateControls();
    // The plan as the fields stand (points that are no number stay NaN: the plan's check names them).
    CheckPlan PlanFromFields() const;
    void ShowPlan(const CheckPlan& plan, CheckStage stage);
    void ShowRunning();
    void ShowPoint();
    void ShowLive();
    void ShowRow(int index);
    void ShowVerdict();
    void ShowEnded(CheckEnd end);
    // The question about a reading settled outside the target's window.
    void AskOffTarget();
    // The standards named, judged against the register (an overdue one asked
    // about) and given to the session; false when the check is not to start.
    bool ChooseStandards();
    QString UnitsText() const;

    UnitSession& m_session;
    Prompter& m_prompter;
    std::optional<CheckRecord> m_recorded;

    QLineEdit* m_points = nullptr;
    QButtonGroup* m_scale = nullptr;
    QButtonGroup* m_stage = nullptr;
    QCheckBox* m_falling = nullptr;
    QCheckBox* m_meter = nullptr;
    NumEdit* m_readingTol = nullptr;
    NumEdit* m_currentTol = nullptr;
    NumEdit* m_band = nullptr;
    NumEdit* m_settle = nullptr;
    NumEdit* m_window = nullptr;
    QLineEdit* m_standards = nullptr;
    std::string m_registerFolder;
    std::string m_today;
    QGroupBox* m_pointGroup = nullptr;
    QLineEdit* m_target = nullptr;
    NumEdit* m_reference = nullptr;
    NumEdit* m_meterMa = nullptr;
    QLineEdit* m_pointer = nullptr;
    QLineEdit* m_reading = nullptr;
    QLineEdit* m_current = nullptr;
    QLabel* m_steadiness = nullptr;
    QLabel* m_verdict = nullptr;
    QTableWidget* m_results = nullptr;
    std::map<int, QWidget*> m_controls;
};
