// The transfer curve and the line monitor beside the main window, against the
// simulated unit: the curve follows the form and the live position without a
// frame of its own; the monitor shows the line, pauses, clears, copies and saves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include "model/unit/Angles.h"
#include "support/EvenColumns.h"
#include "support/MainDialogFixture.h"
#include "ui/CurveWindow.h"
#include "ui/TableWindow.h"
#include "ui/LineMonitorWindow.h"
#include "ui/DebugWindow.h"
#include "ui/WindowPlacement.h"

namespace {

class Views : public MainDialogFixture {
protected:
    // Needs an open curve window, since the pointer is dereferenced unchecked; tests assert on
    // CurveWindowIfOpen() first. The reference belongs to the plot, so it must not be kept past
    // the window's closing.
    const TransferCurve& Curve() { return window->CurveWindowIfOpen()->Plot()->Curve(); }
    const SwitchMark& Relay1() { return Curve().switches.at(0); }
    // Reads the monitor that belongs to the main window. A monitor opened from another dialog has
    // to be read through its own Control(), as the debug window test does.
    QString MonitorText() {
        auto* text = qobject_cast<QPlainTextEdit*>(window->MonitorWindow()->Control(ID_MONITOR_TEXT));
        return text->toPlainText();
    }
    // Children are found by their numeric id, used as the object name. The ASSERT leaves only this
    // helper, not the calling test, so a missing button is reported and the caller carries on.
    // click() on a disabled button does nothing, hence the separate isEnabled() check where that
    // matters.
    void Click(QWidget* parent, int id) {
        auto* button = qobject_cast<QAbstractButton*>(parent->findChild<QWidget*>(QString::number(id)));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
};

TEST_F(Views, CurveFollowsTheFormAndTheLivePosition) {
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(1000);
    OpenOnline();
    window->OnCurve();
    ASSERT_NE(window->CurveWindowIfOpen(), nullptr);
    EXPECT_TRUE(window->CurveWindowIfOpen()->isVisible());
    EXPECT_EQ(Curve().fsTravel, 2700);
    ASSERT_TRUE(Curve().live.shown);
    // Travel is counted in tenths of a degree from the start angle 2250 and wraps at a full turn:
    // 1000 - 2250 + 3600 = 2350, which lies inside the full-scale travel of 2700.
    EXPECT_EQ(Curve().live.travel, 2350);

    // Typed, not yet left, not written: the curve shows what Write would send.
    const size_t frames = unit.FrameLog().size();
    SetField(ID_RE1_SET, "50.0");
    SetField(ID_GAUGE100, "200.0");
    window->CurveWindowIfOpen()->Refresh();
    // The set point is a percentage of the full travel: 50.0 % of 2700 is 1350.
    EXPECT_EQ(Relay1().travel, 1350);
    EXPECT_DOUBLE_EQ(Curve().points[1].reading, 200.0);
    EXPECT_EQ(window->Params().point_reading[1], 1000) << "the working record is not touched";
    const int computed = window->CurveWindowIfOpen()->Recomputed();
    window->CurveWindowIfOpen()->Refresh();
    EXPECT_EQ(window->CurveWindowIfOpen()->Recomputed(), computed) << "nothing changed, nothing recomputed";
    // No tick runs between taking the count and this check, so polling cannot add frames and any
    // extra one would have come from the curve.
    EXPECT_EQ(unit.FrameLog().size(), frames) << "the curve asks the unit nothing";

    // The pointer moves: the marker follows once the polling has brought it.
    unit.SetToolPosition(500);
    // Refresh() takes the position the form already has, so the test waits until polling has
    // brought 500 into the field as "50.0" before it refreshes.
    ASSERT_TRUE(TickUntil([this] { return Text(ID_POINTER_POS) == "50.0"; }));
    window->CurveWindowIfOpen()->Refresh();
    // Again counted from 2250 across the wrap: 500 - 2250 + 3600 = 1850.
    EXPECT_EQ(Curve().live.travel, AngleDiff(2250, 500));
    // The unit gives its output in steps of 1/128 mA, so the division is done in floating point to
    // keep the fraction.
    EXPECT_NEAR(Curve().live.currentMa, unit.OutputCurrent() / 128.0, 1e-9);

    // Offline: no marker.
    unit.InjectFault(SimFault::BadStatus, 2);
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Offline"; }));
    window->CurveWindowIfOpen()->Refresh();
    EXPECT_FALSE(Curve().live.shown);

    // grab() runs the paint code, so this also exercises drawing while the marker is hidden.
    const QImage picture = window->CurveWindowIfOpen()->grab().toImage();
    EXPECT_GE(picture.width(), 420);

    // Asked again, the same window comes to the front.
    CurveWindow* first = window->CurveWindowIfOpen();
    window->OnCurve();
    EXPECT_EQ(window->CurveWindowIfOpen(), first);
}

TEST_F(Views, CurveAndMonitorOpenFromTheMenuKeys) {
    OpenOnline();
    // Shortcuts are delivered only to an active window, so it has to be shown and activated before
    // the keys are sent.
    ShowActive();
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(window->CurveWindowIfOpen(), nullptr);
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(window->MonitorWindow(), nullptr);
    EXPECT_TRUE(window->MonitorWindow()->isVisible());
    // Closing a window deletes it; the next request opens a new one.
    window->MonitorWindow()->close();
    // The deletion is deferred to the event loop, so the pointer turns null only once events are
    // processed; checking it right after close() would be too early.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->MonitorWindow() == nullptr; }));
}

// The windows and documents beside the form are found without a right click:
// the "More" button in the Unit group holds the same entries as the window's
// menu, with their keys, and each opens what it names.
TEST_F(Views, TheMoreButtonHoldsTheMenusEntries) {
    OpenOnline();
    auto* more = qobject_cast<QPushButton*>(window->Control(ID_MORE));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), "More");
    EXPECT_TRUE(more->isVisibleTo(window.get()));
    ASSERT_NE(more->menu(), nullptr);
    QStringList entries;
    for (QAction* action : more->menu()->actions())
        if (!action->isSeparator())
            entries << action->text() + (action->shortcut().isEmpty() ? "" : " " + action->shortcut().toString());
    EXPECT_EQ(entries, (QStringList{"Transfer &curve... Ctrl+Shift+C", "&Line monitor... Ctrl+Shift+L",
                                    "&History... Ctrl+Shift+H", "&Check... Ctrl+Shift+K",
                                    "Calibration &record (PDF)...", "&About Vornel..."}));
    const auto entry = [&](const char* text) {
        for (QAction* action : more->menu()->actions())
            if (action->text() == QString::fromLatin1(text)) return action;
        return static_cast<QAction*>(nullptr);
    };
    entry(MONITOR_MENU_TEXT)->trigger();
    ASSERT_NE(window->MonitorWindow(), nullptr);
    EXPECT_TRUE(window->MonitorWindow()->isVisible());
    entry(CURVE_MENU_TEXT)->trigger();
    EXPECT_NE(window->CurveWindowIfOpen(), nullptr);
    // The record before a Read says what it needs, as from the right click.
    entry(RECORD_MENU_TEXT)->trigger();
    EXPECT_TRUE(prompter.Texts().contains(QString::fromLatin1(MSG_RECORD_NEEDS_READ)))
        << prompter.Texts().join("|").toStdString();
    // Without a session log there is no history to show: said, nothing opened.
    entry(HISTORY_MENU_TEXT)->trigger();
    EXPECT_TRUE(prompter.Texts().contains(QString::fromLatin1(MSG_NO_HISTORY)));
    EXPECT_EQ(window->HistoryWindowIfOpen(), nullptr);
}

