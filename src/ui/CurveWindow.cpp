/*
 * Draws gauge reading and output current over pointer travel, and keeps the drawing up to date. A
 * timer polls the source; when its input differs from the last one, the curve is computed anew and
 * handed to the plot, which repaints. Each paint starts with a layout that fixes the plot area,
 * gives lines, marks and fixed texts to the label placer as obstacles, and then places the labels.
 * The painting works out the same positions again with the same formulas, so a position changed in
 * one place must be changed in the other, or labels keep clear of the wrong spots.
 */
#include "ui/CurveWindow.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "model/form/LabelPlacer.h"

namespace {

const QColor READING_COLOR(0, 70, 200);
const QColor CURRENT_COLOR(0, 135, 60);
const QColor FAIL_COLOR(215, 0, 0);
const QColor LIVE_COLOR(220, 0, 120);
const QColor GRID_COLOR(225, 225, 225);
const QColor FS_COLOR(60, 60, 60);
// Behind a label, so that a band or the grid does not muddle its letters.
const QColor LABEL_BACKGROUND(255, 255, 255, 230);

// How far a label keeps from lines and marks, and from other texts.
constexpr double LINE_CLEARANCE = 2.0;
constexpr double TEXT_SPACING = 6.0;
// A label's box around its text.
constexpr double LABEL_PAD_X = 3.0;
constexpr double LABEL_PAD_Y = 1.0;
// Also sizes the obstacle box of the current's square marks, whose half side is 3.5.
constexpr double POINT_RADIUS = 4.0;
// Half the diagonal of the diamond on the current's scale; the dot on the reading's scale has a
// radius one smaller, 5.
constexpr double LIVE_MARK_RADIUS = 6.0;

// An inactive switch is grey whatever its kind. TimeSwitch leaves the switch statement for the
// last return, so that no path ends without a colour.
QColor SwitchColor(const SwitchMark& m) {
    if (!m.active) return QColor(150, 150, 150);
    switch (m.kind) {
        case SwitchKind::Relay1:
            return QColor(235, 130, 0);
        case SwitchKind::Relay2:
            return QColor(140, 60, 190);
        case SwitchKind::TimeSwitch:
            break;
    }
    return QColor(0, 145, 150);
}

// Each byte becomes one character; a multi-byte UTF-8 character would come out as several.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Decides whether the curve is computed again. A live field that the computation comes to use must
// be compared here too, or a change in it alone would not show.
bool SameInput(const CurveInput& a, const CurveInput& b) {
    return SameParams(a.params, b.params) && a.live.valid == b.live.valid && a.live.pos == b.live.pos &&
           a.live.outC == b.live.outC;
}

PlotRect ToPlot(const QRectF& r) { return PlotRect{r.left(), r.top(), r.right(), r.bottom()}; }
QRectF ToQt(const PlotRect& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }
PlotPoint ToPlot(const QPointF& p) { return PlotPoint{p.x(), p.y()}; }

// Maps the curve's values onto the plot area.
struct Scale {
    QRectF area;
    // Held by reference, so a Scale must not outlive its curve. The divisions below need travelMax
    // to be other than zero and each axis to have a maximum that differs from its minimum.
    const TransferCurve& c;
    // With an area 500 wide starting at 64 and a travelMax of 300, travel 150 lands at 64 + 0.5 *
    // 500 = 314.
    double X(double travel) const { return area.left() + travel / c.travelMax * area.width(); }
    // Screen y grows downwards, so values count up from the bottom edge, where readingMin lies.
    // Nothing is clamped: a value off the axis lands outside the area.
    double YReading(double v) const {
        return area.bottom() - (v - c.readingMin) / (c.readingMax - c.readingMin) * area.height();
    }
    double YCurrent(double v) const {
        return area.bottom() - (v - c.currentMin) / (c.currentMax - c.currentMin) * area.height();
    }
};

// A valid point without a current still counts for the reading series.
bool Usable(const CurvePoint& pt, bool current) { return pt.valid && (!current || pt.hasCurrent); }

QPointF At(const Scale& s, const CurvePoint& pt, bool current) {
    return QPointF(s.X(pt.travel), current ? s.YCurrent(pt.currentMa) : s.YReading(pt.reading));
}

// Lines come first and the white-filled marks over them, so that no line shows inside a mark.
void DrawSeries(QPainter& p, const Scale& s, bool current) {
    const TransferCurve& c = s.c;
    const QColor color = current ? CURRENT_COLOR : READING_COLOR;
    for (size_t i = 0; i + 1 < c.points.size(); ++i) {
        // An unusable point leaves a gap: both segments that touch it are skipped, and its
        // neighbours are not joined.
        if (!Usable(c.points[i], current) || !Usable(c.points[i + 1], current)) continue;
        // failSegment is the index of the segment's left point, so a negative value matches no
        // segment; failOnCurrent tells which of the two series shows it in red.
        const bool failing = c.failSegment == static_cast<int>(i) && c.failOnCurrent == current;
        p.setPen(QPen(failing ? FAIL_COLOR : color, failing ? 3.5 : 2.0, failing ? Qt::DashLine : Qt::SolidLine));
        p.drawLine(At(s, c.points[i], current), At(s, c.points[i + 1], current));
    }
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::white);
    for (const CurvePoint& pt : c.points) {
        if (!Usable(pt, current)) continue;
        const QPointF q = At(s, pt, current);
        if (current)
            p.drawRect(QRectF(q.x() - 3.5, q.y() - 3.5, 7, 7));
        else
            p.drawEllipse(q, POINT_RADIUS, POINT_RADIUS);
    }
    // The painter is shared with the caller: with the white brush left on, a rectangle drawn
    // later, such as the plot's frame, would be filled and cover the curves.
    p.setBrush(Qt::NoBrush);
}

