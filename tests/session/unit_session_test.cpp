// One unit session, stepped tick by tick against the simulated unit as the
// window and vornel-cli drive it: a write read back and checked (equal, or
// naming what the unit did not store), a write not read back, the as-found
// record a Read takes, and the session-log lines each step appends, in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SequencerFixture.h"
#include "files/AbsolutePath.h"
#include "files/SessionLog.h"
#include "session/UnitSession.h"
#include "support/SessionRig.h"

namespace {

CalParams UnitRecord() {
    CalParams p{};
    SetFactoryDefaults(p);
    SetText(p.serial_no, "SN17");
    SetText(p.type, "G100");
    // Differs from the 50 that the tests write, so a write after a read has exactly this step to
    // report: time_1 from 10 to 50.
    p.time_1 = 10;
    return p;
}

class UnitSessionTest : public SessionRig {
protected:
    // The record the tests write: the unit's own with a new time_1 and a calibration date, so it
    // can be told from what the unit held before.
    CalParams Stamped() const {
        CalParams p = UnitRecord();
        p.time_1 = 50;
        p.cal_day = 5;
        p.cal_month = 3;
        p.cal_year = 2007;
        return p;
    }
    // Looks over all steps since the list was last cleared, so a test that wants to count only a
    // later part has to clear steps first.
    long CountSteps(const std::function<bool(const UnitStep&)>& match) const {
        long n = 0;
        for (const UnitStep& s : steps) n += match(s) ? 1 : 0;
        return n;
    }
    // Compares the whole text of a detail, key and value joined by an equals sign, so a key alone
    // does not match a detail that has a value.
    static bool HasDetail(const SessionLogEntry& e, const std::string& detail) {
        for (const std::string& d : e.details)
            if (d == detail) return true;
        return false;
    }
};

TEST_F(UnitSessionTest, AWriteIsReadBackVerifiedAndLoggedWithItsChangesAndFile) {
    Make();
    sim.LoadParams(UnitRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    // The read comes first because it supplies the as-found record; the changes logged with the
    // write are worked out against it.
    ASSERT_TRUE(ReadUnit());
    ASSERT_EQ(session->RequestWrite(Stamped(), "unit.cal"), RequestResult::Requested);
    // The write is checked only when its read-back has ended, so this waits through both runs. The
    // test for an empty list guards back() before the first step.
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().record.writeChecked; }));

    // The write's last page asked for the read-back in the same step; the read-back ended the check.
    ASSERT_EQ(CountSteps([](const UnitStep& s) { return s.record.readBackRequested; }), 1);
    // The count of one asserted above means a match exists, so the iterator may be dereferenced
    // below.
    const auto requested = std::find_if(steps.begin(), steps.end(),
                                        [](const UnitStep& s) { return s.record.readBackRequested; });
    EXPECT_EQ(requested->outcome.runFinished, RunKind::Write);
    EXPECT_FALSE(requested->record.writeChecked);
    EXPECT_EQ(CountSteps([](const UnitStep& s) { return s.outcome.runStarted == RunKind::ReadBack; }), 1);
    EXPECT_EQ(steps.back().outcome.runFinished, RunKind::ReadBack);
    const CheckedWrite& write = session->Record().LastWrite();
    EXPECT_EQ(write.kind, RunKind::Write);
    EXPECT_EQ(write.check, WriteCheck::Verified);
    EXPECT_TRUE(write.differences.empty());
    // The as-left record is what the unit returned, not merely what was sent to it.
    EXPECT_EQ(session->Record().AsLeftFrom(), AsLeftSource::ReadBack);
    ASSERT_FALSE(steps.back().events.empty());
    EXPECT_EQ(steps.back().events.back().kind, SessionEventKind::Written);

    const std::vector<SessionLogEntry> entries = Entries();
    ASSERT_EQ(Events(), (std::vector<std::string>{"identified", "read", "written"}));
    // The list of three events asserted just above makes this index valid and fixes which entry it
    // is.
    const SessionLogEntry& written = entries[2];
    EXPECT_EQ(written.port, "COM1");
    EXPECT_EQ(written.unit.serial, "SN17");
    EXPECT_TRUE(HasDetail(written, "verified=equal"));
    EXPECT_TRUE(HasDetail(written, "changed=time_1: 10 -> 50"));
    // The request was given a relative name, but the log holds the absolute path, which still
    // points to the file when read from another folder.
    EXPECT_TRUE(HasDetail(written, "file=" + AbsolutePath("unit.cal")));
    EXPECT_TRUE(SameParams(sim.Params(), Stamped()));
}

