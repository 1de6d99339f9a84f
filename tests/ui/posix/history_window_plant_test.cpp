// The history window offscreen over the plant's history server: it opens on
// this station's own history while the plant's is read, then shows the
// plant's units and jobs with their stations; a server that hangs leaves it
// answering, and once the read gave up it says why it shows this station's own.

#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "files/CalendarDays.h"
#include "files/PlantSettings.h"
#include "files/PlantStore.h"
#include "support/MainDialogFixture.h"
#include "support/PostgresServer.h"
#include "support/SampleJobs.h"
#include "support/ScopedEnv.h"
#include "support/TcpPeers.h"
#include "ui/HistoryWindow.h"

namespace {

const std::vector<SamplePoint> GOOD = {{0, 0.1, 0.01}, {100, 0.3, -0.01}};

class HistoryWindowPlant : public MainDialogFixture {
protected:
    void Calibrate(const std::string& in, const std::string& station, const std::string& serial) {
        JobLog log(in, station);
        ASSERT_TRUE(log.Read(serial, JOB_DAY - DAY));
        ASSERT_TRUE(log.Check(SessionEventKind::CheckAsFound, serial, JOB_DAY - DAY + 60, GOOD));
    }
    std::unique_ptr<HistoryWindow> OpenHistory(PlantTimeouts timeouts = {}) {
        Calibrate(folder, "BENCH-C", "SN3");
        auto history = std::make_unique<HistoryWindow>(folder, DateOfDay(JOB_DAY / DAY), prompter, nullptr, timeouts);
        history->show();
        return history;
    }
    QString Said(const HistoryWindow& history) const { return history.SourceLabel()->text(); }

    std::string folder = Path("state/vornel").toStdString();
};

TEST_F(HistoryWindowPlant, ShowsThePlantsUnitsWithEachJobsStationOnceRead) {
    PostgresServer server;
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(server.CreateDatabase("plant"));
    ScopedEnv pgpass("PGPASSFILE", server.PasswordFile());
    const std::string other = Path("other").toStdString();
    Calibrate(other, "BENCH-A", "SN1");
    auto database = MakePlantDatabase(server.Conninfo("plant"));
    PlantStore store(*database);
    PlantPush push;
    ASSERT_TRUE(store.Push(other, "HERE", push)) << store.Message();

    ScopedEnv setting(HISTORY_SERVER_VARIABLE, server.Conninfo("plant"));
    auto history = OpenHistory();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !history->PlantLoading(); }, 30000));
    EXPECT_TRUE(Said(*history).startsWith("The plant's history on the history server")) << Said(*history).toStdString();
    QTableView* units = history->Units();
    ASSERT_EQ(units->model()->rowCount(), 1);
    EXPECT_EQ(units->model()->index(0, 0).data().toString(), "SN1");
    units->selectRow(0);
    ASSERT_EQ(history->Jobs()->rowCount(), 1);
    EXPECT_EQ(history->Jobs()->item(0, 3)->text(), "BENCH-A");

    // Asked again (a second "History..."), it reads the plant's anew.
    Calibrate(other, "BENCH-A", "SN2");
    ASSERT_TRUE(store.Push(other, "HERE", push)) << store.Message();
    history->Reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !history->PlantLoading(); }, 30000));
    EXPECT_TRUE(Said(*history).startsWith("The plant's history on the history server")) << Said(*history).toStdString();
    EXPECT_EQ(units->model()->rowCount(), 2);
}

TEST_F(HistoryWindowPlant, AServerThatHangsLeavesTheWindowAnsweringThenItSaysWhy) {
    SilentPeer silent;
    ScopedEnv setting(HISTORY_SERVER_VARIABLE,
                      "host=127.0.0.1 port=" + std::to_string(silent.Port()) + " user=vornel dbname=plant");
    auto history = OpenHistory({1, 500});
    // The window is up, with this station's units, while the read waits on the server.
    ASSERT_TRUE(history->PlantLoading());
    EXPECT_TRUE(Said(*history).contains("while the plant's is read from the history server"))
        << Said(*history).toStdString();
    ASSERT_EQ(history->Units()->model()->rowCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !history->PlantLoading(); }, 30000));
    EXPECT_TRUE(Said(*history).startsWith("This station's own history: ")) << Said(*history).toStdString();
    EXPECT_TRUE(Said(*history).contains("did not answer in time")) << Said(*history).toStdString();
    ASSERT_EQ(history->Units()->model()->rowCount(), 1);
    EXPECT_EQ(history->Units()->model()->index(0, 0).data().toString(), "SN3");
}

}  // namespace