QRectF AroundPoint(const QPointF& q, double radius) {
    return QRectF(q.x() - radius, q.y() - radius, 2 * radius, 2 * radius);
}

// The box a text drawn at `baseline` takes.
QRectF TextBox(const QFontMetrics& fm, const QPointF& baseline, const QString& text) {
    // The baseline is where the letters stand, so the box starts one ascent above it and reaches
    // down past it by the descent.
    return QRectF(baseline.x(), baseline.y() - fm.ascent(), fm.horizontalAdvance(text), fm.height());
}

// A set point in the gauge's own units, as the form shows it.
QString SwitchText(const SwitchMark& m, const TransferCurve& c) {
    return Text(m.label) + QStringLiteral("  %1 %2").arg(m.reading, 0, 'f', 1).arg(Text(c.units));
}
QString ErrorText(const TransferCurve& c) { return QStringLiteral("Iout ERR %1 mA").arg(c.errorCurrentMa, 0, 'f', 2); }
QString LiveText(const TransferCurve& c) { return QStringLiteral("Pointer ") + Text(c.live.label); }
QString CheckText(const TransferCurve& c) { return QStringLiteral("Table check fails: ") + Text(c.checkMessage); }
// The layout and the painting both ask here, so the line, its obstacle and its label appear or
// stay away together when the error current is off the axis.
bool ErrorLineShown(const Scale& s) {
    const double y = s.YCurrent(s.c.errorCurrentMa);
    return y >= s.area.top() && y <= s.area.bottom();
}
// A current beyond the axis keeps its mark on the nearer edge of the plot, so that it stays in
// sight.
double LiveCurrentY(const Scale& s) {
    return std::clamp(s.YCurrent(s.c.live.currentMa), s.area.top(), s.area.bottom());
}

struct Legend {
    QColor color;
    Qt::PenStyle style;
    QString text;
};

// The layout and the painting both walk this list with the same spacing, so that the reserved
// boxes lie on the drawn texts.
std::vector<Legend> LegendOf(const TransferCurve& c) {
    std::vector<Legend> legend = {
        {READING_COLOR, Qt::SolidLine, QStringLiteral("Gauge")},
        {CURRENT_COLOR, Qt::SolidLine, QStringLiteral("Output")},
        {LIVE_COLOR, Qt::SolidLine, QStringLiteral("Pointer")},
        {QColor(120, 120, 120), Qt::DashLine, QStringLiteral("Set point, hysteresis band")},
    };
    if (c.failSegment >= 0) legend.push_back({FAIL_COLOR, Qt::DashLine, QStringLiteral("Failing segment")});
    return legend;
}

// Pixels, counted from an entry's left edge: the line sample is 22 long and the text starts at 26.
// A text 40 wide moves the next entry on by 26 + 40 + 16 = 82.
constexpr double LEGEND_LINE = 22;
constexpr double LEGEND_TEXT = 26;
constexpr double LEGEND_SPACING = 16;

}  // namespace

