#pragma once
// "Transfer curve": the gauge reading and the output current over the pointer's
// travel, with the table points, the 0 % and 100 % FS positions, the relays and
// the damping switch with their hysteresis, and a marker at the live pointer
// position. It shows the record as the form stands (what Write or OK would
// hand on), and follows it a few times a second; the live marker comes from the
// values the polling already brings. Everything it shows is computed by
// ComputeTransferCurve; the window only draws.

#include <QColor>
#include <QDialog>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "model/form/TransferCurve.h"

inline constexpr char CURVE_CAPTION[] = "Transfer curve";
constexpr int CURVE_REFRESH_MS = 200;

// What the curve is drawn from, asked for on every refresh.
struct CurveInput {
    CalParams params{};
    LivePosition live;
};
using CurveSource = std::function<CurveInput()>;

// A label the plot placed, in its background box.
struct CurveLabel {
    QString text;
    QRectF box;
    QColor color;
    bool framed = false;  // the pointer's reading, boxed in its colour
};

// Where the last paint put things, in the plot's pixels.
struct CurveDrawing {
    QRectF area;                              // the plot frame
    QString message;                          // the table check's verdict, empty when it passes
    QRectF messageBox;                        // the room it was given, wrapped to the width
    std::vector<CurveLabel> labels;           // placed to stay clear of everything else
    std::vector<QRectF> fixedTexts;           // tick labels, axis titles, legend
    std::vector<std::vector<QPointF>> lines;  // curves, set points, FS positions, error current, pointer
    std::vector<QRectF> marks;                // table points and the pointer's marks
};

// The plot itself.
class CurvePlot : public QWidget {
    Q_OBJECT
public:
    explicit CurvePlot(QWidget* parent = nullptr);
    void SetCurve(const TransferCurve& curve);
    const TransferCurve& Curve() const { return m_curve; }
    const CurveDrawing& Drawing() const { return m_drawing; }
    QSize sizeHint() const override { return QSize(720, 460); }
    QSize minimumSizeHint() const override { return QSize(420, 300); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Decides where everything goes for the widget's size and font.
    CurveDrawing LayOut() const;

    TransferCurve m_curve;
    CurveDrawing m_drawing;
};

class CurveWindow : public QDialog {
    Q_OBJECT
public:
    CurveWindow(CurveSource source, QWidget* parent = nullptr);

    CurvePlot* Plot() const { return m_plot; }
    QTimer& Timer() { return m_timer; }
    // Number of times the curve was computed anew (the input had changed).
    int Recomputed() const { return m_recomputed; }

public slots:
    // Asks the source and redraws when anything changed.
    void Refresh();

private:
    CurveSource m_source;
    CurvePlot* m_plot = nullptr;
    QTimer m_timer;
    bool m_haveInput = false;
    CurveInput m_last;
    int m_recomputed = 0;
};