// The window shows a lost line before it connects again: the step that lost it
// is finished by the reconnection, which names the run it cut, as when both
// happened inside one step; ticks under the box find the port closed.
TEST_F(UnitSessionTest, ALostLineIsFinishedByTheReconnectionWithTheRunItCut) {
    UnitSessionOptions options;
    // With this option the step that loses the line logs nothing and abandons nothing yet; both
    // are left to Reconnect, which completes that step.
    options.reconnectAfterLoss = true;
    Make(std::move(options));
    sim.LoadParams(UnitRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    ASSERT_EQ(session->RequestWrite(Stamped(), "unit.cal"), RequestResult::Requested);
    // The line has to go while pages are being written, so that there is a run for the
    // reconnection to name.
    ASSERT_TRUE(RunUntil([&] { return session->Shown().status == "Receiving 02"; }));
    const std::size_t logged = Entries().size();
    sim.HangUp();
    Tick();
    const UnitStep lost = steps.back();
    ASSERT_TRUE(lost.outcome.lineLost);
    EXPECT_EQ(lost.outcome.runAbandoned, RunKind::None);
    EXPECT_TRUE(lost.events.empty());
    EXPECT_EQ(Entries().size(), logged) << "nothing logged before the reconnection";
    // The loss is reported by one step alone; these ticks find the port closed and must not report
    // it again.
    for (int i = 0; i < 5; ++i) Tick();  // under the box
    EXPECT_FALSE(steps.back().outcome.lineLost);
    EXPECT_FALSE(session->PortOpen());

    const UnitStep finished = session->Reconnect(ComNumber(1));
    EXPECT_TRUE(session->PortOpen());
    EXPECT_TRUE(finished.outcome.lineLost);
    // The returned step is the lost one completed: still marked as a lost line, but now naming the
    // write that had no mention in the step before.
    EXPECT_EQ(finished.outcome.runAbandoned, RunKind::Write);
    const std::vector<SessionLogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), logged + 1);
    EXPECT_EQ(entries.back().event, "link-fault");
    EXPECT_TRUE(HasDetail(entries.back(), "fault=port lost"));
    EXPECT_TRUE(HasDetail(entries.back(), "run=write"));
    // The cut write is not taken up again after the reconnection, so the session is free for a new
    // request.
    EXPECT_TRUE(session->IsFree());
    EXPECT_EQ(session->Sequencer().Run(), RunKind::None);
}

TEST_F(UnitSessionTest, EveryEventNamesTheUserAndTheComputer) {
    UnitSessionOptions options;
    options.by = {"anna", "BENCH-3"};
    Make(options);
    sim.LoadParams(UnitRecord());
    // Logged before there is a connection, to cover an event that does not come from a step.
    session->LogFileLoaded("unit.cal");
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    ASSERT_EQ(session->RequestWrite(Stamped(), "unit.cal"), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().record.writeChecked; }));
    // An event made by the caller takes the same way as the session's own: Event fills in the unit
    // and port, Text adds a detail, and Log writes it with user and computer.
    session->Log(session->Event(SessionEventKind::FileSaved).Text("path", "record.pdf"));
    sim.HangUp();
    ASSERT_TRUE(RunUntil([&] { return steps.back().outcome.lineLost; }));

    const std::vector<SessionLogEntry> entries = Entries();
    ASSERT_EQ(Events(),
              (std::vector<std::string>{"file-loaded", "identified", "read", "written", "file-saved", "link-fault"}));
    for (const SessionLogEntry& e : entries) {
        SCOPED_TRACE(e.event);
        EXPECT_EQ(e.by.user, "anna");
        EXPECT_EQ(e.by.station, "BENCH-3");
    }
}