TEST_F(Views, CurveFromTheTableWindowMarksAFailingSegment) {
    bool checked = false;
    options.runDialog = [&](QDialog& dialog) {
        auto* table = qobject_cast<TableWindow*>(&dialog);
        if (table == nullptr) return static_cast<int>(QDialog::Rejected);
        table->move(table->screen()->availableGeometry().topLeft());
        Click(table, ID_LINTAB_CURVE);
        CurveWindow* curve = table->CurveWindowIfOpen();
        EXPECT_NE(curve, nullptr);
        if (curve == nullptr) return static_cast<int>(QDialog::Rejected);
        // Beside the table window, on its screen, where the placing puts it.
        const QRect screen = table->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(curve->frameGeometry()));
        EXPECT_EQ(curve->frameGeometry().topLeft(),
                  PlaceBeside(table->frameGeometry(), curve->frameGeometry().size(), screen));
        EXPECT_NE(curve->frameGeometry().topLeft(), table->frameGeometry().topLeft());
        EXPECT_EQ(curve->Plot()->Curve().checkCode, 0);
        // The second point typed onto the first: the table check fails there.
        table->Field(1, TableColumn::Position)->setText("225.0");
        curve->Refresh();
        EXPECT_EQ(curve->Plot()->Curve().checkCode, TABLE_POS_EQUAL);
        EXPECT_EQ(curve->Plot()->Curve().failSegment, 0);
        // The table window's polling, stepped by the one timer, places the marker.
        for (int i = 0; i < 100; ++i) {
            window->OnTimer();
            unit.Advance(10);
        }
        curve->Refresh();
        EXPECT_TRUE(curve->Plot()->Curve().live.shown);
        EXPECT_EQ(curve->Plot()->Curve().live.pos, 1000);
        checked = true;
        return static_cast<int>(QDialog::Rejected);
    };
    unit.LoadFactoryDefaults();
    unit.SetToolPosition(1000);
    OpenOnline();
    qobject_cast<QAbstractButton*>(window->Control(ID_LIN_TABLE))->setEnabled(true);
    window->OnLinTable();
    EXPECT_TRUE(checked);
}

