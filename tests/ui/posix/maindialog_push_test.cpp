// The window's background push against a history server that hangs: the
// window goes on polling the unit while the push waits, and once the push has
// given up its status area says what waits for the server and why.

#include <gtest/gtest.h>

#include <QProgressBar>
#include <thread>

#include "files/SessionLog.h"
#include "session/PlantPusher.h"
#include "support/MainDialogFixture.h"
#include "support/TcpPeers.h"
#include "ui/DialogIds.h"

namespace {

class MainDialogPush : public MainDialogFixture {};

TEST_F(MainDialogPush, TheWindowPollsOnWhileAServerHangsThenSaysWhatWaits) {
    SessionLog log(Path("state").toStdString());
    SessionEvent event;
    event.kind = SessionEventKind::Read;
    event.unit = {"G100", "Vornel 1.0.7", "SN1"};
    event.by = {"anna", "BENCH-A"};
    ASSERT_TRUE(log.Append(event));
    SilentPeer silent;
    PlantPusherOptions push;
    push.logFolder = Path("state").toStdString();
    push.conninfo = "host=127.0.0.1 port=" + std::to_string(silent.Port()) + " dbname=plant";
    push.localStation = "BENCH-A";
    push.timeouts = {1, 500};
    PlantPusher pusher(push);
    options.plantPusher = &pusher;
    Open();
    window->OnPushTimer();
    ASSERT_TRUE(pusher.Running());
    // The unit is polled and comes online while the push waits on the server.
    ASSERT_TRUE(TickUntil([this] { return Text(ID_STATUS) == "Online"; }));
    for (int i = 0; i < 2000 && pusher.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window->OnPushTimer();
    EXPECT_NE(window->PushText().find("History server: 1 event(s) wait to be pushed"), std::string::npos)
        << window->PushText();
    auto* bar = window->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->format().toStdString().find("did not answer in time"), std::string::npos)
        << bar->format().toStdString();
}

}  // namespace
