#pragma once
// The program's icon: a gauge dial with its pointer, drawn at the sizes the
// desktop asks for (no image files to ship).

#include <QIcon>
#include <QPixmap>

QPixmap AppIconPixmap(int size);
QIcon AppIcon();
