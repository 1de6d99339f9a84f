#include "ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

QPixmap AppIconPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);

    // Dial face with a dark rim.
    painter.setPen(QPen(QColor(40, 52, 70), 4));
    painter.setBrush(QColor(246, 244, 236));
    painter.drawEllipse(QPointF(32, 32), 28, 28);

    // Scale ticks over 270 degrees, from lower left round to lower right.
    painter.setPen(QPen(QColor(40, 52, 70), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i <= 6; ++i) {
        const double angle = qDegreesToRadians(225.0 - i * 45.0);
        const QPointF dir(std::cos(angle), -std::sin(angle));
        painter.drawLine(QPointF(32, 32) + dir * 19, QPointF(32, 32) + dir * 24);
    }

    // The pointer, red, standing at about two thirds of the scale.
    const double pointer = qDegreesToRadians(45.0);
    const QPointF tip = QPointF(32, 32) + QPointF(std::cos(pointer), -std::sin(pointer)) * 22;
    painter.setPen(QPen(QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(32, 32), tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 52, 70));
    painter.drawEllipse(QPointF(32, 32), 5, 5);
    return pixmap;
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(AppIconPixmap(size));
    return icon;
}
