/*
 * Drives the Debug window against a simulated unit and compares three places: the window's fields
 * and log, the shared schedule and unit copy, and what the simulator ended up holding. An action
 * in the window only files a request or changes the unit copy; the exchange with the unit happens
 * as the test steps time, so checks on the simulator come after a wait. The first group of tests
 * works on a window owned by its fixture. The second goes through RunDebugWindow, to see what a
 * closing window leaves behind in the session.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "link/DevLink.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/DebugWindowFixture.h"
#include "support/EvenColumns.h"
#include "support/ScriptedPrompter.h"
#include "session/UnitSession.h"
#include "ui/NumEdit.h"
#include "ui/DebugWindow.h"

namespace {

class DebugWindowTest : public DebugWindowFixture {
protected:
    // Focus starts on a button because a field acts on gaining or losing focus: setFocus on a
    // field that already held it would bring no focus-in event, and so no override. The result has
    // to be asserted, since without an active window the focus steps that follow prove nothing.
    bool Activate() {
        dlg->show();
        dlg->activateWindow();
        if (!QTest::qWaitForWindowActive(dlg.get())) return false;
        Focus(dlg->Control(ID_TRIM_ZERO));  // start away from the trim fields
        return true;
    }
    void Focus(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Both halves count: the request has been taken off the schedule and the link is back at the
    // start of its cycle. Tests wait for this before reading the simulator.
    bool Served() const { return schedule.request == LinkRequest::None && AtCycleStart(); }
    QString Text(int id) const { return qobject_cast<QLineEdit*>(dlg->Control(id))->text(); }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(dlg->Control(id)); }
    // Selecting everything first makes the keys replace the old text. The value is not reformatted
    // or acted on until the caller moves the focus away.
    void Type(int id, const char* text) {
        Focus(dlg->Control(id));
        qobject_cast<QLineEdit*>(dlg->Control(id))->selectAll();
        QTest::keyClicks(dlg->Control(id), text);
    }
};

TEST_F(DebugWindowTest, FormAndLogWithOneLineACycle) {
    EXPECT_EQ(dlg->windowTitle(), "Debug");
    EXPECT_TRUE(AtCycleStart());
    for (int id : {1026, 1027, 1028, 1029, 1030, 1036, 1037}) EXPECT_NE(dlg->NumEditFor(id), nullptr) << id;
    for (int id = 1031; id <= 1035; ++id) EXPECT_EQ(Text(id), "") << id;
    auto* log = qobject_cast<QPlainTextEdit*>(dlg->Control(ID_TRIM_LOG));
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->font().pointSize(), 10);
    EXPECT_TRUE(log->toPlainText().startsWith("Td[ms] Msg   St RX1"));

    sim.SetRawAngle(900);
    ASSERT_TRUE(TickUntil([&] { return dlg->LogText().size() > LOG_HEADER_LENGTH; }));
    const QStringList lines = log->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[2].contains("L+0900")) << lines[2].toStdString();
    // The kept log ends its lines with CR LF, while the widget gives back plain LF.
    EXPECT_EQ(QString::fromLatin1(dlg->LogText().c_str()).replace("\r\n", "\n"), log->toPlainText());
    // The header's columns stand over the values' columns.
    EXPECT_EQ(UnevenCharacters(log->font(), log->toPlainText()).toStdString(), "");
}

TEST_F(DebugWindowTest, TrimFieldFocusDrivesTheDac) {
    ASSERT_TRUE(Activate());
    Focus(dlg->Control(1028));  // 12.0mA
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    // 0xA960 is 0xA000 plus 2400, which is 12.0 times 200.
    EXPECT_EQ(unitCopy.live.override_word, 0xA960);
    ASSERT_TRUE(TickUntil([&] { return Served(); }));
    EXPECT_EQ(sim.OverrideWord(), 0xA960);

    Type(1028, "12.05");
    Focus(dlg->Control(ID_TRIM_ZERO));
    EXPECT_EQ(Text(1028), "12.0500");
    // Field 1033 holds the trim that belongs to 1028. With 12.05 entered for a nominal 12, the
    // trim drops from 2400 to 2400 * 12 / 12.05, about 2390.
    EXPECT_EQ(Text(1033), "2390");
    EXPECT_EQ(unitCopy.loopTrims[static_cast<size_t>(2)], 2390);
    ASSERT_TRUE(TickUntil([&] { return Served(); }));
    // Leaving the field ends the override, which reaches the unit as the word 0.
    EXPECT_EQ(sim.OverrideWord(), 0);

    // Write sends the five values.
    Button(ID_TRIM_WRITE)->click();
    EXPECT_EQ(schedule.request, LinkRequest::WriteTrim);
    ASSERT_TRUE(TickUntil([&] { return Served(); }));
    EXPECT_EQ(sim.LoopTrim()[2], 2390);
}

TEST_F(DebugWindowTest, DesiredCurrentOverride) {
    ASSERT_TRUE(Activate());
    Type(1036, "10.5");
    Focus(dlg->Control(ID_TRIM_ZERO));
    EXPECT_EQ(Text(1036), "10.50");
    ASSERT_TRUE(TickUntil([&] { return Served(); }));
    // The scale differs from the trim fields': 0xB540 is 0xB000 plus 1344, which is 10.5 times
    // 128.
    EXPECT_EQ(sim.OverrideWord(), 0xB540);

    Focus(dlg->Control(1036));
    // An emptied field means no override, so leaving it sends 0 rather than keeping the last
    // current.
    qobject_cast<QLineEdit*>(dlg->Control(1036))->clear();
    Focus(dlg->Control(ID_TRIM_ZERO));
    ASSERT_TRUE(TickUntil([&] { return Served(); }));
    EXPECT_EQ(sim.OverrideWord(), 0);
}

TEST_F(DebugWindowTest, ReadButtonsFillTheFields) {
    // Offsets are in tenths of a degree: 1800 shows as 180.0, and 45.6 below is written as 456.
    sim.SetZeroOffset(1800);
    Button(ID_ZERO_READ)->click();
    ASSERT_TRUE(TickUntil([&] { return Served(); }));
    EXPECT_EQ(Text(1037), "180.0");

    // A value entered before the read must be gone after it, as the trims just read replace those
    // it would apply to.
    dlg->NumEditFor(1026)->SetValue(4.01);
    sim.SetLoopTrim({790, 1610, 2400, 3190, 4010});
    Button(ID_TRIM_READ)->click();
    ASSERT_TRUE(TickUntil([&] { return Served(); }));
    EXPECT_EQ(Text(1031), "0790");
    EXPECT_EQ(Text(1035), "4010");
    EXPECT_EQ(Text(1026), "");

    dlg->NumEditFor(1037)->SetValue(45.6);
    Button(ID_ZERO_WRITE)->click();
    EXPECT_EQ(unitCopy.zeroOffset, 456);
    ASSERT_TRUE(TickUntil([&] { return Served(); }));
    EXPECT_EQ(sim.ZeroOffset(), 456);
}

TEST_F(DebugWindowTest, OfflineLinesWhileTheUnitIsSilent) {
    sim.InjectFault(SimFault::Silent);
    ASSERT_TRUE(TickUntil([&] { return dlg->LogText().find("Offline") != std::string::npos; }));
    // The wait stops at the first Offline, so this also shows that no value line came before it
    // and that silence alone raises no prompt.
    EXPECT_EQ(dlg->LogText().substr(LOG_HEADER_LENGTH), "Offline\r\n");
    EXPECT_TRUE(prompter.messages.empty());

    // Each button is refused while the line is quiet, and nothing waits for the unit.
    for (int id : {ID_TRIM_READ, ID_TRIM_WRITE, ID_ZERO_READ, ID_ZERO_WRITE}) {
        prompter.Clear();
        Button(id)->click();
        ASSERT_EQ(prompter.messages.size(), 1u) << id;
        EXPECT_EQ(prompter.messages[0].text, "Vornel is not ready") << id;
        EXPECT_EQ(prompter.messages[0].caption, "Debug");
        EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
        EXPECT_EQ(schedule.request, LinkRequest::None) << id;
    }
}

TEST_F(DebugWindowTest, PortLostShowsTheErrorOnce) {
    sim.HangUp();
    // Ticking goes on well after the port is lost, so an error raised on each tick would show up
    // as more than one message.
    for (int i = 0; i < 30; ++i) Tick();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "COM port error");
    EXPECT_EQ(prompter.messages[0].caption, "Debug");
    EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(dlg->Control(ID_TRIM_LOG))
                    ->toPlainText()
                    .startsWith("COM Port ERROR...close this window and try to reconectTd[ms]"));
}

TEST_F(DebugWindowTest, EnterPressesOkAndEscapeCloses) {
    ASSERT_TRUE(Activate());
    Focus(dlg->Control(1037));
    QTest::keyClick(dlg->Control(1037), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // A second window is needed because the first has already closed with a result. It takes the
    // same session and the fixture's clock.
    dlg = std::make_unique<DebugWindow>(&session, prompter, nullptr, [this] { return now; });
    ASSERT_TRUE(Activate());
    QTest::keyClick(dlg->Control(1037), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

// Closing through RunDebugWindow: its own requests are dropped, an override stays.
class DebugWindowCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(link.Open(ComNumber(1)));
        unitCopy.answering = true;  // the main polling hands over a unit that answers
    }
    void Run(const std::function<void(DebugWindow&)>& whileOpen) {
        // The callback stands in for the dialog's modal loop: it acts, accepts and returns the
        // result. Whatever RunDebugWindow does on closing has happened by the time Run returns.
        RunDebugWindow(nullptr, session, prompter, [&](QDialog& d) {
            auto& w = static_cast<DebugWindow&>(d);
            whileOpen(w);
            w.accept();
            return w.result();
        });
    }

    // The order of declaration matters: the opener refers to the simulator, the session to the
    // opener, and the references below bind to parts of the session.
    SimUnit sim;
    SimPortOpener opener{sim};
    UnitSession session{opener};
    SharedLink& shared = session.Shared();
    DevLink& link = shared.Link();
    LinkHandover& handover = shared.Handover();
    LinkSchedule& schedule = shared.Schedule();
    UnitCopy& unitCopy = session.Unit();
    ScriptedPrompter prompter;
};

TEST_F(DebugWindowCloseTest, OwnRequestDroppedOverrideKept) {
    for (int id : {ID_TRIM_READ, ID_TRIM_WRITE, ID_ZERO_READ, ID_ZERO_WRITE}) {
        Run([&](DebugWindow& w) {
            qobject_cast<QPushButton*>(w.Control(id))->click();
            EXPECT_NE(schedule.request, LinkRequest::None) << id;
            // A few steps let the request get under way, so the window may close in the middle of
            // an exchange.
            for (int i = 0; i < 20; ++i) {
                sim.Advance(10);
                w.ShowStep(session.Step());
            }
        });
        EXPECT_EQ(schedule.request, LinkRequest::None) << id;
        // A frame on its way is finished by whoever drives the link next.
        for (int i = 0; i < 100 && handover.Active(); ++i) {
            // The window is gone, so the test itself steps the handover, within a bound so that a
            // stuck exchange fails instead of hanging.
            sim.Advance(10);
            handover.Step();
        }
        EXPECT_FALSE(handover.Active()) << id;
        EXPECT_FALSE(shared.Exchange().AwaitingReply()) << id;
        EXPECT_EQ(link.Tx()[0], '\0') << id;
        EXPECT_EQ(link.Rx()[0], '\0') << id;
    }

    // A trim field holding the focus loses it as the window closes: its DAC
    // override ends through a pending override that the main sequence writes.
    Run([&](DebugWindow& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.Control(1027)->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // 0xA640 is 0xA000 plus 1600, the word for 8.0 mA at 200 per mA.
        EXPECT_EQ(unitCopy.live.override_word, 0xA640);
    });
    EXPECT_EQ(schedule.request, LinkRequest::Override);
    EXPECT_EQ(unitCopy.live.override_word, 0);

    // Refused while a request is pending.
    bool ran = false;
    // This relies on the override left pending by the run above: the callback must never be
    // called.
    RunDebugWindow(nullptr, session, prompter, [&](QDialog& d) {
        ran = true;
        return d.result();
    });
    EXPECT_FALSE(ran);
}

}  // namespace
