#pragma once
// The main window against the in-process simulated unit, in a temporary working
// folder, with scripted message boxes. The timer is not started: tests step the
// sequencer themselves, ten simulated milliseconds per tick.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/unit/CalParams.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/RecordingOpener.h"
#include "support/SampleRecords.h"
#include "support/ScriptedPrompter.h"
#include "ui/MainDialog.h"
#include "ui/NumEdit.h"

class MainDialogFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SimUnit unit;
    SimPortOpener ports{unit};
    ScriptedPrompter prompter;
    RecordingOpener documents;
    MainDialogOptions options;
    std::unique_ptr<MainDialog> window;
    CalDate today{5, 3, 2007};
    std::vector<std::string> shutdownLog;

    MainDialogFixture() {
        options.settingsPath = Path("vornel.ini").toStdString();
        options.startTimer = false;
        options.today = [this] { return today; };
        options.pause = [this](int ms) { shutdownLog.push_back("pause " + std::to_string(ms)); };
    }

    ~MainDialogFixture() override {
        // Destroying the window stops the link; keep it from outliving the unit.
        window.reset();
    }

    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    void Open() { window = std::make_unique<MainDialog>(ports, prompter, documents, options); }

    // Opens the window and polls until the unit shows as Online with its firmware.
    void OpenOnline() {
        Open();
        ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online" && Text(ID_FW_VERSION) != ""; }))
            << Text(ID_STATUS).toStdString();
    }

    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            window->OnTimer();
            unit.Advance(10);
        }
    }

    bool TickUntil(const std::function<bool()>& done, int maxTicks = 20000) {
        for (int i = 0; i < maxTicks; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }

    // The window's sequencer in `s`, about to send (false) or awaiting its frame's reply.
    bool MainAt(SequencerState s, bool awaitingReply) const {
        const UnitSession& session = window->Session();
        return session.Sequencer().State() == s && session.Shared().Exchange().AwaitingReply() == awaitingReply;
    }
    // Runs requested transfers to their end and one more status poll after it.
    bool TickUntilIdle() {
        const bool idle = TickUntil([this] {
            return window->Session().Schedule().request == LinkRequest::None && MainAt(SequencerState::Poll, false);
        });
        return idle && TickUntil([this] { return Text(ID_STATUS) == "Online" || Text(ID_STATUS) == "Service"; });
    }

    QString Text(int id) const {
        auto* edit = qobject_cast<QLineEdit*>(window->Control(id));
        return edit != nullptr ? edit->text() : QString();
    }

    void SetField(int id, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(window->Control(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
    }

    // Makes the window active so that focus changes deliver their events.
    void ShowActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Puts the focus into a field, types over its text and leaves it for another.
    void TypeAndLeave(int id, const QString& text, int nextId) {
        QWidget* field = window->Control(id);
        field->setFocus(Qt::TabFocusReason);
        auto* edit = qobject_cast<QLineEdit*>(field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        window->Control(nextId)->setFocus(Qt::TabFocusReason);
    }

    QByteArray ReadFile(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

    bool WriteFile(const QString& path, const QByteArray& bytes) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        return file.write(bytes) == bytes.size();
    }
};
