#pragma once
// "Linearization table": the editor of the table's 2 to 20 points. It works on
// a copy of the record and hands it back only through OK after the checks pass.
// While open it polls the unit's status and live position over the main
// window's link, whose timer steps the session and hands the steps here.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "session/TablePoller.h"
#include "model/unit/CalParams.h"
#include "model/form/LinTableEditor.h"
#include "ui/CurveWindow.h"
#include "ui/DialogIds.h"
#include "ui/StepView.h"

class UnitSession;
class NumEdit;
class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr char LINTAB_CAPTION[] = "Linearization table";

class TableWindow : public QDialog, public StepView, private TableFields, private TableDialogs {
    Q_OBJECT
public:
    // The session is not owned; null: nothing is polled or captured. The
    // session's table polling takes the link over at the next frame boundary
    // and starts a fresh status request; the steps of the session from then on
    // are shown by ShowStep.
    TableWindow(UnitSession* session, const CalParams& params, Prompter& prompter, QWidget* parent = nullptr);
    ~TableWindow() override;

    // The window's copy of the record; after OK it holds the checked table.
    const CalParams& Params() const { return m_editor.Params(); }

    QWidget* Control(int id) const;
    NumEdit* Field(int row, TableColumn column) const;
    // What the curve window shows: the table as the fields stand (what OK would
    // hand back) and the position this window's polling shows.
    CurveInput CurveNow();
    CurveWindow* CurveWindowIfOpen() const { return m_curveWnd; }

    // Shows what a polling step changed (UnitStep::table); the main window's
    // timer hands each step here while the window is open.
    void ShowStep(const UnitStep& step) override;

public slots:
    void OnOk();
    void OnRecalculate();
    void OnCapture(int row);
    void OnPointsFocusLost();
    void OnCurve();
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TableFields
    double GetValue(int row, TableColumn column) override;
    void SetValue(int row, TableColumn column, double value) override;
    void ClearText(int row, TableColumn column) override;
    void EnableRow(int row, bool enabled) override;
    // TableDialogs
    bool AskYes(const char* question) override;
    void ShowError(const char* message) override;

    void CreateControls();

    // The set points keep their positions: true when none reads another gauge
    // value through the edited table, or the technician takes it anyway.
    bool SetPointShiftsAccepted();

    // Gives the link back to the main polling, once.
    void ReleaseLink();

    UnitSession* m_session;
    Prompter& m_prompter;
    const CalParams m_handedIn;  // the record as the window got it
    LinTableEditor m_editor;
    TablePoller* m_poller = nullptr;  // the session's; none without a session
    bool m_inPointsHandler = false;

    std::map<int, QWidget*> m_controls;
    NumEdit* m_edits[MAX_POINTS][TABLE_COLUMNS] = {};
    QPushButton* m_capture[MAX_POINTS] = {};
    QLabel* m_units[MAX_POINTS] = {};
    QLineEdit* m_editPoints = nullptr;
    QLineEdit* m_editStatus = nullptr;
    QLineEdit* m_editPointerPos = nullptr;
    QPointer<CurveWindow> m_curveWnd;
};

// Runs the window modally on the link and the record, as "Lin.table" does
// (the caller saves/loads its form); while it runs, `*shownIn` (when given)
// names it, for the caller's timer to hand the steps to. Does nothing while a
// request is pending. Returns true when OK was pressed;
// the record then holds the window's table. `runModal` replaces exec() (tests).
bool RunLinTableWindow(QWidget* parent, UnitSession& session, CalParams& record, Prompter& prompter,
                       const std::function<int(QDialog&)>& runModal = {}, StepView** shownIn = nullptr);
