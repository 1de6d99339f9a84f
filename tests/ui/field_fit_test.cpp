// Fields show what they are given whole at the default font: the main window's
// Status and gauge-unit labels, and the Debug window's log, which also keeps
// the reader's place when it is shown again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include "link/DevLink.h"
#include "model/form/FormIds.h"
#include "model/unit/TrimMath.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/DebugWindowFixture.h"
#include "support/MainDialogFixture.h"
#include "support/ScriptedPrompter.h"
#include "ui/DialogUnits.h"
#include "ui/TextFit.h"
#include "ui/DebugWindow.h"

namespace {

// The edit shows `text` from its first character while its cursor stands at
// the end, as after setText: it did not have to scroll.
bool ShowsWhole(QLineEdit& edit, const QString& text) {
    edit.setText(text);
    edit.grab();  // painting decides the scrolling
    return edit.cursorPositionAt(QPoint(1, edit.height() / 2)) == 0;
}

class FieldFit : public MainDialogFixture {};

TEST_F(FieldFit, StatusShowsTheLongestTransferStepWhole) {
    Open();
    auto* status = qobject_cast<QLineEdit*>(window->Control(ID_STATUS));
    ASSERT_NE(status, nullptr);
    const QFontMetrics metrics(status->font());
    for (const char* text : {"Transmitting 06", "Transmitting 13", "Receiving 13", "COM Error", "Offline"}) {
        SCOPED_TRACE(text);
        EXPECT_LE(metrics.horizontalAdvance(QString::fromLatin1(text)) + 1, LineEditTextRoom(*status));
        EXPECT_TRUE(ShowsWhole(*status, QString::fromLatin1(text)));
    }
    // It grows to the right only, and stays clear of the FW Ver caption's text.
    EXPECT_EQ(status->geometry().topLeft(), DialogUnits(window->font()).Rect(60, 270, 48, 12).topLeft());
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() != QStringLiteral("FW Ver")) continue;
        const int textLeft = label->geometry().right() + 1 - label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(status->geometry().right(), textLeft);
    }
}

TEST_F(FieldFit, StatusDuringARealReadShowsTheWordWhole) {
    OpenOnline();
    unit.LoadFactoryDefaults();
    qobject_cast<QAbstractButton*>(window->Control(ID_READ))->click();
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Transmitting 06"; }));
    auto* status = qobject_cast<QLineEdit*>(window->Control(ID_STATUS));
    status->grab();
    EXPECT_EQ(status->cursorPositionAt(QPoint(1, status->height() / 2)), 0);
}

TEST_F(FieldFit, GaugeUnitLabelsShowASixCharacterUnitWhole) {
    Open();
    auto* units = qobject_cast<QLineEdit*>(window->Control(ID_UNITS));
    ASSERT_NE(units, nullptr);
    for (const char* unitText : {"kgf/cm", "bar"}) {
        SCOPED_TRACE(unitText);
        units->selectAll();
        QTest::keyClicks(units, QString::fromLatin1(unitText));  // typing relabels
        for (int id = ID_UNIT_LABEL_FIRST; id <= ID_UNIT_LABEL_LAST; ++id) {
            auto* label = qobject_cast<QLabel*>(window->Control(id));
            ASSERT_NE(label, nullptr) << id;
            ASSERT_EQ(label->text(), QString::fromLatin1(unitText)) << id;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(needed, label->contentsRect().width()) << id;
            // The text stands clear of every control but the group boxes around it.
            const QRect text(label->geometry().topLeft(), QSize(needed, label->height()));
            for (QWidget* other : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (other == label || qobject_cast<QGroupBox*>(other) != nullptr || !other->isVisibleTo(window.get()))
                    continue;
                EXPECT_FALSE(text.intersects(other->geometry()))
                    << id << " meets " << other->objectName().toStdString() << " " << other->metaObject()->className();
            }
        }
    }
}

