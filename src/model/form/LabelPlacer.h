#pragma once
// Places a plot's labels where nothing drawn covers them. Each label comes
// with its candidate boxes, best first; the placer takes the first one that no
// line, mark or earlier label touches (keeping a clearance), and when none is
// clear the one touching the fewest. A placed label is then in the way of the
// later ones, so the labels that matter most are placed first.
//
// Coordinates are a drawing's: x to the right, y downwards.

#include <vector>

struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
};

struct PlotRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

PlotRect BoxAt(double left, double top, double width, double height);
PlotRect Inflated(const PlotRect& r, double by);
// Boxes that share an area or an edge.
bool Overlap(const PlotRect& a, const PlotRect& b);
bool Inside(const PlotRect& inner, const PlotRect& outer);
// The segment from a to b passes through or touches the box.
bool SegmentMeetsBox(PlotPoint a, PlotPoint b, const PlotRect& box);

// Where a label may stand beside a vertical line at x (set points, the
// pointer): right of it, then left of it, `offset` away, row by row from
// `first` towards `last` (the y of the rows' tops) in steps of `step`.
std::vector<PlotRect> BesideVertical(double x, double first, double last, double width, double height, double offset,
                                     double step);
// Beside a horizontal line at y (the error current): above it, then below it,
// `offset` away, from the right end (the box's right edge at `right`) towards
// `left` in steps of `step`.
std::vector<PlotRect> BesideHorizontal(double y, double left, double right, double width, double height, double offset,
                                       double step);

class LabelPlacer {
public:
    // `lineClearance`: how far a label stays from lines and marks;
    // `boxSpacing`: how far apart two labels stay.
    LabelPlacer(double lineClearance, double boxSpacing);

    void AddLine(PlotPoint a, PlotPoint b);
    void AddPolyline(const std::vector<PlotPoint>& points);
    // A drawn mark (a table point, the live marker): its bounding box.
    void AddMark(const PlotRect& box);
    // A text placed by other means (axis ticks, titles): other labels keep clear of it.
    void AddText(const PlotRect& box);

    // How many lines, marks and texts the box would touch.
    int Hits(const PlotRect& box) const;
    // Chooses among the candidates that lie within `bounds` (all of them when
    // none does) and keeps the choice in the way of later labels. No
    // candidates: an empty box at the origin, nothing kept.
    PlotRect Place(const std::vector<PlotRect>& candidates, const PlotRect& bounds);

private:
    struct Line {
        PlotPoint a;
        PlotPoint b;
    };
    double m_lineClearance;
    double m_boxSpacing;
    std::vector<Line> m_lines;
    std::vector<PlotRect> m_marks;
    std::vector<PlotRect> m_texts;
};
