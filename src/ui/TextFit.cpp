/*
 * Measures texts with a control's own font and adds what the control spends on frame, margins and
 * scroll bar. The results either resize the control, which only ever grows, or go back to the
 * caller as a width in pixels.
 */
#include "ui/TextFit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <cmath>

namespace {

// QLineEdit keeps this many pixels free on each side of its text.
constexpr int LINE_EDIT_SIDE_MARGIN = 2;

// Rebuilds the option a line edit hands to its style, because QLineEdit::initStyleOption() is
// protected. A frameless edit gets line width 0, so no frame is taken off its room.
QStyleOptionFrame LineEditOption(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit.isReadOnly()) option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

}  // namespace

int LineEditTextRoom(const QLineEdit& edit) {
    const QStyleOptionFrame option = LineEditOption(edit);
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    // With a contents width of 100 and no text margins, 100 - 2 * 2 leaves 96 pixels.
    return contents.width() - margins.left() - margins.right() - 2 * LINE_EDIT_SIDE_MARGIN;
}

void WidenToFit(QLineEdit& edit, const QStringList& texts) {
    const QFontMetrics metrics(edit.font());
    int needed = 0;
    // The line edit scrolls a text whose width plus one pixel exceeds its room.
    for (const QString& text : texts) needed = qMax(needed, metrics.horizontalAdvance(text) + 1);
    // Frame and margins stay constant, so each pixel added to the edit goes to the text: a room of
    // 96 and a text of 120 need 121, and the edit grows by 25.
    const int missing = needed - LineEditTextRoom(edit);
    if (missing > 0) edit.resize(edit.width() + missing, edit.height());
}

void GrowLabelToFit(QLabel& label) {
    const int needed = label.fontMetrics().horizontalAdvance(label.text()) + 1;
    QRect rect = label.geometry();
    const int extra = needed - rect.width();
    if (extra <= 0) return;
    const Qt::Alignment align = label.alignment();
    if (align & Qt::AlignRight) {
        rect.setLeft(rect.left() - extra);
    } else if (align & Qt::AlignHCenter) {
        // The halves are split so that an odd pixel is not lost: with 5 extra, the left edge moves
        // by 2 and the right edge by 3.
        rect.setLeft(rect.left() - extra / 2);
        rect.setRight(rect.right() + (extra - extra / 2));
    } else {
        rect.setRight(rect.right() + extra);
    }
    label.setGeometry(rect);
}

int PlainTextWidthFor(const QPlainTextEdit& field, const QString& line) {
    const QFontMetrics metrics(field.font());
    const int text = metrics.horizontalAdvance(line) + 1;
    // The document margin is a fractional value on both sides; rounding up keeps the sum from
    // falling short.
    const int margins = 2 * static_cast<int>(std::ceil(field.document()->documentMargin()));
    const int frame = 2 * field.frameWidth();
    const int scrollBar = field.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &field);
    // The cursor's pixel at the end of the line.
    return text + margins + frame + scrollBar + 1;
}

// Length is counted in characters, so the result is the widest line only in a fixed-pitch font.
// The first of equally long lines wins, and an empty text gives an empty string.
QString LongestLine(const std::string& text) {
    QString longest;
    const QStringList lines = QString::fromLatin1(text.c_str()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.size() > longest.size()) longest = line;
    }
    return longest;
}
