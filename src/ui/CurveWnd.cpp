/*
 * Draws a transfer curve in a non-modal window and keeps it current. A timer drives Refresh, which
 * asks the source for the input and, if it differs from the last one, has ComputeTransferCurve
 * turn it into a curve that SetCurve hands to the plot. SetCurve schedules a repaint, and
 * paintEvent draws from the stored curve alone. Scale turns travel, reading and current into
 * pixels for all drawing steps. The steps run from back to front, so a later one covers an earlier
 * one.
 */
#include "ui/CurveWnd.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

const QColor READING_COLOR(0, 70, 200);
const QColor CURRENT_COLOR(0, 135, 60);
const QColor FAIL_COLOR(215, 0, 0);
const QColor LIVE_COLOR(220, 0, 120);
const QColor GRID_COLOR(225, 225, 225);

// The damping switch shares the final return with values outside the enumeration, so there is a
// colour in every case.
QColor SwitchColor(SwitchKind kind) {
    switch (kind) {
        case SwitchKind::Relay1: return QColor(235, 130, 0);
        case SwitchKind::Relay2: return QColor(140, 60, 190);
        case SwitchKind::TimeSwitch: break;
    }
    return QColor(0, 145, 150);
}

// Latin-1 maps each byte to one character, so a byte above 0x7F, such as a degree sign, survives;
// read as UTF-8 it would be malformed.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Decides whether Refresh may skip the work. A new input that should change the picture has to be
// compared here, or the plot keeps its old state.
bool SameInput(const CurveInput& a, const CurveInput& b) {
    return SameParams(a.params, b.params) && a.live.valid == b.live.valid && a.live.pos == b.live.pos &&
           a.live.outC == b.live.outC;
}

// Maps the curve's values onto the plot area.
struct Scale {
    QRectF area;
    const TransferCurve& c;
    // Travel 0 falls on the left edge and travelMax on the right; travelMax must not be zero.
    double X(double travel) const { return area.left() + travel / c.travelMax * area.width(); }
    // Pixel rows grow downwards, hence the subtraction from the bottom. With a range of 0 to 10, a
    // reading of 2.5 lies a quarter of the height above the bottom edge. The two ends of the range
    // must differ.
    double YReading(double v) const {
        return area.bottom() - (v - c.readingMin) / (c.readingMax - c.readingMin) * area.height();
    }
    double YCurrent(double v) const {
        return area.bottom() - (v - c.currentMin) / (c.currentMax - c.currentMin) * area.height();
    }
};

// Draws one of the two series, lines first and symbols after, so the white-filled symbols cover
// the line ends.
void DrawSeries(QPainter& p, const Scale& s, bool current) {
    const TransferCurve& c = s.c;
    const QColor color = current ? CURRENT_COLOR : READING_COLOR;
    auto usable = [&](const CurvePoint& pt) { return pt.valid && (!current || pt.hasCurrent); };
    auto at = [&](const CurvePoint& pt) {
        return QPointF(s.X(pt.travel), current ? s.YCurrent(pt.currentMa) : s.YReading(pt.reading));
    };
    for (size_t i = 0; i + 1 < c.points.size(); ++i) {
        // A segment needs both ends usable, so an unusable point leaves a gap instead of being
        // bridged.
        if (!usable(c.points[i]) || !usable(c.points[i + 1])) continue;
        // failSegment is the index of the segment's first point: 3 marks the line from points[3]
        // to points[4], and failOnCurrent picks the series it belongs to.
        const bool failing = c.failSegment == static_cast<int>(i) && c.failOnCurrent == current;
        p.setPen(QPen(failing ? FAIL_COLOR : color, failing ? 3.5 : 2.0, failing ? Qt::DashLine : Qt::SolidLine));
        p.drawLine(at(c.points[i]), at(c.points[i + 1]));
    }
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::white);
    for (const CurvePoint& pt : c.points) {
        if (!usable(pt)) continue;
        const QPointF q = at(pt);
        if (current)
            p.drawRect(QRectF(q.x() - 3.5, q.y() - 3.5, 7, 7));
        else
            p.drawEllipse(q, 4.0, 4.0);
    }
    // The frame is drawn later with drawRect; a white brush left set here would fill it and wipe
    // out the plot.
    p.setBrush(Qt::NoBrush);
}

}  // namespace

CCurvePlot::CCurvePlot(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A curve from the factory defaults gives the plot something to draw before the first
    // SetCurve.
    m_curve = ComputeTransferCurve([] {
        CalParams p{};
        SetFactoryDefaults(p);
        return p;
    }(), LivePosition{});
}

void CCurvePlot::SetCurve(const TransferCurve& curve) {
    // The plot keeps its own copy, so the caller's curve may go away before the repaint that
    // update() schedules.
    m_curve = curve;
    update();
}

