// The transfer curve's labels stand where nothing drawn covers them, and the
// table check's message is shown whole: the rising, falling and seam-crossing
// tables, drawn offscreen at the window's default size.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/unit/Angles.h"
#include "model/unit/CalParams.h"
#include "model/unit/LinTable.h"
#include "ui/CurveWindow.h"

namespace {

struct Picture {
    const char* name;
    std::vector<uint16_t> pos;  // 0.1 deg
    bool falling;
};

// Six points over 270 deg (or across 180.0 deg), 0 to 200 gauge units, 4 to
// 20 mA, the error current at 2.34 mA, both relays and the damping switch on
// the curve: every label the window draws. RE1's set point and the pointer
// share a position, and the error current lies close under the output curve's start.
CalParams Table(const Picture& k) {
    CalParams p{};
    SetFactoryDefaults(p);
    const int n = static_cast<int>(k.pos.size());
    p.no_of_points = static_cast<uint8_t>(n);
    ClearPointsFrom(p, 0);
    for (int i = 0; i < n; ++i) {
        p.point_pos[i] = k.pos[i];
        const int up = k.falling ? n - 1 - i : i;
        p.point_reading[i] = static_cast<int16_t>(2000 * up / (n - 1));
        p.point_current[i] = static_cast<uint16_t>(512 + 2048 * up / (n - 1));
    }
    SetText(p.units, "bar");
    p.output_error_value = 300;
    const int span = AngleDiff(k.pos.front(), k.pos.back());
    auto at = [&](int percent) { return static_cast<uint16_t>((k.pos.front() + span * percent / 100) % 3600); };
    p.switch_0_type = 0;  // OFF
    p.switch_0_pos = at(k.falling ? 25 : 75);
    p.switch_0_hys = 80;
    p.switch_1_type = 2;  // NC
    p.switch_1_pos = at(k.falling ? 75 : 25);
    p.switch_1_hys = 60;
    p.sw_pos = at(k.falling ? 96 : 4);
    p.sw_hys = 40;
    return p;
}

void PrintTo(const Picture& k, std::ostream* os) { *os << k.name; }

const Picture PICTURES[] = {
    {"rising", {2250, 2800, 3350, 300, 850, 1350}, false},
    {"falling", {2250, 2800, 3350, 300, 850, 1350}, true},
    {"seam-crossing", {1200, 1450, 1700, 1950, 2200, 2450}, false},
};

class CurveLabels : public ::testing::TestWithParam<Picture> {
protected:
    void Open(const Picture& k) {
        const CalParams params = Table(k);
        // The pointer at three quarters of the travel.
        const uint16_t live = static_cast<uint16_t>((k.pos.front() + AngleDiff(k.pos.front(), k.pos.back()) * 3 / 4) %
                                                    3600);
        window = std::make_unique<CurveWindow>([params, live] {
            return CurveInput{params, LivePosition{true, live, 1900}};
        });
        picture = window->grab().toImage();
        if (const char* dir = std::getenv("VORNEL_CURVE_PICTURES"))
            picture.save(QString::fromLocal8Bit(dir) +
                         QStringLiteral("/curve-%1.png").arg(QString::fromLatin1(k.name)));
    }
    std::unique_ptr<CurveWindow> window;
    QImage picture;
};

}  // namespace

namespace {

// The line from a to b passes through the box: looked for point by point, a
// quarter of a pixel apart.
bool Crosses(const std::vector<QPointF>& line, const QRectF& box) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i];
        const QPointF b = line[i + 1];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        const int steps = std::max(1, static_cast<int>(std::ceil(length * 4)));
        for (int k = 0; k <= steps; ++k)
            if (box.contains(a + (b - a) * (static_cast<double>(k) / steps))) return true;
    }
    return false;
}

