/*
 * Shows what a HistoryBrowser holds as tables and a drawn drift chart, and writes a chosen job's
 * record as a PDF. The browser keeps the current choice, so the handlers first hand it the new
 * filter, row or standard and then read the resulting rows back. A refresh runs downwards: the
 * unit list is reset, which empties the choice, then the jobs table is filled, then the chart. The
 * plant's history comes later than the station's own, and its arrival sends the unit list through
 * the same refresh. The plot works out its geometry separately from painting, so the positions can
 * be read without a paint.
 */
#include "ui/HistoryWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "files/CalFile.h"
#include "files/FileAccess.h"
#include "model/form/LabelPlacer.h"
#include "ui/FileErrorText.h"
#include "ui/Prompter.h"
#include "ui/RecordPdf.h"

namespace {

// Mostly transparent (alpha 40 of 255), because the band is filled over the grid lines and they
// have to show through.
const QColor BAND_COLOR(0, 145, 60, 40);
const QColor BAND_EDGE(0, 145, 60);
const QColor GRID_COLOR(225, 225, 225);
// Marks units that are overdue or due now, and also the reference standards that carry a mark.
const QColor OVERDUE_COLOR(255, 205, 205);
const QColor SOON_COLOR(255, 240, 190);
// One colour per test point, in turn.
const QColor LINE_COLORS[] = {QColor(0, 70, 200),  QColor(215, 0, 0),   QColor(235, 130, 0), QColor(140, 60, 190),
                              QColor(0, 145, 150), QColor(120, 90, 40), QColor(220, 0, 120), QColor(60, 60, 60)};
// Used both for the box that keeps labels off a point and for the circle painted there, so the two
// agree.
constexpr double POINT_RADIUS = 3.5;
constexpr double LINE_CLEARANCE = 2.0;
constexpr double TEXT_SPACING = 6.0;
constexpr char DRIFT_NONE[] = "No drift yet: a unit drifts between two of its jobs with checks.";

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The label placer has its own point and rectangle types; these convert to and from Qt's. A
// QRectF's right and bottom are its true edges, so nothing is lost by a pixel on the way.
PlotPoint ToPlot(const QPointF& p) { return PlotPoint{p.x(), p.y()}; }
PlotRect ToPlot(const QRectF& r) { return PlotRect{r.left(), r.top(), r.right(), r.bottom()}; }
QRectF ToQt(const PlotRect& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

// Maps chart values to pixels inside the frame. It refers to the chart instead of copying it, so
// it must not outlive the chart it was made from.
struct Scale {
    QRectF area;
    const DriftChart& c;
    double X(int column) const {
        // Columns are spread from edge to edge, so n columns have n - 1 gaps: with 5 columns on a
        // width of 400, column 2 lies 200 right of the left edge. The minimum of 1 avoids dividing
        // by zero for a single column, which then sits on the left edge.
        const int n = std::max<int>(static_cast<int>(c.columns.size()) - 1, 1);
        return area.left() + area.width() * column / n;
    }
    // Pixels grow downwards, so the value is measured up from the bottom. With low -2, high 2 and
    // a height of 200, the value 1 lies 3/4 of the way up, 150 above the bottom. Needs high and
    // low to differ.
    double Y(double v) const { return area.bottom() - (v - c.low) / (c.high - c.low) * area.height(); }
};

// Used for measuring a label as well as for drawing it, so the box fits its text; 12 becomes
// "12.0".
QString TargetText(double target) { return QString::number(target, 'f', 1); }

// Makes a cell that can be selected but not edited, as the editable flag is left out. The table
// takes ownership of it through setItem.
QTableWidgetItem* Cell(const std::string& text) {
    auto* item = new QTableWidgetItem(Text(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// The number of entries is the model's column count, so a heading added here needs its case in
// UnitCell. The last one, without a heading, holds the due mark.
const char* const UNIT_HEADINGS[] = {"Serial no.", "Type", "Tag", "Last calibration", "Verdict", "Due", ""};

// The cells of a unit's row, in UNIT_HEADINGS' order.
std::string UnitCell(const UnitDue& u, int column) {
    switch (column) {
        case 0:
            return u.serial;
        case 1:
            return u.type;
        case 2:
            return u.tag;
        case 3:
            return u.lastDate;
        case 4:
            return u.lastVerdict;
        case 5:
            // A unit without a due date reads "now" instead of an empty cell.
            return u.dueDate.empty() ? std::string("now") : u.dueDate;
        default:
            return DueMark(u);
    }
}

// At most one whole row can be selected, which OnUnitChosen relies on when it takes the first
// selected row as the unit.
void SetUpView(QTableView& table) {
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.verticalHeader()->hide();
    table.horizontalHeader()->setStretchLastSection(true);
    // Column widths from the first rows only: a long list is not measured whole.
    table.horizontalHeader()->setResizeContentsPrecision(200);
}

// The same behaviour for the tables that own their items. The number of headings fixes the number
// of columns, and the rows filled in later must follow their order.
void SetUp(QTableWidget& table, const QStringList& headings) {
    table.setColumnCount(static_cast<int>(headings.size()));
    table.setHorizontalHeaderLabels(headings);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.verticalHeader()->hide();
    table.horizontalHeader()->setStretchLastSection(true);
}

}  // namespace

// A valid parent means a cell, and cells of a flat table have no children, hence 0.
int HistoryUnitsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_browser.Rows().size());
}

int HistoryUnitsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(UNIT_HEADINGS));
}

