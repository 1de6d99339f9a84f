/*
 * Finds room for labels on a plot by scoring candidate boxes against what is already drawn.
 * BesideVertical and BesideHorizontal list candidates in order of preference, Hits counts the
 * obstacles near a box, and Place keeps the best one as a new obstacle. Labels already placed are
 * never moved, so lines, marks and fixed texts have to be added before the first call to Place.
 */
#include "model/form/LabelPlacer.h"

#include <algorithm>
#include <cmath>
#include <limits>

PlotRect BoxAt(double left, double top, double width, double height) {
    return PlotRect{left, top, left + width, top + height};
}

PlotRect Inflated(const PlotRect& r, double by) {
    return PlotRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

bool Overlap(const PlotRect& a, const PlotRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool Inside(const PlotRect& inner, const PlotRect& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool SegmentMeetsBox(PlotPoint a, PlotPoint b, const PlotRect& box) {
    // Clips the segment a + t (b - a), t in [0, 1], against each side in turn.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // A point at t is within side i while p[i] * t <= q[i]. From (0,5) to (10,5) against a box
    // spanning x 4 to 6 and y 0 to 10, the left side raises t0 to 0.4 and the right side lowers t1
    // to 0.6, so the segment meets the box.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // This also avoids dividing by zero. A segment of zero length takes this branch on all
        // four sides and becomes a point-in-box test.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;  // parallel to this side and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

std::vector<PlotRect> BesideVertical(double x, double first, double last, double width, double height, double offset,
                                     double step) {
    std::vector<PlotRect> boxes;
    if (step <= 0.0) return boxes;
    const double direction = last >= first ? 1.0 : -1.0;
    // The floor keeps the tops from passing `last`: from 10 to 45 in steps of 20 gives two rows,
    // at 10 and 30.
    const int rows = static_cast<int>(std::floor(std::fabs(last - first) / step)) + 1;
    for (int row = 0; row < rows; ++row) {
        const double top = first + direction * row * step;
        boxes.push_back(BoxAt(x + offset, top, width, height));
        boxes.push_back(BoxAt(x - offset - width, top, width, height));
    }
    return boxes;
}

std::vector<PlotRect> BesideHorizontal(double y, double left, double right, double width, double height, double offset,
                                       double step) {
    std::vector<PlotRect> boxes;
    if (step <= 0.0) return boxes;
    // A label wider than the space still gets one column, at the right end, and then sticks out
    // past `left`.
    const int columns = static_cast<int>(std::floor(std::max(right - width - left, 0.0) / step)) + 1;
    for (int column = 0; column < columns; ++column) {
        const double boxLeft = right - width - column * step;
        boxes.push_back(BoxAt(boxLeft, y - offset - height, width, height));
        boxes.push_back(BoxAt(boxLeft, y + offset, width, height));
    }
    return boxes;
}

LabelPlacer::LabelPlacer(double lineClearance, double boxSpacing)
    : m_lineClearance(lineClearance), m_boxSpacing(boxSpacing) {}

void LabelPlacer::AddLine(PlotPoint a, PlotPoint b) { m_lines.push_back(Line{a, b}); }

void LabelPlacer::AddPolyline(const std::vector<PlotPoint>& points) {
    // Writing the test as i + 1 avoids the unsigned wrap of size() - 1 on an empty list; a single
    // point adds no line.
    for (size_t i = 0; i + 1 < points.size(); ++i) AddLine(points[i], points[i + 1]);
}

void LabelPlacer::AddMark(const PlotRect& box) { m_marks.push_back(box); }

void LabelPlacer::AddText(const PlotRect& box) { m_texts.push_back(box); }

int LabelPlacer::Hits(const PlotRect& box) const {
    const PlotRect nearLines = Inflated(box, m_lineClearance);
    const PlotRect nearTexts = Inflated(box, m_boxSpacing);
    int hits = 0;
    // Each segment of a polyline counts on its own, so a box over a bend scores two.
    for (const Line& line : m_lines) hits += SegmentMeetsBox(line.a, line.b, nearLines) ? 1 : 0;
    for (const PlotRect& mark : m_marks) hits += Overlap(mark, nearLines) ? 1 : 0;
    for (const PlotRect& text : m_texts) hits += Overlap(text, nearTexts) ? 1 : 0;
    return hits;
}

PlotRect LabelPlacer::Place(const std::vector<PlotRect>& candidates, const PlotRect& bounds) {
    if (candidates.empty()) return PlotRect{};
    const bool anyInside = std::any_of(candidates.begin(), candidates.end(),
                                       [&](const PlotRect& box) { return Inside(box, bounds); });
    const PlotRect* best = nullptr;
    int bestHits = std::numeric_limits<int>::max();
    for (const PlotRect& box : candidates) {
        if (anyInside && !Inside(box, bounds)) continue;
        const int hits = Hits(box);
        // The strict comparison lets the earlier candidate win a tie: hits of 2, 1, 1 choose the
        // second box. Starting from the largest int makes the first box examined the best so far,
        // so `best` is set by the time it is dereferenced below.
        if (hits < bestHits) {
            best = &box;
            bestHits = hits;
            if (hits == 0) break;
        }
    }
    m_texts.push_back(*best);
    return *best;
}
