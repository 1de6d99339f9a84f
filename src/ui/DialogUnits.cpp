/*
 * Measures a font once to get two base sizes, then turns dialog units into pixels with them, Place
 * going through Rect and Rect through X and Y.
 */
#include "ui/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

namespace {

// value * numerator / denominator, rounded half away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(alphabet);
    // A width of 390 gives 15 per pair of letters, then (15 + 1) / 2 = 8 for an average of 7.5.
    m_baseX = (width / 26 + 1) / 2;  // average width of the 52 letters, rounded
    if (m_baseX < 1) m_baseX = 1;
    m_baseY = metrics.height();
    if (m_baseY < 1) m_baseY = 1;
}

int DialogUnits::X(int dlu) const { return ScaleRounded(dlu, m_baseX, 4); }

int DialogUnits::Y(int dlu) const { return ScaleRounded(dlu, m_baseY, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    // Corners are converted, not sizes, so that neighbouring controls meet exactly.
    const int left = X(x);
    const int top = Y(y);
    // With a horizontal base of 7, units 1 to 2 span pixels 2 to 4 and units 2 to 3 span 4 to 5,
    // so equal widths may differ by a pixel.
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

void DialogUnits::Place(QWidget* widget, int x, int y, int width, int height) const {
    widget->setGeometry(Rect(x, y, width, height));
}