TEST_F(UnitSessionTest, AReadBackThatDiffersNamesWhatTheUnitDidNotStore) {
    struct Case {
        const char* name;
        RunKind kind;
        // The index of the byte the simulated unit stores wrongly. One spoiled byte must give
        // exactly one difference, named by its field, or by page and byte when it belongs to no
        // field.
        int misstored;
        const char* event;
        const char* difference;
    } cases[] = {
        {"write", RunKind::Write, 193, "written", "Time 0 [time_1]: written 0.50 s, read back 0.51 s"},
        {"factory reset", RunKind::FactoryReset, 34, "factory-reset",
         "Iout ERR [output_error_value]: written 3.00 mA, read back 1.00 mA"},
        {"byte between fields", RunKind::Write, 33, "written", "page 02, byte 33: written FF, read back FE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        sim.LoadParams(UnitRecord());
        // The mask flips the lowest bit of the stored byte: 50 becomes 51, shown as 0.50 s and
        // 0.51 s, and FF becomes FE.
        sim.SetMisstoredByte(c.misstored, 0x01);
        ASSERT_TRUE(ConnectAndGoOnline());
        // Taken after the connection, so the identification is already counted and the write must
        // add exactly one entry. The log goes on from case to case, so a fixed number would not
        // do.
        const std::size_t before = Entries().size();
        CalParams record = UnitRecord();
        record.time_1 = 50;
        const RequestResult result = c.kind == RunKind::Write ? session->RequestWrite(record)
                                                              : session->RequestFactoryReset();
        ASSERT_EQ(result, RequestResult::Requested);
        ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().record.writeChecked; }));
        const CheckedWrite& write = session->Record().LastWrite();
        EXPECT_EQ(write.kind, c.kind);
        EXPECT_EQ(write.check, WriteCheck::Differs);
        ASSERT_EQ(write.differences.size(), 1u);
        EXPECT_EQ(FormatReadBackDifference(write.differences[0]), c.difference);
        const std::vector<SessionLogEntry> entries = Entries();
        ASSERT_EQ(entries.size(), before + 1);
        EXPECT_EQ(entries.back().event, c.event);
        EXPECT_TRUE(HasDetail(entries.back(), "verified=differs"));
        EXPECT_TRUE(HasDetail(entries.back(), std::string("read_back_differences=") + c.difference));
        EXPECT_FALSE(HasDetail(entries.back(), "file=")) << "no file named: none was given";
        // The next case makes its own session on a unit that stores correctly until told
        // otherwise. The steps are cleared because the last one has writeChecked set, which would
        // end the next wait at once.
        session.reset();
        sim.SetMisstoredByte(-1);
        steps.clear();
    }
}

TEST_F(UnitSessionTest, WithoutReadBackTheCheckEndsWhenWrittenAndNothingIsRead) {
    UnitSessionOptions options;
    options.readBack = false;
    Make(std::move(options));
    sim.LoadParams(UnitRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    ASSERT_EQ(session->RequestWrite(Stamped(), "unit.cal"), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().record.writeChecked; }));
    // Without a read-back the check closes in the very step that ends the write, not in a later
    // one.
    EXPECT_EQ(steps.back().outcome.runFinished, RunKind::Write);
    EXPECT_FALSE(steps.back().record.readBackRequested);
    EXPECT_EQ(session->Record().LastWrite().check, WriteCheck::NotReadBack);
    EXPECT_EQ(session->Record().AsLeftFrom(), AsLeftSource::NotReadBack);
    ASSERT_TRUE(RunUntilIdle());
    // Polling on well past the write gives a read-back that was wrongly scheduled time to start
    // before the counts below.
    for (int i = 0; i < 300; ++i) Tick();
    EXPECT_EQ(CountSteps([](const UnitStep& s) { return s.outcome.runStarted == RunKind::ReadBack; }), 0);
    EXPECT_EQ(CountSteps([](const UnitStep& s) { return s.record.readBackRequested; }), 0);
    EXPECT_EQ(session->Schedule().request, LinkRequest::None);

    const std::vector<SessionLogEntry> entries = Entries();
    ASSERT_EQ(Events(), (std::vector<std::string>{"identified", "read", "written"}));
    EXPECT_TRUE(HasDetail(entries[2], "verified=not read back"));
    // What changed is worked out from the record read before the write, so it is logged even
    // though the result was not verified.
    EXPECT_TRUE(HasDetail(entries[2], "changed=time_1: 10 -> 50"));
}

