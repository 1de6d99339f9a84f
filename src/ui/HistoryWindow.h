#pragma once
// "Calibration history": the units known to the history with their last
// calibration, verdict and due date (overdue and due soon marked), narrowed by
// serial number, type or tag; the chosen unit's jobs, a job's record issued
// again as PDF, and the drift of each test point across the unit's jobs with
// the tolerance band; and on a page of its own, the register's reference
// standards and every check made with the chosen one. What it shows is decided by HistoryBrowser
// (session/HistoryView.h); the window only lays it out and draws.

#include <QAbstractTableModel>
#include <QDialog>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "session/HistoryView.h"

class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QPushButton;
class QTableView;
class QTableWidget;

inline constexpr char HISTORY_CAPTION[] = "Calibration history";
inline constexpr char HISTORY_MENU_TEXT[] = "&History...";
inline constexpr char HISTORY_FILTER_HINT[] = "Filter by serial no., type or tag";
inline constexpr char HISTORY_RECORD_BUTTON[] = "Record (PDF)...";
inline constexpr char HISTORY_REFERENCES_TAB[] = "Reference standards";
inline constexpr char HISTORY_REGISTER_EMPTY[] =
    "The register is empty: vornel-cli references add ID --certificate C --due YYYY-MM-DD enters a standard.";

// Where the last paint put things, in the plot's pixels.
struct DriftDrawing {
    QRectF area;                              // the plot frame
    QRectF band;                              // the tolerance band
    std::vector<std::vector<QPointF>> lines;  // one per test point
    std::vector<QRectF> labels;               // each line's target, placed clear of the rest
    QString message;                          // shown instead of a chart, "" with one
};

// The drift per test point over the unit's jobs.
class DriftPlot : public QWidget {
    Q_OBJECT
public:
    explicit DriftPlot(QWidget* parent = nullptr);
    void SetChart(const DriftChart& chart);
    const DriftChart& Chart() const { return m_chart; }
    const DriftDrawing& Drawing() const { return m_drawing; }
    QSize sizeHint() const override { return QSize(640, 300); }
    QSize minimumSizeHint() const override { return QSize(360, 200); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DriftDrawing LayOut() const;

    DriftChart m_chart;
    DriftDrawing m_drawing;
};

// The units' rows as the browser has them: a model, so that a history of
// 100 000 units makes no widget per cell.
class HistoryUnitsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HistoryUnitsModel(const HistoryBrowser& browser, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_browser(browser) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The browser's rows changed.
    void Reset();

private:
    const HistoryBrowser& m_browser;
};

class QTimer;

class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    // `logFolder`: the session log's (the history is beside it); `today`: "YYYY-MM-DD".
    // `timeouts` bound the plant's history server's answers (read on a thread).
    HistoryWindow(const std::string& logFolder, const std::string& today, Prompter& prompter, QWidget* parent = nullptr,
                  PlantTimeouts timeouts = {});

    const HistoryBrowser& Browser() const { return m_browser; }
    QLineEdit* FilterEdit() const { return m_filter; }
    QTableView* Units() const { return m_units; }
    QTableWidget* Jobs() const { return m_jobs; }
    QComboBox* DriftKind() const { return m_kind; }
    QPushButton* RecordButton() const { return m_record; }
    DriftPlot* Plot() const { return m_plot; }
    QLabel* MessageLabel() const { return m_message; }
    // Which history is shown (the plant's or this station's) and why.
    QLabel* SourceLabel() const { return m_source; }
    // Whether the plant's history is still being read.
    bool PlantLoading() const { return m_browser.PlantLoading(); }
    // What the last record written says: where it went.
    QLabel* ResultLabel() const { return m_result; }
    // The units' page and the reference standards' page.
    QTabWidget* Tabs() const { return m_tabs; }
    QComboBox* StandardChoice() const { return m_standard; }
    QLineEdit* SinceEdit() const { return m_since; }
    QTableWidget* StandardChecks() const { return m_checks; }
    // Why the register or a standard's checks cannot be shown, or that there are none.
    QLabel* ReferenceLabel() const { return m_referenceNote; }

public slots:
    // Asks the store (and the plant's history server when one is set) again and shows what it holds.
    void Reload();
    // Writes the chosen job's record as a PDF.
    void OnRecord();

private:
    void ShowUnits();
    void PollPlant();
    void OnUnitChosen();
    void ShowDrift();
    QWidget* ReferencesPage();
    void ShowRegister();
    void ShowStandardChecks();

    HistoryBrowser m_browser;
    Prompter& m_prompter;
    PlantTimeouts m_timeouts;
    QLineEdit* m_filter = nullptr;
    HistoryUnitsModel* m_unitsModel = nullptr;
    QTableView* m_units = nullptr;
    QTableWidget* m_jobs = nullptr;
    QComboBox* m_kind = nullptr;
    QPushButton* m_record = nullptr;
    DriftPlot* m_plot = nullptr;
    QLabel* m_source = nullptr;
    QLabel* m_message = nullptr;
    QTimer* m_plantTimer = nullptr;
    QLabel* m_result = nullptr;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_standard = nullptr;
    QLineEdit* m_since = nullptr;
    QTableWidget* m_checks = nullptr;
    QLabel* m_referenceNote = nullptr;
};