QVariant HistoryUnitsModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the browser's present list, since that list can change before
    // Reset tells the view.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const UnitDue& u = m_browser.Rows()[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return Text(UnitCell(u, index.column()));
    // The colour depends on the state alone, not on the column, so the whole row is tinted. Units
    // in other states fall through to the view's own background.
    if (role == Qt::BackgroundRole) {
        if (u.state == DueState::Overdue || u.state == DueState::DueNow) return OVERDUE_COLOR;
        if (u.state == DueState::DueSoon) return SOON_COLOR;
    }
    return {};
}

QVariant HistoryUnitsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The section is checked before it indexes UNIT_HEADINGS.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return QString::fromLatin1(UNIT_HEADINGS[section]);
}

// Nothing stands between the two calls because the model keeps no rows of its own: the browser has
// changed already, and the views are told to read everything again.
void HistoryUnitsModel::Reset() {
    beginResetModel();
    endResetModel();
}

// Tells Qt not to clear the background before a paint, so paintEvent must cover the whole widget
// itself; its white fill does that.
DriftPlot::DriftPlot(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// The layout is made here too, so that Drawing() fits the new chart before the next paint.
void DriftPlot::SetChart(const DriftChart& chart) {
    m_chart = chart;
    m_drawing = LayOut();
    update();
}

// Derives positions from the chart, the font and the widget's size and changes nothing, so it can
// be called at any time.
DriftDrawing DriftPlot::LayOut() const {
    const DriftChart& c = m_chart;
    const QFontMetrics fm(font());
    DriftDrawing d;
    // Half a date's width to the right: the last column's date is centred on the frame's edge.
    const double halfDate = fm.horizontalAdvance(QStringLiteral("0000-00-00")) / 2.0 + 8;
    // The margins leave room for the tick labels on the left, the title above, and the dates and
    // axis title below. With a date 70 wide, halfDate is 43, giving 64 on the left and 43 on the
    // right.
    d.area = QRectF(rect()).adjusted(std::max(64.0, halfDate), fm.height() + 8, -halfDate, -3.2 * fm.height());
    // Leaves before a Scale is made, as an empty chart has no range to map. The message also tells
    // paintEvent to draw nothing else.
    if (c.Empty()) {
        d.message = QString::fromLatin1(DRIFT_NONE);
        return d;
    }
    const Scale s{d.area, c};
    // The positive tolerance gives the top edge, because larger values have smaller y.
    d.band = QRectF(QPointF(d.area.left(), s.Y(c.tolerance)), QPointF(d.area.right(), s.Y(-c.tolerance)));
    LabelPlacer placer(LINE_CLEARANCE, TEXT_SPACING);
    // The band's edges are entered as lines for the labels to keep clear of.
    placer.AddLine(ToPlot(d.band.topLeft()), ToPlot(d.band.topRight()));
    placer.AddLine(ToPlot(d.band.bottomLeft()), ToPlot(d.band.bottomRight()));
    for (const DriftLine& line : c.lines) {
        std::vector<QPointF> points;
        std::vector<PlotPoint> plotted;
        for (std::size_t i = 0; i < line.drift.size(); ++i) {
            // step[i] is the column of drift[i], so a line may skip jobs; step needs at least as
            // many entries as drift.
            points.emplace_back(s.X(line.step[i]), s.Y(line.drift[i]));
            plotted.push_back(ToPlot(points.back()));
            placer.AddMark(ToPlot(QRectF(points.back().x() - POINT_RADIUS, points.back().y() - POINT_RADIUS,
                                         2 * POINT_RADIUS, 2 * POINT_RADIUS)));
        }
        placer.AddPolyline(plotted);
        d.lines.push_back(std::move(points));
    }
    // Each line's target beside its last point, clear of the others.
    const double h = fm.height() + 2;
    const PlotRect inside = ToPlot(d.area);
    // A second loop, so that the points and lines of the whole chart are known to the placer
    // before the first label is placed.
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // Needs at least one point in the line, as back() on an empty vector is undefined.
        const QPointF end = d.lines[i].back();
        const double w = fm.horizontalAdvance(TargetText(c.lines[i].target)) + 6;
        std::vector<PlotRect> candidates;
        // Offers places nearest to the point first, to its left and then its right, moving away in
        // steps of half a label height, up before down. With h = 17, row 1 shifts by 8.5 and row 8
        // by 68. For row 0 both signs give the same pair. A point in the last column lies on the
        // frame's edge, so its right-hand boxes fall outside the frame.
        for (int row = 0; row <= 8; ++row)
            for (int sign : {-1, 1}) {
                const double top = end.y() - h / 2 + sign * row * h / 2;
                candidates.push_back(BoxAt(end.x() - w - POINT_RADIUS - 2, top, w, h));
                candidates.push_back(BoxAt(end.x() + POINT_RADIUS + 2, top, w, h));
            }
        d.labels.push_back(ToQt(placer.Place(candidates, inside)));
    }
    return d;
}