QString Show(const QRectF& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

TEST_P(CurveLabels, StandWhereNothingCoversThem) {
    Open(GetParam());
    ASSERT_FALSE(picture.isNull());
    const CurveDrawing& d = window->Plot()->Drawing();
    // The pointer, 0 % and 100 % FS, the error current, RE1, RE2 and Time SW.
    ASSERT_EQ(d.labels.size(), 7u);
    ASSERT_FALSE(d.lines.empty());
    ASSERT_FALSE(d.marks.empty());
    const QRectF plot = window->Plot()->rect();
    for (size_t i = 0; i < d.labels.size(); ++i) {
        const CurveLabel& label = d.labels[i];
        SCOPED_TRACE(label.text.toStdString() + " at " + Show(label.box).toStdString());
        EXPECT_TRUE(plot.contains(label.box));
        const QFontMetrics fm(window->Plot()->font());
        EXPECT_GE(label.box.width(), fm.horizontalAdvance(label.text)) << "the whole text in its box";
        EXPECT_GE(label.box.height(), fm.height());
        // Every value in its unit: the gauge's, deg or mA.
        EXPECT_TRUE(label.text.endsWith(" bar") || label.text.endsWith(" deg") || label.text.endsWith(" mA"));
        // Other labels and the fixed texts keep a few pixels away, so that
        // neither crowds the other.
        const QRectF near = label.box.adjusted(-4, -4, 4, 4);
        for (size_t j = i + 1; j < d.labels.size(); ++j)
            EXPECT_FALSE(near.intersects(d.labels[j].box)) << d.labels[j].text.toStdString();
        for (const QRectF& text : d.fixedTexts) EXPECT_FALSE(near.intersects(text)) << Show(text).toStdString();
        for (const std::vector<QPointF>& line : d.lines)
            EXPECT_FALSE(Crosses(line, label.box)) << "line from " << line.front().x() << "," << line.front().y()
                                                   << " to " << line.back().x() << "," << line.back().y();
        for (const QRectF& mark : d.marks) EXPECT_FALSE(mark.intersects(label.box)) << Show(mark).toStdString();
    }
}

TEST(CurveMessage, WrapsToTheDefaultWidthAndShowsWhole) {
    // Through 180.0 deg: the check's longest message.
    CalParams p{};
    SetFactoryDefaults(p);
    p.no_of_points = 3;
    ClearPointsFrom(p, 0);
    const uint16_t pos[] = {1600, 1700, 1900};
    for (int i = 0; i < 3; ++i) {
        p.point_pos[i] = pos[i];
        p.point_reading[i] = static_cast<int16_t>(500 * i);
        p.point_current[i] = static_cast<uint16_t>(512 + 1024 * i);
    }
    ASSERT_EQ(CheckTable(p), TABLE_FS_CROSSES_180);
    CurveWindow window([p] { return CurveInput{p, LivePosition{}}; });
    EXPECT_EQ(window.width(), 720);
    window.grab();
    const CurveDrawing& d = window.Plot()->Drawing();
    std::string expected = CheckTableMessage(TABLE_FS_CROSSES_180);
    for (char& c : expected)
        if (c == '\n') c = ' ';
    EXPECT_EQ(d.message.toStdString(), "Table check fails: " + expected);
    const QFontMetrics fm(window.Plot()->font());
    ASSERT_GT(fm.horizontalAdvance(d.message), window.width()) << "longer than one line";
    // Measured as the painter lays it out: wrapped at word breaks within the box's width.
    const QRect needed = fm.boundingRect(
        QRect(d.messageBox.toRect().topLeft(), QSize(d.messageBox.toRect().width(), 1 << 20)),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, d.message);
    EXPECT_LE(needed.height(), d.messageBox.height());
    EXPECT_LE(needed.width(), d.messageBox.width());
    EXPECT_TRUE(QRectF(window.Plot()->rect()).contains(d.messageBox));
    EXPECT_LT(d.messageBox.bottom(), d.area.top());
    for (const CurveLabel& label : d.labels)
        EXPECT_FALSE(label.box.intersects(d.messageBox)) << label.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pictures, CurveLabels, ::testing::ValuesIn(PICTURES),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
