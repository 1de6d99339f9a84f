#pragma once
// The program's icon: the bitmaps rendered at build time from the icon's one
// drawing (data/icon), embedded as resources under ":/icons/<N>x<N>/apps/".

#include <QIcon>
#include <QPixmap>

// Every embedded size.
QIcon AppIcon();
// The icon at `size` pixels square (the nearest embedded size, scaled).
QPixmap AppIconPixmap(int size);