void DriftPlot::paintEvent(QPaintEvent*) {
    // Laid out again because the size or font may have changed since SetChart; Drawing() then
    // matches what is on the screen.
    m_drawing = LayOut();
    const DriftChart& c = m_chart;
    const DriftDrawing& d = m_drawing;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm = p.fontMetrics();
    // A message is set only for an empty chart, so the code below can count on having something to
    // scale.
    if (!d.message.isEmpty()) {
        p.setPen(Qt::darkGray);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, d.message);
        return;
    }
    const Scale s{d.area, c};
    // What is drawn later covers what came before: grid, band, zero line, then the drift lines
    // with their labels, and the frame last.
    p.setPen(QPen(GRID_COLOR, 1));
    for (const AxisTick& t : c.ticks)
        p.drawLine(QPointF(d.area.left(), s.Y(t.value)), QPointF(d.area.right(), s.Y(t.value)));
    p.fillRect(d.band, BAND_COLOR);
    p.setPen(QPen(BAND_EDGE, 1.2, Qt::DashLine));
    p.drawLine(d.band.topLeft(), d.band.topRight());
    p.drawLine(d.band.bottomLeft(), d.band.bottomRight());
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(d.area.left(), s.Y(0)), QPointF(d.area.right(), s.Y(0)));
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        // The colours start over after the eighth line, so the ninth has the first one's.
        const QColor color = LINE_COLORS[i % std::size(LINE_COLORS)];
        p.setPen(QPen(color, 2));
        // Written as k + 1 < size so that the unsigned size is never reduced below zero; a line of
        // one point simply has no segments.
        for (std::size_t k = 0; k + 1 < d.lines[i].size(); ++k) p.drawLine(d.lines[i][k], d.lines[i][k + 1]);
        p.setBrush(Qt::white);
        p.setPen(QPen(color, 1.5));
        // Drawn after the segments, so the white filling hides where they meet inside the circle.
        for (const QPointF& q : d.lines[i]) p.drawEllipse(q, POINT_RADIUS, POINT_RADIUS);
        // Without this the frame's drawRect further down would be filled white and cover the
        // chart.
        p.setBrush(Qt::NoBrush);
        // A nearly opaque plate keeps the text readable where a grid or drift line runs under it.
        // The text takes the line's colour from the pen still set.
        p.fillRect(d.labels[i], QColor(255, 255, 255, 230));
        p.drawText(d.labels[i], Qt::AlignCenter, TargetText(c.lines[i].target));
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(d.area);
    for (const AxisTick& t : c.ticks) {
        const QString label = Text(t.label);
        // Right-aligned, ending 5 pixels before the frame. drawText takes the baseline, so it is
        // lowered by about half the ascent to centre the text on its grid line.
        p.drawText(QPointF(d.area.left() - fm.horizontalAdvance(label) - 5, s.Y(t.value) + fm.ascent() / 2.0 - 1),
                   label);
    }
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
        const QString label = Text(c.columns[i]);
        p.drawText(
            QPointF(s.X(static_cast<int>(i)) - fm.horizontalAdvance(label) / 2.0, d.area.bottom() + fm.height() + 2),
            label);
    }
    // The unit is filled in before the tolerance. Its "% of" has no digit after the sign, so the
    // second arg does not take it for a placeholder.
    const QString title = QStringLiteral(
                              "Drift per test point (as found minus as left before) [%1]; band: tolerance %2")
                              .arg(c.current ? QStringLiteral("% of the current span")
                                             : QStringLiteral("% of the gauge span"))
                              .arg(QString::number(c.tolerance, 'g', 4));
    p.drawText(QPointF(d.area.left(), fm.ascent() + 2), title);
    const QString xTitle = QStringLiteral("As-found check of each job");
    p.drawText(QPointF(d.area.center().x() - fm.horizontalAdvance(xTitle) / 2.0, height() - fm.descent() - 2), xTitle);
}