TEST_F(Views, LineMonitorShowsPausesClearsAndCopies) {
    OpenOnline();
    window->OnLineMonitor();
    LineMonitorWindow* monitor = window->MonitorWindow();
    ASSERT_NE(monitor, nullptr);
    monitor->Refresh();
    EXPECT_TRUE(MonitorText().contains(QStringLiteral("port            opened"))) << MonitorText().toStdString();
    EXPECT_TRUE(MonitorText().contains(QStringLiteral("status          sent        S208600R07P?")));
    EXPECT_TRUE(MonitorText().contains(QStringLiteral("ident           good        A2002010007\\n19\\n")));
    // Time, command, verdict and frame stand in columns.
    EXPECT_EQ(UnevenCharacters(monitor->Control(ID_MONITOR_TEXT)->font(), MonitorText()).toStdString(), "");

    Click(monitor, ID_MONITOR_PAUSE);
    EXPECT_TRUE(monitor->View().Paused());
    const QString frozen = MonitorText();
    Tick(100);
    monitor->Refresh();
    EXPECT_EQ(MonitorText(), frozen);
    Click(monitor, ID_MONITOR_PAUSE);
    EXPECT_FALSE(monitor->View().Paused());
    EXPECT_GT(MonitorText().size(), frozen.size()) << "what came meanwhile is shown on resume";

    Click(monitor, ID_MONITOR_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), monitor->View().Text());

    Click(monitor, ID_MONITOR_CLEAR);
    EXPECT_TRUE(MonitorText().isEmpty());
    EXPECT_EQ(window->Trace().Size(), 0u);
    Tick(30);
    monitor->Refresh();
    EXPECT_FALSE(MonitorText().isEmpty());
    EXPECT_FALSE(MonitorText().contains(QStringLiteral("port            opened")));
}