void CCurvePlot::paintEvent(QPaintEvent*) {
    const TransferCurve& c = m_curve;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm = p.fontMetrics();
    const int line = fm.height();
    // The side margins hold the tick labels and turned titles, the top one the verdict and FS
    // labels, the bottom one tick labels, title and legend. The vertical margins grow with the
    // font: a line height of 16 gives 56 pixels at the top.
    const QRectF area = QRectF(rect()).adjusted(64, 3.5 * line, -64, -4.2 * line);
    const Scale s{area, c};

    // Grid on the ticks.
    p.setPen(QPen(GRID_COLOR, 1));
    for (const AxisTick& t : c.travelTicks) p.drawLine(QPointF(s.X(t.value), area.top()), QPointF(s.X(t.value), area.bottom()));
    for (const AxisTick& t : c.readingTicks)
        p.drawLine(QPointF(area.left(), s.YReading(t.value)), QPointF(area.right(), s.YReading(t.value)));

    // Relays and the damping switch: hysteresis band, set point, name.
    p.save();
    // Keeps bands and names inside the plot; the restore below lifts the clip again for the labels
    // outside it.
    p.setClipRect(area);
    // Stacks the names upwards from the bottom, one line per shown switch, so close set points
    // don't overprint each other. Hidden switches take no row.
    int row = 0;
    for (const SwitchMark& m : c.switches) {
        if (!m.shown) continue;
        QColor color = m.active ? SwitchColor(m.kind) : QColor(150, 150, 150);
        QColor band = color;
        band.setAlpha(45);
        const double x0 = s.X(std::max(m.bandFrom, 0));
        const double x1 = s.X(m.bandTo);
        // At least one pixel wide, so a switch without hysteresis still shows. The set point line
        // stands at the band's upper end.
        p.fillRect(QRectF(x0, area.top(), std::max(x1 - x0, 1.0), area.height()), band);
        p.setPen(QPen(color, 1.5, m.active ? Qt::DashLine : Qt::DotLine));
        p.drawLine(QPointF(x1, area.top()), QPointF(x1, area.bottom()));
        const QString name = Text(m.label) + QStringLiteral("  %1").arg(m.reading, 0, 'f', 1);
        p.setPen(color.darker(130));
        p.drawText(QPointF(x1 + 4, area.bottom() - 6 - row * line), name);
        ++row;
    }
    p.restore();

    // The 0 % and 100 % FS positions.
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawLine(QPointF(s.X(0), area.top()), QPointF(s.X(0), area.bottom()));
    p.drawLine(QPointF(s.X(c.fsTravel), area.top()), QPointF(s.X(c.fsTravel), area.bottom()));
    p.drawText(QPointF(s.X(0), area.top() - 4), Text(c.label0));
    const QString label100 = Text(c.label100);
    // Ends at its line. Short of the right edge it moves up one line, as it then comes nearer to
    // the 0 % label.
    p.drawText(QPointF(s.X(c.fsTravel) - fm.horizontalAdvance(label100), area.top() - 4 - (c.fsTravel < c.travelMax ? line : 0)),
               label100);

    // Error current level.
    const double yErr = s.YCurrent(c.errorCurrentMa);
    // Left out when the level lies outside the current axis.
    if (yErr >= area.top() && yErr <= area.bottom()) {
        p.setPen(QPen(CURRENT_COLOR, 1.2, Qt::DashDotLine));
        p.drawLine(QPointF(area.left(), yErr), QPointF(area.right(), yErr));
        const QString err = QStringLiteral("Iout ERR %1 mA").arg(c.errorCurrentMa, 0, 'f', 2);
        p.drawText(QPointF(area.right() - fm.horizontalAdvance(err) - 4, yErr - 3), err);
    }

    // The output goes first, so the gauge curve stays on top where they cross.
    DrawSeries(p, s, true);
    DrawSeries(p, s, false);

    // The live pointer position.
    if (c.live.shown) {
        const double x = s.X(c.live.travel);
        p.setPen(QPen(LIVE_COLOR, 2, c.live.inSpan ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        p.setBrush(LIVE_COLOR);
        if (c.live.hasReading) p.drawEllipse(QPointF(x, s.YReading(c.live.reading)), 5.0, 5.0);
        if (c.live.hasCurrent) {
            // A current beyond the axis keeps its mark at the plot's edge.
            const double y = std::clamp(s.YCurrent(c.live.currentMa), area.top(), area.bottom());
            QPainterPath diamond;
            diamond.moveTo(x, y - 6);
            diamond.lineTo(x + 6, y);
            diamond.lineTo(x, y + 6);
            diamond.lineTo(x - 6, y);
            diamond.closeSubpath();
            p.drawPath(diamond);
        }
        // Otherwise the label's box and the frame would be filled with the pointer's colour.
        p.setBrush(Qt::NoBrush);
        const QString label = QStringLiteral("Pointer ") + Text(c.live.label);
        const double w = fm.horizontalAdvance(label) + 10;
        double left = x + 6;
        // Flips the label to the left of the line when it would pass the right edge: with the edge
        // at 656, x at 600 and a width of 90, 606 + 90 is too far, so it starts at 504.
        if (left + w > area.right()) left = x - 6 - w;
        const QRectF box(left, area.top() + 4, w, line + 4);
        p.fillRect(box, QColor(255, 255, 255, 230));
        p.setPen(LIVE_COLOR);
        p.drawRect(box);
        p.drawText(box, Qt::AlignCenter, label);
    }

    // Frame, ticks and axis titles.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(area);
    for (const AxisTick& t : c.travelTicks) {
        const QString label = Text(t.label);
        p.drawText(QPointF(s.X(t.value) - fm.horizontalAdvance(label) / 2.0, area.bottom() + line + 2), label);
    }
    p.setPen(READING_COLOR);
    for (const AxisTick& t : c.readingTicks) {
        const QString label = Text(t.label);
        p.drawText(QPointF(area.left() - fm.horizontalAdvance(label) - 5, s.YReading(t.value) + fm.ascent() / 2.0 - 1),
                   label);
    }
    p.setPen(CURRENT_COLOR);
    for (const AxisTick& t : c.currentTicks)
        p.drawText(QPointF(area.right() + 5, s.YCurrent(t.value) + fm.ascent() / 2.0 - 1), Text(t.label));
    p.setPen(Qt::black);
    const QString xTitle = QStringLiteral("Pointer position [deg]");
    p.drawText(QPointF(area.center().x() - fm.horizontalAdvance(xTitle) / 2.0, area.bottom() + 2 * line + 4), xTitle);
    p.save();
    p.setPen(READING_COLOR);
    p.translate(14, area.center().y());
    // After the turn the text runs upwards, so half its width is taken off along x to centre it
    // vertically.
    p.rotate(-90);
    const QString yTitle = QStringLiteral("Gauge [%1]").arg(Text(c.units));
    p.drawText(QPointF(-fm.horizontalAdvance(yTitle) / 2.0, 0), yTitle);
    p.restore();
    p.save();
    p.setPen(CURRENT_COLOR);
    p.translate(width() - 8, area.center().y());
    p.rotate(-90);
    const QString cTitle = QStringLiteral("Output [mA]");
    p.drawText(QPointF(-fm.horizontalAdvance(cTitle) / 2.0, 0), cTitle);
    p.restore();

    // Legend, and on top the table check's verdict.
    double lx = area.left();
    const double ly = height() - line * 0.8;
    // Draws one entry and moves lx past it, so the order of the calls is the order from left to
    // right.
    auto legend = [&](const QColor& color, Qt::PenStyle style, const QString& text) {
        p.setPen(QPen(color, 2, style));
        p.drawLine(QPointF(lx, ly - fm.ascent() / 3.0), QPointF(lx + 22, ly - fm.ascent() / 3.0));
        p.setPen(Qt::black);
        p.drawText(QPointF(lx + 26, ly), text);
        lx += 26 + fm.horizontalAdvance(text) + 16;
    };
    legend(READING_COLOR, Qt::SolidLine, QStringLiteral("Gauge"));
    legend(CURRENT_COLOR, Qt::SolidLine, QStringLiteral("Output"));
    legend(LIVE_COLOR, Qt::SolidLine, QStringLiteral("Pointer"));
    legend(QColor(120, 120, 120), Qt::DashLine, QStringLiteral("Set point, hysteresis band"));
    if (c.failSegment >= 0) legend(FAIL_COLOR, Qt::DashLine, QStringLiteral("Failing segment"));

    if (c.checkCode != 0) {
        p.setPen(FAIL_COLOR);
        p.drawText(QRectF(8, 4, width() - 16, line + 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Table check fails: ") + Text(c.checkMessage));
    }
}

CCurveWnd::CCurveWnd(CurveSource source, QWidget* parent) : QDialog(parent), m_source(std::move(source)) {
    setWindowTitle(QString::fromLatin1(CURVE_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    // The window deletes itself on closing, so it must be created with new, and a pointer kept
    // elsewhere is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    m_plot = new CCurvePlot(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    resize(m_plot->sizeHint());
    m_timer.setInterval(CURVE_REFRESH_MS);
    connect(&m_timer, &QTimer::timeout, this, &CCurveWnd::Refresh);
    m_timer.start();
    // Shows the source's data at once instead of after the first interval; m_plot must exist by
    // now.
    Refresh();
}

void CCurveWnd::Refresh() {
    // Without a source the plot stays on the factory default curve.
    if (!m_source) return;
    const CurveInput input = m_source();
    // The flag forces the first computation even if the input happens to equal the
    // default-constructed m_last.
    if (m_bHaveInput && SameInput(input, m_last)) return;
    m_last = input;
    m_bHaveInput = true;
    ++m_nRecomputed;
    m_plot->SetCurve(ComputeTransferCurve(input.params, input.live));
}