// Creates the widgets, then connects them, and calls Reload last because it fills widgets of both
// pages and may start the timer.
HistoryWindow::HistoryWindow(const std::string& logFolder, const std::string& today, Prompter& prompter,
                             QWidget* parent, PlantTimeouts timeouts)
    : QDialog(parent), m_browser(logFolder, today), m_prompter(prompter), m_timeouts(timeouts) {
    setWindowTitle(QString::fromLatin1(HISTORY_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    // The window deletes itself when closed, so it must be created with new, and pointers to it
    // end with the closing.
    setAttribute(Qt::WA_DeleteOnClose);

    m_source = new QLabel(this);
    m_source->setWordWrap(true);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QString::fromLatin1(HISTORY_FILTER_HINT));
    m_filter->setClearButtonEnabled(true);
    m_unitsModel = new HistoryUnitsModel(m_browser, this);
    m_units = new QTableView(this);
    m_units->setModel(m_unitsModel);
    SetUpView(*m_units);
    m_jobs = new QTableWidget(this);
    SetUp(*m_jobs, {QStringLiteral("Job"), QStringLiteral("Opened"), QStringLiteral("Technician"),
                    QStringLiteral("Station"), QStringLiteral("State"), QStringLiteral("As found"),
                    QStringLiteral("As left"), QStringLiteral("Certificate"), QStringLiteral("Rev.")});
    m_record = new QPushButton(QString::fromLatin1(HISTORY_RECORD_BUTTON), this);
    m_record->setEnabled(false);
    m_kind = new QComboBox(this);
    // The order counts: ShowDrift takes index 1 to mean the output current.
    m_kind->addItems({QStringLiteral("Gauge reading"), QStringLiteral("Output current")});
    m_plot = new DriftPlot(this);

    auto* unitsPane = new QWidget(this);
    auto* unitsLayout = new QVBoxLayout(unitsPane);
    unitsLayout->setContentsMargins(0, 0, 0, 0);
    unitsLayout->addWidget(m_filter);
    unitsLayout->addWidget(m_units);
    auto* jobsPane = new QWidget(this);
    auto* jobsLayout = new QVBoxLayout(jobsPane);
    jobsLayout->setContentsMargins(0, 0, 0, 0);
    jobsLayout->addWidget(m_jobs);
    auto* jobButtons = new QHBoxLayout;
    jobButtons->addWidget(m_record);
    m_result = new QLabel(this);
    jobButtons->addWidget(m_result, 1);
    jobButtons->addWidget(new QLabel(QStringLiteral("Drift of:"), this));
    jobButtons->addWidget(m_kind);
    jobsLayout->addLayout(jobButtons);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(unitsPane);
    splitter->addWidget(jobsPane);
    splitter->addWidget(m_plot);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(splitter, QStringLiteral("Units"));
    // Creates the reference page's widgets, which Reload needs.
    m_tabs->addTab(ReferencesPage(), QString::fromLatin1(HISTORY_REFERENCES_TAB));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_source);
    layout->addWidget(m_message);
    layout->addWidget(m_tabs);
    resize(820, 760);

    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_browser.SetFilter(text.toStdString());
        ShowUnits();
    });
    // Must follow setModel, which gives the view a new selection model.
    connect(m_units->selectionModel(), &QItemSelectionModel::selectionChanged, this, &HistoryWindow::OnUnitChosen);
    connect(m_jobs, &QTableWidget::itemSelectionChanged, this,
            [this] { m_record->setEnabled(!m_jobs->selectedItems().isEmpty()); });
    connect(m_kind, &QComboBox::currentIndexChanged, this, &HistoryWindow::ShowDrift);
    connect(m_record, &QPushButton::clicked, this, &HistoryWindow::OnRecord);
    // The plant's history is read on a thread; the timer only looks whether it has come.
    m_plantTimer = new QTimer(this);
    m_plantTimer->setInterval(100);
    connect(m_plantTimer, &QTimer::timeout, this, &HistoryWindow::PollPlant);
    Reload();
}

