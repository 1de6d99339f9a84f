// The program's own icon: the bitmaps rendered from the icon's drawing at build
// time, embedded at every size the desktop uses, and showing the dial.

#include <gtest/gtest.h>

#include <QIcon>
#include <algorithm>
#include <QImage>
#include <QPixmap>

#include "ui/AppIcon.h"

namespace {

TEST(AppIcon, HoldsEveryRenderedSize) {
    const QIcon icon = AppIcon();
    ASSERT_FALSE(icon.isNull());
    QList<int> sizes;
    for (const QSize& size : icon.availableSizes()) {
        EXPECT_EQ(size.width(), size.height());
        sizes << size.width();
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, QList<int>({16, 22, 24, 32, 48, 64, 128, 256}));
}

TEST(AppIcon, ShowsTheDialWithItsHubAndPointer) {
    const QImage image = AppIconPixmap(64).toImage();
    ASSERT_EQ(image.size(), QSize(64, 64));
    // Corners outside the dial are clear; the hub in the middle is the rim's dark
    // blue; the red pointer runs towards the upper right; the face is light.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(62, 62)), 0);
    const QColor hub = image.pixelColor(32, 32);
    EXPECT_EQ(hub.name(), QStringLiteral("#283446"));
    const QColor pointer = image.pixelColor(42, 22);
    EXPECT_GT(pointer.red(), 150);
    EXPECT_LT(pointer.green(), 80);
    const QColor face = image.pixelColor(32, 48);
    EXPECT_GT(face.lightness(), 200);
}

TEST(AppIcon, APixmapOfAnUnrenderedSizeIsScaledFromTheNearest) {
    const QPixmap pixmap = AppIconPixmap(40);
    EXPECT_EQ(pixmap.size(), QSize(40, 40));
}

}  // namespace
