#pragma once
// Where a window opened from another goes: beside it, not over it, and on the
// screen (the transfer curve beside the form or the table it plots).

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top left corner for a window of `size` opened from `owner`: to its
// right, else to its left, else below, else above, each within `screen`. When
// no side has room, the place on the screen that covers the least of `owner`.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& screen);

// Shows `window` and brings it to the front; a window not shown yet is first
// placed beside `owner` on the owner's screen (one shown stays where it was moved).
void ShowBeside(QWidget& window, const QWidget& owner);