void HistoryWindow::PollPlant() {
    // Until the browser reports an outcome the timer keeps running and the window stays as it is.
    if (!m_browser.PollPlant()) return;
    m_plantTimer->stop();
    m_source->setText(Text(m_browser.Source()));
    ShowUnits();
}

void HistoryWindow::Reload() {
    // The plant's history is asked again too; this station's shows meanwhile.
    if (!m_browser.PlantLoading()) m_browser.StartPlant(m_timeouts);
    m_source->setText(Text(m_browser.Source()));
    // Asked again after StartPlant, so the timer runs only when there is something to wait for.
    if (m_browser.PlantLoading()) m_plantTimer->start();
    m_browser.Reload();
    // A failure takes precedence over a note, and with neither the label is hidden.
    const std::string said = m_browser.Failed() ? m_browser.Message() : m_browser.Note();
    m_message->setText(Text(said));
    m_message->setVisible(!said.empty());
    m_filter->setEnabled(!m_browser.Failed());
    ShowUnits();
    ShowRegister();
}

QWidget* HistoryWindow::ReferencesPage() {
    auto* page = new QWidget(this);
    m_standard = new QComboBox(page);
    m_standard->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_since = new QLineEdit(page);
    m_since->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    m_since->setToolTip(QStringLiteral("Only the checks from this date on; empty for all"));
    m_since->setClearButtonEnabled(true);
    // Wide enough for a date in the field's font, with 48 pixels to spare for the frame and the
    // clear button.
    m_since->setMaximumWidth(QFontMetrics(m_since->font()).horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    m_referenceNote = new QLabel(page);
    m_referenceNote->setWordWrap(true);
    m_checks = new QTableWidget(page);
    SetUp(*m_checks,
          {QStringLiteral("Time (UTC)"), QStringLiteral("Stage"), QStringLiteral("Verdict"), QStringLiteral("Type"),
           QStringLiteral("Serial no."), QStringLiteral("Station"), QStringLiteral("Seq."),
           QStringLiteral("Technician"), QStringLiteral("Certificate"), QStringLiteral("Certificate due"), QString()});
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Checks made with:"), page));
    choice->addWidget(m_standard, 1);
    choice->addWidget(new QLabel(QStringLiteral("from:"), page));
    choice->addWidget(m_since);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choice);
    layout->addWidget(m_referenceNote);
    layout->addWidget(m_checks, 1);
    connect(m_standard, &QComboBox::currentIndexChanged, this, &HistoryWindow::ShowStandardChecks);
    connect(m_since, &QLineEdit::textChanged, this, &HistoryWindow::ShowStandardChecks);
    return page;
}