TEST_F(UnitSessionTest, AReadForTheUserIsTheAsFoundRecordAndItsChangesAreLogged) {
    struct Case {
        const char* name;
        bool forUser;
        std::vector<std::string> events;
        bool changesLogged;
    } cases[] = {
        {"the technician's Read", true, {"identified", "read", "factory-reset"}, true},
        {"a Read that only names the unit", false, {"identified", "factory-reset"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder and log for each case keep the entries of one case out of the list the next one
        // reads.
        ScratchFolder caseFolder;
        SessionLog caseLog{caseFolder.Path()};
        Make();
        session->SetLog(&caseLog);
        // Decides whether a read counts as the user's: if not, it gives the unit its name but
        // leaves no as-found record and no read entry in the log.
        session->SetReadsForUser(c.forUser);
        sim.LoadParams(UnitRecord());
        ASSERT_TRUE(ConnectAndGoOnline());
        ASSERT_TRUE(ReadUnit());
        EXPECT_EQ(CountSteps([](const UnitStep& s) { return s.record.asFoundTaken; }), c.forUser ? 1 : 0);
        EXPECT_EQ(session->Record().AsFound().has_value(), c.forUser);
        if (c.forUser) {
            EXPECT_TRUE(SameParams(session->Record().AsFound()->params, UnitRecord()));
            EXPECT_EQ(session->Record().AsFound()->port, "COM1");
            EXPECT_EQ(session->Record().AsFound()->readAt, LocalTimeText(now));
        }
        EXPECT_EQ(session->Events().Unit().serial, "SN17") << "the Read names the unit either way";

        ASSERT_EQ(session->RequestFactoryReset(), RequestResult::Requested);
        ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().record.writeChecked; }));
        // Changes need something to compare with, so without an as-found record they have no value
        // at all rather than an empty list.
        EXPECT_EQ(session->Record().LastWrite().changes.has_value(), c.changesLogged);
        std::vector<SessionLogEntry> entries;
        int skipped = 0;
        std::string error;
        ASSERT_EQ(ReadSessionLog(caseFolder.Path(), entries, &skipped, &error), SessionLogRead::Ok) << error;
        std::vector<std::string> events;
        bool changed = false;
        for (const SessionLogEntry& e : entries) {
            events.push_back(e.event);
            // A match at position 0 means that the detail starts with this key; the value after it
            // is not of interest here.
            for (const std::string& d : e.details) changed = changed || d.rfind("changed=", 0) == 0;
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(changed, c.changesLogged);
        EXPECT_TRUE(HasDetail(entries.back(), "verified=equal"));
        // The session was given a pointer to caseLog, which ends with this pass of the loop, so
        // the session has to go first.
        session.reset();
        steps.clear();
    }
}

TEST_F(UnitSessionTest, HeldIdentificationAndLoadedFileAreLoggedBeforeWhatFollows) {
    UnitSessionOptions options;
    options.holdIdentified = true;
    // Both holds are on, so the log must put them in order by itself: the loaded file first, then
    // the identification, then the read that released it.
    options.holdLoadedFiles = true;
    Make(std::move(options));
    sim.LoadParams(UnitRecord());
    session->LogFileLoaded("unit.cal");
    EXPECT_TRUE(Events().empty()) << "held until the first event";
    ASSERT_TRUE(ConnectAndGoOnline());
    EXPECT_TRUE(Events().empty()) << "the identification waits for a Read to name the unit";
    ASSERT_TRUE(ReadUnit());
    const std::vector<SessionLogEntry> entries = Entries();
    ASSERT_EQ(Events(), (std::vector<std::string>{"file-loaded", "identified", "read"}));
    EXPECT_TRUE(HasDetail(entries[0], "path=" + AbsolutePath("unit.cal")));
    // The identification was made before the serial number was known; holding it back is what lets
    // the entry carry SN17.
    EXPECT_EQ(entries[1].unit.serial, "SN17");
}