CurvePlot::CurvePlot(QWidget* parent) : QWidget(parent) {
    // Qt then does not clear the background before a paint, so paintEvent has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Until SetCurve is called, the factory defaults give a paint a curve and axes to scale by.
    m_curve = ComputeTransferCurve(
        [] {
            CalParams p{};
            SetFactoryDefaults(p);
            return p;
        }(),
        LivePosition{});
}

void CurvePlot::SetCurve(const TransferCurve& curve) {
    m_curve = curve;
    // This only schedules a paint, so several curves set before the event loop runs again end in
    // one paint of the last.
    update();
}

CurveDrawing CurvePlot::LayOut() const {
    const TransferCurve& c = m_curve;
    // The painter in paintEvent starts with the same widget font, so the sizes measured here fit
    // the texts drawn there.
    const QFontMetrics fm(font());
    const double line = fm.height();
    CurveDrawing d;

    // The check's verdict wraps to the width; the plot starts below it, with
    // two rows left for the 0 % and 100 % FS labels. Room for one line is kept
    // when the table passes, so that the plot does not jump as it is edited.
    const QRect messageRoom(8, 4, std::max(width() - 16, 1), 1 << 20);
    double messageHeight = line + 2;
    if (c.checkCode != 0) {
        d.message = CheckText(c);
        // The room measured in is so tall that only its width limits the text; the result is the
        // height of the wrapped lines.
        messageHeight = std::max<double>(messageHeight,
                                         fm.boundingRect(messageRoom, Qt::TextWordWrap, d.message).height());
        d.messageBox = QRectF(messageRoom.left(), messageRoom.top(), messageRoom.width(), messageHeight);
    }
    const double top = 4 + messageHeight + 2.5 * line;
    // The side margins hold the tick labels and the rotated axis titles, the bottom one the tick
    // labels, the axis title and the legend.
    d.area = QRectF(rect()).adjusted(64, top, -64, -4.2 * line);
    const QRectF area = d.area;
    const Scale s{area, c};
    LabelPlacer placer(LINE_CLEARANCE, TEXT_SPACING);

    // Everything drawn before the labels is in their way.
    auto addLine = [&](const QPointF& a, const QPointF& b) {
        // Obstacles go to the placer and into the drawing as well, so that the result also tells
        // what the labels had to keep clear of.
        d.lines.push_back({a, b});
        placer.AddLine(ToPlot(a), ToPlot(b));
    };
    auto addMark = [&](const QRectF& box) {
        d.marks.push_back(box);
        placer.AddMark(ToPlot(box));
    };
    auto addText = [&](const QRectF& box) {
        d.fixedTexts.push_back(box);
        placer.AddText(ToPlot(box));
    };
    // The conditions are those of DrawSeries: a segment needs two usable ends, and an unusable
    // point has no mark.
    for (bool current : {true, false}) {
        for (size_t i = 0; i + 1 < c.points.size(); ++i)
            if (Usable(c.points[i], current) && Usable(c.points[i + 1], current))
                addLine(At(s, c.points[i], current), At(s, c.points[i + 1], current));
        for (const CurvePoint& pt : c.points)
            if (Usable(pt, current)) addMark(AroundPoint(At(s, pt, current), POINT_RADIUS));
    }
    // Only the set point's line at bandTo is an obstacle; the hysteresis band may lie behind a
    // label.
    for (const SwitchMark& m : c.switches)
        if (m.shown) addLine(QPointF(s.X(m.bandTo), area.top()), QPointF(s.X(m.bandTo), area.bottom()));
    for (int travel : {0, c.fsTravel}) addLine(QPointF(s.X(travel), area.top()), QPointF(s.X(travel), area.bottom()));
    if (ErrorLineShown(s)) {
        const double y = s.YCurrent(c.errorCurrentMa);
        addLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    if (c.live.shown) {
        const double x = s.X(c.live.travel);
        addLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        if (c.live.hasReading) addMark(AroundPoint(QPointF(x, s.YReading(c.live.reading)), LIVE_MARK_RADIUS - 1));
        if (c.live.hasCurrent) addMark(AroundPoint(QPointF(x, LiveCurrentY(s)), LIVE_MARK_RADIUS));
    }

    // Texts at fixed places: ticks, axis titles, legend, the verdict.
    for (const AxisTick& t : c.travelTicks) {
        const QString label = Text(t.label);
        addText(
            TextBox(fm, QPointF(s.X(t.value) - fm.horizontalAdvance(label) / 2.0, area.bottom() + line + 2), label));
    }
    for (const AxisTick& t : c.readingTicks) {
        const QString label = Text(t.label);
        // The text ends 5 pixels left of the plot. Half the ascent less one puts the digits'
        // middle near the tick: with an ascent of 12 the baseline is 5 below it.
        addText(TextBox(
            fm, QPointF(area.left() - fm.horizontalAdvance(label) - 5, s.YReading(t.value) + fm.ascent() / 2.0 - 1),
            label));
    }
    for (const AxisTick& t : c.currentTicks)
        addText(TextBox(fm, QPointF(area.right() + 5, s.YCurrent(t.value) + fm.ascent() / 2.0 - 1), Text(t.label)));
    const QString xTitle = QStringLiteral("Pointer position [deg]");
    addText(TextBox(fm, QPointF(area.center().x() - fm.horizontalAdvance(xTitle) / 2.0, area.bottom() + 2 * line + 4),
                    xTitle));
    double lx = area.left();
    for (const Legend& entry : LegendOf(c)) {
        addText(TextBox(fm, QPointF(lx + LEGEND_TEXT, height() - line * 0.8), entry.text));
        lx += LEGEND_TEXT + fm.horizontalAdvance(entry.text) + LEGEND_SPACING;
    }
    if (!d.message.isEmpty()) addText(d.messageBox);

    // The labels, the one read most first: each in a box around its text.
    const double boxHeight = line + 2 * LABEL_PAD_Y;
    // Half a box, so that the tries overlap and a gap just large enough is less easily stepped
    // over.
    const double step = boxHeight / 2;
    auto boxWidth = [&](const QString& text) { return fm.horizontalAdvance(text) + 2 * LABEL_PAD_X; };
    // Three pixels smaller than the plot area on each side, which keeps the labels off the frame
    // as well.
    const PlotRect inside = ToPlot(
        area.adjusted(LINE_CLEARANCE + 1, LINE_CLEARANCE + 1, -LINE_CLEARANCE - 1, -LINE_CLEARANCE - 1));
    auto place = [&](const QString& text, const QColor& color, bool framed, const std::vector<PlotRect>& candidates,
                     const PlotRect& bounds) {
        const PlotRect box = placer.Place(candidates, bounds);
        d.labels.push_back(CurveLabel{text, ToQt(box), color, framed});
    };

    if (c.live.shown) {
        const QString text = LiveText(c);
        place(text, LIVE_COLOR, true,
              BesideVertical(s.X(c.live.travel), area.top() + 4, area.bottom() - boxHeight - 4, boxWidth(text),
                             boxHeight, LIVE_MARK_RADIUS + 1, step),
              inside);
    }

    // Above the plot, between the verdict and the frame: the 0 % label from
    // its position rightwards, the 100 % label from its position leftwards
    // (or rightwards when the axis runs on past it).
    const double aboveTop = 4 + messageHeight;
    const PlotRect above = ToPlot(QRectF(0, aboveTop, width(), area.top() - 1 - aboveTop));
    auto aboveCandidates = [&](double x, double w, bool leftwards, bool rightwards) {
        std::vector<PlotRect> boxes;
        // Up a row before away from the position.
        for (int shift = 0; shift <= 12; ++shift)
            for (double bottom = area.top() - 1; bottom - boxHeight >= aboveTop - 0.01; bottom -= step) {
                // The padding is added back so that the text, not its box, ends at the position:
                // for x 400 and w 60 the box runs from 343 to 403 and the text ends at 400.
                if (leftwards)
                    boxes.push_back(BoxAt(x - w + LABEL_PAD_X - shift * 8.0, bottom - boxHeight, w, boxHeight));
                if (rightwards) boxes.push_back(BoxAt(x - LABEL_PAD_X + shift * 8.0, bottom - boxHeight, w, boxHeight));
            }
        return boxes;
    };
    if (!c.label0.empty()) {
        const QString text = Text(c.label0);
        place(text, FS_COLOR, false, aboveCandidates(s.X(0), boxWidth(text), false, true), above);
    }
    // With fsTravel equal to travelMax the position is the plot's right edge, so only boxes to the
    // left are offered; otherwise each row offers the left one first.
    if (!c.label100.empty()) {
        const QString text = Text(c.label100);
        place(text, FS_COLOR, false, aboveCandidates(s.X(c.fsTravel), boxWidth(text), true, c.fsTravel < c.travelMax),
              above);
    }

    if (ErrorLineShown(s)) {
        const QString text = ErrorText(c);
        place(text, CURRENT_COLOR, false,
              BesideHorizontal(s.YCurrent(c.errorCurrentMa), area.left(), area.right() - LINE_CLEARANCE - 2,
                               boxWidth(text), boxHeight, LINE_CLEARANCE + 1, 12),
              inside);
    }
    // The range given runs from the bottom upwards, while the pointer's label gets it from the top
    // downwards, so the two kinds start from opposite ends.
    for (const SwitchMark& m : c.switches) {
        if (!m.shown) continue;
        const QString text = SwitchText(m, c);
        // Darker than the line and band of the same switch, so that the letters stand out on the
        // light label background.
        place(text, SwitchColor(m).darker(130), false,
              BesideVertical(s.X(m.bandTo), area.bottom() - boxHeight - 4, area.top() + 4, boxWidth(text), boxHeight,
                             LINE_CLEARANCE + 2, step),
              inside);
    }
    return d;
}

// Paints from back to front: grid, bands, lines, curves and live pointer, then the labels, and
// last the frame, the axis texts, the legend and the verdict. What comes later covers what came
// before.
void CurvePlot::paintEvent(QPaintEvent*) {
    const TransferCurve& c = m_curve;
    // Laid out anew at each paint, so that a changed size, font or curve is taken up without any
    // bookkeeping.
    m_drawing = LayOut();
    const CurveDrawing& d = m_drawing;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm = p.fontMetrics();
    const int line = fm.height();
    const QRectF area = d.area;
    const Scale s{area, c};

    // Grid on the ticks.
    p.setPen(QPen(GRID_COLOR, 1));
    // The grid belongs to the travel and reading scales; the current's ticks get labels only.
    for (const AxisTick& t : c.travelTicks)
        p.drawLine(QPointF(s.X(t.value), area.top()), QPointF(s.X(t.value), area.bottom()));
    for (const AxisTick& t : c.readingTicks)
        p.drawLine(QPointF(area.left(), s.YReading(t.value)), QPointF(area.right(), s.YReading(t.value)));

    // Relays and the damping switch: hysteresis band and set point.
    p.save();
    // A band can reach past the end of the axis; the clip keeps it out of the margins.
    p.setClipRect(area);
    for (const SwitchMark& m : c.switches) {
        if (!m.shown) continue;
        const QColor color = SwitchColor(m);
        QColor band = color;
        band.setAlpha(45);
        // A band that would begin below zero travel is cut at the 0 % position.
        const double x0 = s.X(std::max(m.bandFrom, 0));
        const double x1 = s.X(m.bandTo);
        // At least one pixel wide, so that a switch with no hysteresis still shows a band.
        p.fillRect(QRectF(x0, area.top(), std::max(x1 - x0, 1.0), area.height()), band);
        p.setPen(QPen(color, 1.5, m.active ? Qt::DashLine : Qt::DotLine));
        p.drawLine(QPointF(x1, area.top()), QPointF(x1, area.bottom()));
    }
    // This also drops the clip, which would otherwise cut off everything drawn in the margins from
    // here on.
    p.restore();

    // The 0 % and 100 % FS positions.
    p.setPen(QPen(FS_COLOR, 1.5));
    p.drawLine(QPointF(s.X(0), area.top()), QPointF(s.X(0), area.bottom()));
    p.drawLine(QPointF(s.X(c.fsTravel), area.top()), QPointF(s.X(c.fsTravel), area.bottom()));

    // Error current level.
    if (ErrorLineShown(s)) {
        const double yErr = s.YCurrent(c.errorCurrentMa);
        p.setPen(QPen(CURRENT_COLOR, 1.2, Qt::DashDotLine));
        p.drawLine(QPointF(area.left(), yErr), QPointF(area.right(), yErr));
    }

    // The current goes first, so that the reading lies on top where the two curves cross.
    DrawSeries(p, s, true);
    DrawSeries(p, s, false);

    // The live pointer position.
    if (c.live.shown) {
        const double x = s.X(c.live.travel);
        // The line turns dotted while the live position is not in the span.
        p.setPen(QPen(LIVE_COLOR, 2, c.live.inSpan ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        p.setBrush(LIVE_COLOR);
        if (c.live.hasReading) p.drawEllipse(QPointF(x, s.YReading(c.live.reading)), 5.0, 5.0);
        if (c.live.hasCurrent) {
            const double y = LiveCurrentY(s);
            QPainterPath diamond;
            diamond.moveTo(x, y - LIVE_MARK_RADIUS);
            diamond.lineTo(x + LIVE_MARK_RADIUS, y);
            diamond.lineTo(x, y + LIVE_MARK_RADIUS);
            diamond.lineTo(x - LIVE_MARK_RADIUS, y);
            diamond.closeSubpath();
            p.drawPath(diamond);
        }
        // Label frames and the plot's frame are drawn as rectangles next, and would be filled with
        // the pointer's colour.
        p.setBrush(Qt::NoBrush);
    }

    // The labels where the layout found room, each on its own background.
    for (const CurveLabel& label : d.labels) {
        // The background is slightly translucent, so a line that does pass behind a label stays
        // faintly visible.
        p.fillRect(label.box, LABEL_BACKGROUND);
        p.setPen(label.color);
        if (label.framed) p.drawRect(label.box);
        // The box is 6 wider and 2 higher than the text, so centring leaves 3 pixels at each side
        // and 1 above and below.
        p.drawText(label.box, Qt::AlignCenter, label.text);
    }

    // Frame, ticks and axis titles.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(area);
    for (const AxisTick& t : c.travelTicks) {
        const QString label = Text(t.label);
        p.drawText(QPointF(s.X(t.value) - fm.horizontalAdvance(label) / 2.0, area.bottom() + line + 2), label);
    }
    // Each vertical axis takes the colour of its series, which tells which scale a curve is read
    // on.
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
    // After the move and the quarter turn, x runs up the screen, so starting at minus half the
    // text's width centres the title on the plot's height. The restore below takes the turn back
    // before anything else is drawn.
    p.translate(14, area.center().y());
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

    // Legend, and on top the table check's verdict, wrapped to the width.
    double lx = area.left();
    const double ly = height() - line * 0.8;
    for (const Legend& entry : LegendOf(c)) {
        p.setPen(QPen(entry.color, 2, entry.style));
        // A third of the ascent above the baseline puts the sample at about the middle of the
        // small letters.
        p.drawLine(QPointF(lx, ly - fm.ascent() / 3.0), QPointF(lx + LEGEND_LINE, ly - fm.ascent() / 3.0));
        p.setPen(Qt::black);
        p.drawText(QPointF(lx + LEGEND_TEXT, ly), entry.text);
        lx += LEGEND_TEXT + fm.horizontalAdvance(entry.text) + LEGEND_SPACING;
    }
    if (!d.message.isEmpty()) {
        p.setPen(FAIL_COLOR);
        p.drawText(d.messageBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, d.message);
    }
}
// The source is called before the constructor returns and then on each tick of the timer, so what
// it reads must be ready now and stay alive as long as the window.
CurveWindow::CurveWindow(CurveSource source, QWidget* parent) : QDialog(parent), m_source(std::move(source)) {
    setWindowTitle(QString::fromLatin1(CURVE_CAPTION));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    // Closing destroys the window, so it must be created with new, and a plain pointer kept to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    m_plot = new CurvePlot(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    resize(m_plot->sizeHint());
    m_timer.setInterval(CURVE_REFRESH_MS);
    connect(&m_timer, &QTimer::timeout, this, &CurveWindow::Refresh);
    m_timer.start();
    // The timer's first tick comes only after a full interval; this call shows the real curve at
    // once.
    Refresh();
}

void CurveWindow::Refresh() {
    // Without a source the plot keeps the factory default curve it was built with.
    if (!m_source) return;
    const CurveInput input = m_source();
    // m_haveInput lets the first input through even if it happens to equal the initial m_last.
    // Later an unchanged input ends here, so an idle window neither computes nor repaints on a
    // tick.
    if (m_haveInput && SameInput(input, m_last)) return;
    m_last = input;
    m_haveInput = true;
    // Counts the curves computed, not the ticks of the timer.
    ++m_recomputed;
    m_plot->SetCurve(ComputeTransferCurve(input.params, input.live));
}