void HistoryWindow::ShowRegister() {
    {
        // Clearing the list and adding its first item both change the current index, and each
        // change would run ShowStandardChecks on a half-filled list. The blocker ends with this
        // scope, and the checks are then shown once below.
        const QSignalBlocker quiet(m_standard);
        m_standard->clear();
        const int count = static_cast<int>(m_browser.Standards().size());
        for (int i = 0; i < count; ++i) {
            m_standard->addItem(Text(m_browser.StandardText(i)));
            // Retired or overdue: a standard whose checks an auditor may have to look at again.
            if (!m_browser.StandardMark(i).empty()) m_standard->setItemData(i, OVERDUE_COLOR, Qt::BackgroundRole);
        }
    }
    m_standard->setEnabled(m_standard->count() > 0);
    m_since->setEnabled(m_standard->count() > 0);
    ShowStandardChecks();
}

void HistoryWindow::ShowStandardChecks() {
    // Must come before StandardChecks and SelectedStandard are read, as it decides what they
    // return. With an empty list the index is -1.
    m_browser.SelectStandard(m_standard->currentIndex(), m_since->text().toStdString());
    m_checks->clearContents();
    const std::vector<ReferenceCheckRow>& rows = m_browser.StandardChecks();
    m_checks->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ReferenceCheckRow& c = rows[static_cast<std::size_t>(r)];
        // The check events name no job: the unit, station and sequence number find it.
        const std::string cells[] = {c.time,
                                     StageText(c),
                                     c.verdict,
                                     c.unitType,
                                     c.unitSerial,
                                     c.station,
                                     std::to_string(c.seq),
                                     c.user,
                                     c.certificate,
                                     c.due,
                                     c.overdue ? "used OVERDUE" : ""};
        // The cells follow the headings given in ReferencesPage, eleven of each; a new column has
        // to be added in both places.
        for (int k = 0; k < static_cast<int>(std::size(cells)); ++k) m_checks->setItem(r, k, Cell(cells[k]));
    }
    m_checks->resizeColumnsToContents();
    std::string note = m_browser.ReferenceMessage();
    // A message from the browser is a fault and is shown as it stands, in red. Only without one
    // may the hint about an empty register or the line about missing checks take its place, such
    // as "No check was taken with T-7".
    const bool fault = !note.empty();
    const ReferenceStandard* standard = m_browser.SelectedStandard();
    if (!fault && !m_browser.Failed() && m_browser.Standards().empty()) note = HISTORY_REGISTER_EMPTY;
    if (!fault && standard != nullptr && rows.empty()) {
        note = "No check was taken with " + standard->id;
        if (!m_since->text().trimmed().isEmpty()) note += " since " + m_since->text().trimmed().toStdString();
    }
    m_referenceNote->setText(Text(note));
    // The empty style sheet removes the red left by an earlier fault.
    m_referenceNote->setStyleSheet(fault ? QStringLiteral("color: #b00000") : QString());
    m_referenceNote->setVisible(!note.empty());
}

void HistoryWindow::ShowUnits() {
    m_unitsModel->Reset();  // clears the selection: no unit chosen
    m_units->resizeColumnsToContents();
    // Called by hand because a selection model cleared by a model reset emits no selectionChanged;
    // the jobs and the chart would otherwise still show the previous unit.
    OnUnitChosen();
}

