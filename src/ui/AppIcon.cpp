/*
 * Collects every embedded PNG into one icon and lets QIcon choose the bitmap for a requested size.
 */
#include "ui/AppIcon.h"

#include <QDirIterator>

QIcon AppIcon() {
    QIcon icon;
    QDirIterator files(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) icon.addFile(files.next());
    return icon;
}

QPixmap AppIconPixmap(int size) { return AppIcon().pixmap(size, size); }