// The Debug window against the simulated unit, its timer stepped by the test.
class DebugLogView : public DebugWindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DebugWindowFixture::SetUp());
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        log = qobject_cast<QPlainTextEdit*>(dlg->Control(ID_TRIM_LOG));
        ASSERT_NE(log, nullptr);
    }
    // Steps until `count` more log lines are in.
    bool AddLines(int count) {
        const int limit = 100 * count;
        for (int i = 0; i < limit && count > 0; ++i) {
            const size_t before = dlg->LogText().size();
            Tick();
            if (dlg->LogText().size() != before) --count;
        }
        QApplication::processEvents();
        return count == 0;
    }

    QPlainTextEdit* log = nullptr;
};

TEST_F(DebugLogView, AWholeLineIsInViewWithTheScrollBarShowing) {
    ASSERT_TRUE(AddLines(40));
    ASSERT_TRUE(log->verticalScrollBar()->isVisible());
    const QFontMetrics metrics(log->font());
    const double margins = 2 * log->document()->documentMargin();
    const QString header = LongestLine(LogHeader());
    ASSERT_EQ(header.size(), 110);
    EXPECT_LE(metrics.horizontalAdvance(header) + margins, log->viewport()->width());
    EXPECT_LE(metrics.horizontalAdvance(QString(109, QLatin1Char('-'))) + margins, log->viewport()->width());
    // A line of the unit's values, as logged.
    const QString newest = log->toPlainText().section(QLatin1Char('\n'), 2, 2);
    ASSERT_TRUE(newest.contains(QStringLiteral("g+")));
    EXPECT_LE(metrics.horizontalAdvance(newest) + margins, log->viewport()->width());
    // The unit's values at their widest (a blank unit reports 0xFFFF).
    LiveData widest;
    widest.pos_L = widest.pos_F = widest.val_s = widest.val_c = -32768;
    widest.val_a = widest.val_A = widest.val_b = widest.val_B = widest.val_M = widest.out_C = widest.val_D = 0xFFFF;
    widest.val_g = 0xFF;
    const QString widestLine = LongestLine(FormatLogLine(9999, widest));
    EXPECT_LE(metrics.horizontalAdvance(widestLine) + margins, log->viewport()->width()) << widestLine.size();
    EXPECT_EQ(log->horizontalScrollBar()->maximum(), 0);
    // The window holds the field.
    EXPECT_LE(log->geometry().right(), dlg->width());
}

TEST_F(DebugLogView, RedrawKeepsTheScrollPositionAndTheSelection) {
    ASSERT_TRUE(AddLines(40));
    ASSERT_GT(log->verticalScrollBar()->maximum(), 10);
    // The reader selects a column of an older line.
    const QString text = log->toPlainText();
    const int lineStart = static_cast<int>(text.indexOf(QLatin1Char('\n'), text.indexOf(QLatin1Char('\n')) + 1)) + 1;
    const int olderLine = static_cast<int>(text.indexOf(QLatin1Char('\n'), lineStart + 1)) + 1;  // line 4
    QTextCursor selection(log->document());
    selection.setPosition(olderLine + 7);
    selection.setPosition(olderLine + 12, QTextCursor::KeepAnchor);
    log->setTextCursor(selection);
    const QString selected = log->textCursor().selectedText();
    ASSERT_EQ(selected.size(), 5);
    // Then scrolls elsewhere.
    log->verticalScrollBar()->setValue(8);

    ASSERT_TRUE(AddLines(3));
    EXPECT_EQ(log->verticalScrollBar()->value(), 8);
    EXPECT_EQ(log->textCursor().selectedText(), selected);
    // The field shows the log as kept.
    QString kept = QString::fromLatin1(dlg->LogText().c_str());
    kept.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(log->toPlainText(), kept);

    // At the top, the newest line stays in view.
    log->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(AddLines(1));
    EXPECT_EQ(log->verticalScrollBar()->value(), 0);
}

TEST_F(DebugLogView, CutBackLogIsShownAsKept) {
    size_t longest = 0;
    for (int i = 0; i < 40000; ++i) {
        Tick();
        longest = std::max(longest, dlg->LogText().size());
        if (longest > 29000 && dlg->LogText().size() < 2000) break;
    }
    ASSERT_LT(dlg->LogText().size(), 2000u);
    QString kept = QString::fromLatin1(dlg->LogText().c_str());
    kept.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(log->toPlainText(), kept);
}

}  // namespace