void HistoryWindow::OnUnitChosen() {
    const QModelIndexList chosen = m_units->selectionModel()->selectedRows();
    // -1 stands for no unit. The jobs and the chart read below depend on this choice, so it comes
    // first.
    m_browser.SelectRow(chosen.isEmpty() ? -1 : chosen.front().row());
    // Keeps the refilling from running the handler that switches the record button; the button is
    // set explicitly further down.
    const QSignalBlocker quiet(m_jobs);
    m_jobs->clearContents();
    const std::vector<HistoryJobRow>& rows = m_browser.JobRowsOfUnit();
    m_jobs->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const HistoryJobRow& j = rows[static_cast<std::size_t>(r)];
        // In the order of the headings set in the constructor. A revision of 0 leaves its cell
        // empty instead of showing "0".
        const std::string cells[] = {
            j.id,      j.opened,      j.user,
            j.station, j.state,       j.asFound,
            j.asLeft,  j.certificate, j.revision > 0 ? std::to_string(j.revision) : std::string()};
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) m_jobs->setItem(r, c, Cell(cells[c]));
    }
    m_jobs->resizeColumnsToContents();
    m_record->setEnabled(false);
    // Asked after SelectRow, so a failure met while choosing a unit is shown as well. The label is
    // not hidden here; Reload does that.
    if (m_browser.Failed()) {
        m_message->setText(Text(m_browser.Message()));
        m_message->show();
    }
    ShowDrift();
}

void HistoryWindow::ShowDrift() { m_plot->SetChart(m_browser.Chart(m_kind->currentIndex() == 1)); }

void HistoryWindow::OnRecord() {
    const QList<QTableWidgetItem*> chosen = m_jobs->selectedItems();
    if (chosen.isEmpty()) return;
    // The table's row serves as the index into the browser's jobs. This holds because the rows
    // were filled in that order and sorting is not switched on.
    const int index = chosen.front()->row();
    const HistoryJobRow& job = m_browser.JobRowsOfUnit()[static_cast<std::size_t>(index)];
    FileDialogRequest request;
    request.filter = QStringLiteral("PDF documents (*.pdf)|*.pdf|All files (*.*)|*.*||");
    request.defaultSuffix = QStringLiteral("pdf");
    // A job without a certificate is named after the unit: serial "A17" suggests "A17-record".
    const std::string name = job.certificate.empty() ? m_browser.Selected()->serial + "-record" : job.certificate;
    request.initialName = Text(name);
    const std::optional<QString> path = m_prompter.SaveFile(this, request);
    if (!path) return;
    const std::string file = path->toStdString();
    // The question is put only when the file exists, and any answer but Yes leaves it untouched.
    if (IsExistingFile(file) &&
        m_prompter.Message(this, windowTitle(), QString::fromLatin1(MSG_ALREADY_EXISTS), PromptIcon::Warning,
                           PromptButtons::YesNo, PromptAnswer::Yes) != PromptAnswer::Yes)
        return;
    const JobDocument document = m_browser.DocumentOfJob(index);
    // An issued record is rendered from its own data. Otherwise the PDF is made from the summary's
    // HTML and carries the summary's time, read as an ISO date, instead of the present one.
    const QByteArray pdf = document.issued ? RecordPdf(*document.issued)
                                           : RecordPdf(document.summaryHtml,
                                                       QDateTime::fromString(Text(document.summaryTime), Qt::ISODate));
    std::string reason;
    if (!WriteOutputFile(file, pdf.toStdString(), OutputUse::FileOrStream, &reason)) {
        // Clears the line about an earlier record, so that it is not taken for the outcome of this
        // failed attempt.
        m_result->clear();
        m_prompter.Error(this, windowTitle(), FileErrorText(MSG_CANNOT_OPEN, *path, reason));
        return;
    }
    if (document.issued) {
        // Both values go into one arg call, which replaces them in a single pass, so a "%2" within
        // the job's id is not mistaken for a placeholder.
        m_result->setText(QStringLiteral("Record of %1 written to %2").arg(Text(job.id), *path));
    } else {
        // Says that a summary was written in place of the record, with the browser's note in
        // brackets.
        m_result->setText(
            QStringLiteral("Summary of %1 written to %2 (%3)").arg(Text(job.id), *path, Text(document.note)));
    }
}
