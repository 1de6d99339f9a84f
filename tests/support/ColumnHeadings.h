#pragma once
// The column headings "Pos." and "Gauge" of a window's input fields: inside the
// group's frame, below the line its title draws, and above the first row.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QRect>
#include <QWidget>

inline void ExpectHeadingsInsideTheFrame(QWidget& window, const QString& groupTitle, const QWidget& firstRow) {
    const QGroupBox* group = nullptr;
    for (const QGroupBox* g : window.findChildren<QGroupBox*>())
        if (g->title() == groupTitle) group = g;
    ASSERT_NE(group, nullptr) << groupTitle.toStdString();
    // The contents rectangle starts under the frame's top line, whatever the style draws the title as.
    const QRect inside = group->contentsRect().translated(group->geometry().topLeft());
    int found = 0;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() != "Pos." && label->text() != "Gauge") continue;
        ++found;
        const QRect at = label->geometry();
        EXPECT_TRUE(inside.contains(at)) << label->text().toStdString() << " at y " << at.top()
                                         << ", frame's contents from y " << inside.top();
        EXPECT_LE(at.bottom(), firstRow.geometry().top()) << label->text().toStdString();
    }
    EXPECT_EQ(found, 2);
}
