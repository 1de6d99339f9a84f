#pragma once
// "Transfer curve": the gauge reading and the output current over the pointer's
// travel, with the table points, the 0 % and 100 % FS positions, the relays and
// the damping switch with their hysteresis, and a marker at the live pointer
// position. It shows the record as the form stands (what Write or OK would
// hand on), and follows it a few times a second; the live marker comes from the
// values the polling already brings. Everything it shows is computed by
// ComputeTransferCurve; the window only draws.

#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "model/TransferCurve.h"

inline constexpr char CURVE_CAPTION[] = "Transfer curve";
constexpr int CURVE_REFRESH_MS = 200;

// What the curve is drawn from, asked for on every refresh.
struct CurveInput {
    CalParams params{};
    LivePosition live;
};
using CurveSource = std::function<CurveInput()>;

// The plot itself.
class CCurvePlot : public QWidget {
    Q_OBJECT
public:
    explicit CCurvePlot(QWidget* parent = nullptr);
    void SetCurve(const TransferCurve& curve);
    const TransferCurve& Curve() const { return m_curve; }
    QSize sizeHint() const override { return QSize(720, 460); }
    QSize minimumSizeHint() const override { return QSize(420, 300); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TransferCurve m_curve;
};

class CCurveWnd : public QDialog {
    Q_OBJECT
public:
    CCurveWnd(CurveSource source, QWidget* parent = nullptr);

    CCurvePlot* Plot() const { return m_plot; }
    QTimer& Timer() { return m_timer; }
    // Number of times the curve was computed anew (the input had changed).
    int Recomputed() const { return m_nRecomputed; }

public slots:
    // Asks the source and redraws when anything changed.
    void Refresh();

private:
    CurveSource m_source;
    CCurvePlot* m_plot = nullptr;
    QTimer m_timer;
    bool m_bHaveInput = false;
    CurveInput m_last;
    int m_nRecomputed = 0;
};