TEST_F(UnitSessionTest, WithoutARecordTheHeldIdentificationGoesOutWhenAsked) {
    UnitSessionOptions options;
    options.holdIdentified = true;
    Make(std::move(options));
    sim.LoadParams(UnitRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    EXPECT_TRUE(Events().empty());
    // Gives up waiting for a read: the held entry is written as it stands and says that the serial
    // number is unknown.
    session->LogHeld();
    const std::vector<SessionLogEntry> entries = Entries();
    ASSERT_EQ(Events(), std::vector<std::string>{"identified"});
    EXPECT_TRUE(HasDetail(entries[0], "identity=serial unknown"));
}

TEST_F(UnitSessionTest, AReadBackGivenUpIsLoggedUnreadOnlyWhenTheOptionSays) {
    for (const bool logged : {true, false}) {
        SCOPED_TRACE(logged ? "logged" : "left to the caller");
        ScratchFolder caseFolder;
        SessionLog caseLog{caseFolder.Path()};
        UnitSessionOptions options;
        // A low limit on restarts makes the silent unit end the read-back soon; otherwise the wait
        // below would have to sit through more attempts.
        options.sequencer.maxRestarts = 1;
        options.logWriteLeftUnread = logged;
        Make(std::move(options));
        session->SetLog(&caseLog);
        sim.LoadParams(UnitRecord());
        ASSERT_TRUE(ConnectAndGoOnline());
        ASSERT_EQ(session->RequestWrite(Stamped()), RequestResult::Requested);
        // The unit falls silent only after the write has finished, so it is the read-back that
        // fails and not the write itself.
        ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().record.readBackRequested; }));
        sim.SetSilent(true);
        ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().outcome.runGivenUp == RunKind::ReadBack; }));
        // Giving up closes the check in both cases, with the result not read back. The option
        // decides only whether the session writes the log entry or leaves that to its caller.
        EXPECT_TRUE(steps.back().record.writeChecked);
        EXPECT_EQ(session->Record().LastWrite().check, WriteCheck::NotReadBack);
        std::vector<SessionLogEntry> entries;
        int skipped = 0;
        std::string error;
        ASSERT_EQ(ReadSessionLog(caseFolder.Path(), entries, &skipped, &error), SessionLogRead::Ok) << error;
        long written = 0;
        for (const SessionLogEntry& e : entries) {
            if (e.event != "written") continue;
            ++written;
            EXPECT_TRUE(HasDetail(e, "verified=not read back"));
        }
        EXPECT_EQ(written, logged ? 1 : 0);
        // As above, the session must end before the log it points to. The unit then has to answer
        // again, or the next case could not go online.
        session.reset();
        steps.clear();
        sim.SetSilent(false);
    }
}

TEST_F(UnitSessionTest, DroppingTheLinkBeforeTheReadBackLogsTheWriteUnchecked) {
    Make();
    sim.LoadParams(UnitRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(session->RequestWrite(Stamped()), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().record.readBackRequested; }));
    // Dropping the link ends a check that still waits for its read-back, so a write that did reach
    // the unit is not missing from the log.
    const RecordStep dropped = session->DropLink();
    EXPECT_TRUE(dropped.writeChecked);
    EXPECT_EQ(session->Record().Result(), WriteCheck::NotReadBack);
    const std::vector<SessionLogEntry> entries = Entries();
    ASSERT_EQ(Events(), (std::vector<std::string>{"identified", "written"}));
    EXPECT_TRUE(HasDetail(entries[1], "verified=not read back"));
    // The first call closed the check, so a second one finds nothing open and adds no entry.
    EXPECT_FALSE(session->DropLink().writeChecked) << "only once";
    EXPECT_EQ(Entries().size(), 2u);
}