TEST_F(Views, LineMonitorNamesWhatAFaultyUnitAnswers) {
    OpenOnline();
    window->OnLineMonitor();
    LineMonitorWindow* monitor = window->MonitorWindow();
    ASSERT_NE(monitor, nullptr);
    // Refreshes before each look, since ticking alone does not change the text. The monitor is not
    // cleared between faults, so each call needs a wording that no earlier fault has produced.
    const auto shows = [&](const char* judged) {
        return TickUntil([&] {
            monitor->Refresh();
            return MonitorText().contains(QString::fromLatin1(judged));
        });
    };
    unit.InjectFault(SimFault::Garbled, 1);
    EXPECT_TRUE(shows("garbled")) << MonitorText().toStdString();
    unit.InjectFault(SimFault::BadStatus, 1);
    EXPECT_TRUE(shows("bad status"));
    unit.InjectFault(SimFault::Short, 1);
    EXPECT_TRUE(shows("cut short"));
    unit.InjectFault(SimFault::NoReply, 1);
    EXPECT_TRUE(shows("time-out"));
    unit.InjectFault(SimFault::HangUp, 1);
    EXPECT_TRUE(shows("line lost"));
}

TEST_F(Views, LineMonitorSavesThroughTheSafeWriter) {
    OpenOnline();
    window->OnLineMonitor();
    LineMonitorWindow* monitor = window->MonitorWindow();
    monitor->Refresh();
    const QString file = Path("line.txt");

    // Queues the path the next file dialog will return; each save that should get a file needs its
    // own entry.
    prompter.files.push_back(file);
    monitor->OnSave();
    EXPECT_EQ(ReadFile(file).toStdString(), monitor->View().Text());
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    EXPECT_EQ(prompter.fileDialogs[0].request.defaultSuffix, QStringLiteral("txt"));
    EXPECT_TRUE(prompter.messages.empty());

    // An existing file is replaced only after a Yes.
    ASSERT_TRUE(WriteFile(file, "keep me"));
    prompter.files.push_back(file);
    prompter.answers.push_back(PromptAnswer::No);
    monitor->OnSave();
    EXPECT_EQ(ReadFile(file), QByteArray("keep me"));
    ASSERT_EQ(prompter.messages.size(), 1u);

    // A folder that is not there: a clear message, nothing written anywhere.
    prompter.Clear();
    prompter.files.push_back(Path("missing/line.txt"));
    monitor->OnSave();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith(QStringLiteral("The line monitor could not be saved:")))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);

    // A folder standing where the file should be is refused, not replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.txt")));
    prompter.Clear();
    prompter.files.push_back(Path("taken.txt"));
    monitor->OnSave();
    EXPECT_TRUE(QFileInfo(Path("taken.txt")).isDir());
    // Looks at the last message, so the check holds whether or not a question about replacing came
    // first.
    EXPECT_EQ(prompter.messages.back().icon, PromptIcon::Error);

    // Cancelled: nothing asked, nothing written.
    prompter.Clear();
    // With no path queued the file dialog returns as cancelled.
    monitor->OnSave();
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(Views, DebugWindowOpensTheMonitorOnItsOwnPolling) {
    bool checked = false;
    options.runDialog = [&](QDialog& dialog) {
        auto* debug = qobject_cast<DebugWindow*>(&dialog);
        if (debug == nullptr) return static_cast<int>(QDialog::Rejected);
        QWidget* button = debug->Control(ID_TRIM_MONITOR);
        EXPECT_TRUE(button != nullptr && button->isEnabled());
        Click(debug, ID_TRIM_MONITOR);
        auto* monitor = debug->findChild<LineMonitorWindow*>();
        EXPECT_NE(monitor, nullptr);
        if (monitor == nullptr) return static_cast<int>(QDialog::Rejected);
        for (int i = 0; i < 100; ++i) {
            window->OnTimer();
            unit.Advance(10);
        }
        monitor->Refresh();
        auto* text = qobject_cast<QPlainTextEdit*>(monitor->Control(ID_MONITOR_TEXT));
        EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("debug 1         sent        S208F00R10P?")))
            << text->toPlainText().toStdString();
        EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("debug 2         good")));
        checked = true;
        return static_cast<int>(QDialog::Accepted);
    };
    OpenOnline();
    window->OnSensorDebug();
    EXPECT_TRUE(checked);
}

}  // namespace
