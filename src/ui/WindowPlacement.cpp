#include "ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>

namespace {

constexpr int GAP = 8;

// `r` moved as little as needed to lie within `screen` (its top left first when it is larger).
QRect KeptOn(QRect r, const QRect& screen) {
    r.moveLeft(std::max(std::min(r.left(), screen.right() - r.width() + 1), screen.left()));
    r.moveTop(std::max(std::min(r.top(), screen.bottom() - r.height() + 1), screen.top()));
    return r;
}

long long Covered(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

}  // namespace

QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& screen) {
    const std::array<QRect, 4> sides = {
        QRect(QPoint(owner.right() + 1 + GAP, owner.top()), size),
        QRect(QPoint(owner.left() - GAP - size.width(), owner.top()), size),
        QRect(QPoint(owner.left(), owner.bottom() + 1 + GAP), size),
        QRect(QPoint(owner.left(), owner.top() - GAP - size.height()), size),
    };
    QRect best;
    long long bestCovered = -1;
    for (const QRect& side : sides) {
        // Slid along the owner's side onto the screen: only the other direction must fit.
        const QRect kept = KeptOn(side, screen);
        const long long covered = Covered(kept, owner);
        if (covered == 0 && screen.contains(kept)) return kept.topLeft();
        if (bestCovered < 0 || covered < bestCovered) {
            best = kept;
            bestCovered = covered;
        }
    }
    return best.topLeft();
}

void ShowBeside(QWidget& window, const QWidget& owner) {
    const bool first = !window.isVisible();
    window.show();
    // Placed once shown: only then is its frame, which must fit too, known.
    if (first) {
        const QScreen* screen = owner.screen();
        const QRect available = screen != nullptr ? screen->availableGeometry() : owner.frameGeometry();
        window.move(PlaceBeside(owner.frameGeometry(), window.frameGeometry().size(), available));
    }
    window.raise();
    window.activateWindow();
}