// A unit that stops answering keeps its last status code ("ready"): the commands
// go by the line, and nothing asked for a unit that fell silent runs when one answers.
TEST_F(UnitSessionTest, WhileTheLineIsQuietEveryUnitCommandIsRefusedAndNothingRunsLater) {
    Make();
    sim.LoadParams(UnitRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    sim.SetSilent(true);
    ASSERT_TRUE(RunUntil([&] { return session->Shown().status == "Offline"; }));
    // Shows why the commands cannot go by the last status code: it still says online while the
    // line is silent.
    ASSERT_EQ(session->LiveStatus(), STATUS_ONLINE) << "the last status said stays";

    EXPECT_FALSE(session->UnitReady());
    EXPECT_EQ(session->RequestRead(), RequestResult::NotReady);
    EXPECT_EQ(session->RequestWrite(Stamped(), "unit.cal"), RequestResult::NotReady);
    EXPECT_EQ(session->RequestFactoryReset(), RequestResult::NotReady);
    // The zero command has its own refusal, which speaks of communication rather than of a unit
    // that is not ready.
    EXPECT_EQ(session->CheckZeroPossible(), RequestResult::NotCommunicating);
    EXPECT_EQ(CommandPosition(session->Unit()), -1);
    EXPECT_TRUE(session->IsFree());

    // The unit answers again: the commands are taken again, and none ran meanwhile.
    steps.clear();
    sim.SetSilent(false);
    ASSERT_TRUE(RunUntil([&] { return session->Shown().status == "Online" && session->Idle(); }));
    // Time for a command that was kept in spite of its refusal to start; the checks below then
    // find no run and an unchanged record.
    for (int i = 0; i < 300; ++i) Tick();
    EXPECT_EQ(CountSteps([](const UnitStep& s) { return s.outcome.runStarted != RunKind::None; }), 0);
    EXPECT_TRUE(SameParams(sim.Params(), UnitRecord()));
    EXPECT_TRUE(session->UnitReady());
    EXPECT_EQ(session->RequestWrite(Stamped()), RequestResult::Requested);
}

TEST_F(UnitSessionTest, ZeroToAnUnsetZeroPercentPositionIsRefusedAndNothingIsSent) {
    Make();
    CalParams blank = UnitRecord();
    // This value marks a point as not set. As an angle it would lie far outside the circle, whose
    // last position is 3599.
    blank.point_pos[0] = 0xFFFF;  // point 0 not set
    sim.LoadParams(blank);
    sim.SetZeroOffset(100);
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    // Zeroing as such is possible here, so the refusal that follows comes from the unset target
    // and not from the state of the unit or line.
    ASSERT_EQ(session->CheckZeroPossible(), RequestResult::Requested);
    steps.clear();
    EXPECT_EQ(session->RequestZero(session->Working().point_pos[0]), RequestResult::NoZeroFs);
    EXPECT_STREQ(RequestMessage(RequestResult::NoZeroFs), "the table has no 0% FS position (point 0 is not set)");
    EXPECT_TRUE(session->IsFree());
    for (int i = 0; i < 300; ++i) Tick();
    EXPECT_EQ(CountSteps([](const UnitStep& s) { return s.outcome.runStarted != RunKind::None; }), 0);
    // The offset loaded at the start is unchanged, which confirms at the unit itself that no zero
    // command arrived.
    EXPECT_EQ(sim.ZeroOffset(), 100);
    // The last angle of the circle is still a target.
    EXPECT_EQ(session->RequestZero(3599), RequestResult::Requested);
}

TEST_F(UnitSessionTest, ARequestTheLineWentQuietUnderBeforeItStartedIsDroppedAndLogged) {
    Make();
    sim.LoadParams(UnitRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    // Write is clicked while a status poll waits for a reply that will not come.
    sim.SetSilent(true);
    // The poll must already be waiting for its reply: the session still takes the unit for ready
    // at this point, so the request is accepted and then has to be dropped.
    ASSERT_TRUE(RunUntil([&] {
        return session->Sequencer().State() == SequencerState::Poll && session->Shared().Exchange().AwaitingReply();
    }));
    ASSERT_TRUE(session->UnitReady()) << "the line has not been found quiet yet";
    ASSERT_EQ(session->RequestWrite(Stamped()), RequestResult::Requested);
    steps.clear();
    ASSERT_TRUE(RunUntil([&] { return !steps.empty() && steps.back().outcome.wentOffline; }));
    // The write had not started, so it is reported as a dropped request and not as an abandoned
    // run; the step that finds the line quiet removes it.
    EXPECT_EQ(steps.back().outcome.requestDropped, RunKind::Write);
    EXPECT_TRUE(session->IsFree());
    const std::vector<SessionLogEntry> entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().event, "link-fault");
    // The loss of the request is told in the fault's own entry, so the log shows what became of
    // the write without listing it as written.
    EXPECT_TRUE(HasDetail(entries.back(), "dropped=write")) << entries.back().event;

    sim.SetSilent(false);
    ASSERT_TRUE(RunUntil([&] { return session->Shown().status == "Online" && session->Idle(); }));
    for (int i = 0; i < 300; ++i) Tick();
    // The steps were cleared before the unit went offline, so this covers the whole time since:
    // the dropped write did not start once the unit answered again.
    EXPECT_EQ(CountSteps([](const UnitStep& s) { return s.outcome.runStarted != RunKind::None; }), 0);
    EXPECT_TRUE(SameParams(sim.Params(), UnitRecord()));
    const std::vector<std::string> events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "written"), 0) << "no write logged";
}

}  // namespace
