#pragma once
// Dialog units: the window layouts are given in units of the dialog font, a quarter
// of its average character width across and an eighth of its height down, so the
// whole layout grows and shrinks with the font.

#include <QRect>

class QFont;
class QWidget;

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

    int X(int dlu) const;  // horizontal dialog units to pixels
    int Y(int dlu) const;  // vertical dialog units to pixels
    QRect Rect(int x, int y, int width, int height) const;

    // Places a child at a rectangle given in dialog units.
    void Place(QWidget* widget, int x, int y, int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};
