// The window's calibration record decided in the core, stepped tick by tick
// against the simulated unit: the as-found record at each Read, every write and
// factory reset read back and checked (a unit that stores a byte wrong names
// the field), what the unit was left holding, and the record for a form.

#include <gtest/gtest.h>

#include "SequencerFixture.h"
#include "session/CalibrationRecordKeeper.h"
#include "session/UnitCopy.h"
#include "session/LinkRequests.h"
#include "support/SampleChecks.h"

namespace {

// The factory record of a unit that names itself.
CalParams KnownUnit() { return IdentifiedRecord("SN17", "G100"); }

// Passes each tick's outcome to a keeper and tallies the flags it returns, because such a flag is
// seen for one step only. The tallies run on through a test, so a test that waits for a second
// event of the same kind must reset its counter first.
class RecordKeeperTest : public SequencerTest {
protected:
    RecordKeeperTest() { keeper.SetPort("COM3"); }

    void OnStepped(const StepOutcome& outcome) override {
        // Runs after the host's step, so on a lost line the host has already connected again. The
        // keeper also gets the schedule, which is where the read-back after a write is requested.
        const RecordStep step = keeper.OnStep(outcome, state, working, schedule, unitCopy);
        asFoundTaken += step.asFoundTaken ? 1 : 0;
        readBacksRequested += step.readBackRequested ? 1 : 0;
        writesChecked += step.writeChecked ? 1 : 0;
        resultsCleared += step.resultCleared ? 1 : 0;
    }
    // Runs what was requested, and the read-back a write asks for, to their end.
    bool RunUntilIdle() {
        // All three conditions are needed: a request still queued or a frame still in flight means
        // the transfer has not finished, even if no run is active at that moment.
        return RunUntil([&] { return seq.Run() == RunKind::None && schedule.request == LinkRequest::None && Idle(); });
    }
    // False when the request is refused or the run does not end within RunUntil's default 20000
    // ticks, which is 200 s of simulated time.
    bool ReadUnit() { return RequestRead(schedule, unitCopy) == RequestResult::Requested && RunUntilIdle(); }
    // The window's form showing `params`.
    static FormModel FormOf(CalParams params) {
        FormModel form;
        SetupFormFields(form);
        ParamsIntoForm(form, params);
        return form;
    }

    std::time_t now = 1173099731;
    // The clock reads the member at each call, so a test moves the keeper's time by changing now
    // and can then compare time stamps exactly.
    CalibrationRecordKeeper keeper{[this] { return now; }};
    int asFoundTaken = 0, readBacksRequested = 0, writesChecked = 0, resultsCleared = 0;
};

TEST_F(RecordKeeperTest, TheFirstReadOfAUnitKeepsWhatItHeldWithTimePortAndIdentity) {
    sim.LoadParams(KnownUnit());
    ASSERT_TRUE(ConnectAndGoOnline());
    // Being online is not enough: until a Read has ended there is no as-found set, and so no
    // record for a form either.
    EXPECT_FALSE(keeper.AsFound().has_value());
    EXPECT_FALSE(keeper.RecordInfo(FormOf(KnownUnit()), KnownUnit(), state.fwVersion, "t").has_value());

    ASSERT_TRUE(ReadUnit());
    EXPECT_EQ(asFoundTaken, 1);
    ASSERT_TRUE(keeper.AsFound().has_value());
    EXPECT_TRUE(SameParams(keeper.AsFound()->params, KnownUnit()));
    EXPECT_EQ(keeper.AsFound()->readAt, LocalTimeText(now));
    EXPECT_EQ(keeper.AsFound()->port, "COM3");
    EXPECT_EQ(keeper.AsFound()->firmware, "Vornel 1.0.7");
    EXPECT_EQ(keeper.AsFound()->serialNo, "SN17");
    EXPECT_EQ(keeper.AsLeftFrom(), AsLeftSource::NothingWritten);
    EXPECT_EQ(keeper.Result(), WriteCheck::None);

    // Read again unchanged: still left as found.
    const std::string firstRead = LocalTimeText(now);
    // Moves the clock so that an as-found set wrongly taken again would show a later time than
    // firstRead.
    now += 60;
    ASSERT_TRUE(ReadUnit());
    EXPECT_EQ(keeper.AsLeftFrom(), AsLeftSource::NothingWritten);

    // The same unit changed by other means: the Read tells what is left, what it came in with stays.
    CalParams changed = KnownUnit();
    changed.time_2 = 300;
    sim.LoadParams(changed);
    now += 60;
    ASSERT_TRUE(ReadUnit());
    // The serial number and type still match, so the count stays at 1 although the contents
    // differ.
    EXPECT_EQ(asFoundTaken, 1);
    EXPECT_TRUE(SameParams(keeper.AsFound()->params, KnownUnit()));
    EXPECT_EQ(keeper.AsFound()->readAt, firstRead);
    EXPECT_EQ(keeper.AsLeftFrom(), AsLeftSource::UnitMemory);
    ASSERT_TRUE(keeper.AsLeft().has_value());
    EXPECT_TRUE(SameParams(*keeper.AsLeft(), changed));

    // Another unit (serial number, then type) starts a new record.
    for (const CalParams& other : {IdentifiedRecord("SN18", "G100"), IdentifiedRecord("SN18", "G200")}) {
        // The first record differs from the unit before it in serial number, the second only in
        // type, so each part of the identity is shown to start a new record by itself.
        sim.LoadParams(other);
        now += 60;
        ASSERT_TRUE(ReadUnit());
        EXPECT_TRUE(SameParams(keeper.AsFound()->params, other));
        EXPECT_EQ(keeper.AsFound()->readAt, LocalTimeText(now));
        EXPECT_EQ(keeper.AsLeftFrom(), AsLeftSource::NothingWritten);
    }
    // One from the first Read and one for each of the two other units; the two repeated Reads of
    // the first unit added none.
    EXPECT_EQ(asFoundTaken, 3);
}

TEST_F(RecordKeeperTest, AReadAfterAWriteKeepsTheAsFoundSetAndTheChanges) {
    sim.LoadParams(KnownUnit());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    // Kept before the write, so that the later Read can be shown not to discard a check already
    // taken on this unit.
    keeper.KeepCheck(AsFoundSample());
    CalParams written = KnownUnit();
    written.time_1 = 50;
    written.time_2 = 300;
    ASSERT_EQ(RequestWrite(schedule, unitCopy, written), RequestResult::Requested);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(keeper.Result(), WriteCheck::Verified);
    keeper.KeepCheck(AsLeftSample());
    now += 60;

    ASSERT_TRUE(ReadUnit());
    EXPECT_EQ(asFoundTaken, 1);
    const std::optional<CalRecordInfo> info = keeper.RecordInfo(FormOf(written), written, state.fwVersion, "t");
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(SameParams(info->asFound.params, KnownUnit()));
    EXPECT_EQ(info->asLeftSource, AsLeftSource::UnitMemory);
    // The time is that of the latest Read, not of the write a minute earlier.
    EXPECT_EQ(info->asLeftAt, LocalTimeText(now));
    EXPECT_TRUE(SameParams(info->asLeft, written));
    // Exactly time_1 and time_2 differ, so the changes made by the write can still be told from
    // the as-found set after the Read.
    EXPECT_EQ(CompareCalParams(info->asLeft, info->asFound.params).size(), 2u);
    EXPECT_TRUE(info->checks.asFound.has_value());
    EXPECT_TRUE(info->checks.asLeft.has_value());
    EXPECT_TRUE(info->notes.empty());

    // A write after it names its changes against what the Read found.
    CalParams again = written;
    again.time_1 = 60;
    ASSERT_EQ(RequestWrite(schedule, unitCopy, again), RequestResult::Requested);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(keeper.LastWrite().changes.has_value());
    // The old value is the 50 the Read found. Measured against the as-found set it would be 10,
    // and time_2 would be listed as well.
    EXPECT_EQ(*keeper.LastWrite().changes, std::vector<std::string>{"time_1: 50 -> 60"});
}

TEST_F(RecordKeeperTest, AWriteIsReadBackVerifiedAndLeftAsTheUnitHoldsIt) {
    sim.LoadParams(KnownUnit());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    CalParams stamped = KnownUnit();
    stamped.time_1 = 50;
    // The calibration date changes along with time_1, yet the list of changes expected below names
    // time_1 alone.
    stamped.cal_day = 5;
    stamped.cal_month = 3;
    stamped.cal_year = 2007;
    ASSERT_EQ(RequestWrite(schedule, unitCopy, stamped), RequestResult::Requested);
    EXPECT_EQ(resultsCleared, 1);  // the Read's start
    // The last page: the keeper asks for the read-back at once.
    ASSERT_TRUE(RunUntil([&] { return readBacksRequested == 1; }));
    EXPECT_EQ(schedule.run, RunKind::ReadBack);
    // Between the last written page and the end of the read-back the write is pending: it has no
    // result yet, it is not counted as checked, and what was left is marked as not read back.
    EXPECT_TRUE(keeper.AwaitingReadBack());
    EXPECT_EQ(keeper.AsLeftFrom(), AsLeftSource::NotReadBack);
    EXPECT_EQ(keeper.Result(), WriteCheck::None);
    EXPECT_EQ(writesChecked, 0);

    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(writesChecked, 1);
    EXPECT_EQ(keeper.Result(), WriteCheck::Verified);
    const CheckedWrite& write = keeper.LastWrite();
    EXPECT_EQ(write.kind, RunKind::Write);
    EXPECT_EQ(write.check, WriteCheck::Verified);
    EXPECT_TRUE(write.differences.empty());
    ASSERT_TRUE(write.changes.has_value());
    EXPECT_EQ(*write.changes, std::vector<std::string>{"time_1: 10 -> 50"});
    EXPECT_EQ(keeper.AsLeftFrom(), AsLeftSource::ReadBack);
    ASSERT_TRUE(keeper.AsLeft().has_value());
    // Compares with the simulated unit's own memory rather than with the record that was sent, so
    // merely echoing the sent values would not prove the read-back.
    EXPECT_TRUE(SameParams(*keeper.AsLeft(), sim.Params()));
    EXPECT_EQ(keeper.AsLeft()->cal_year, 2007);

    // A new transfer: the result no longer describes the unit; a Read of it tells what is left.
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return outcomes.back().runStarted == RunKind::Read; }));
    // The result is dropped when the Read starts, not when it ends, so an old Verified never
    // stands beside a transfer in progress.
    EXPECT_EQ(keeper.Result(), WriteCheck::None);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(keeper.AsLeft().has_value());
    EXPECT_EQ(keeper.AsLeft()->time_1, 50);
    // The same contents now count as found by a Read, so the source moves on from ReadBack.
    EXPECT_EQ(keeper.AsLeftFrom(), AsLeftSource::UnitMemory);
}

TEST_F(RecordKeeperTest, AUnitStoringAByteWrongGivesTheDifferingField) {
    struct Case {
        const char* name;
        RunKind kind;
        int misstored;  // memory offset of the bad cell
        const char* difference;
        // Depends on the order of the cases. No Read comes before the loop, so the first write has
        // nothing to compare with; each later case has the read-back of the case before it.
        bool changesKnown;  // a Read or an earlier write told what the unit held
    } cases[] = {
        {"write", RunKind::Write, 193, "Time 0 [time_1]: written 0.50 s, read back 0.51 s",
         false},  // low byte of time_1
        {"factory reset", RunKind::FactoryReset, 34,
         "Iout ERR [output_error_value]: written 3.00 mA, read back 1.00 mA", true},
        // Bytes that hold no field's value are compared too.
        {"byte between fields", RunKind::Write, 33, "page 02, byte 33: written FF, read back FE", true},
        {"byte after the date", RunKind::Write, 250, "page 15, byte 250: written FF, read back FE", true},
    };
    sim.LoadParams(KnownUnit());
    ASSERT_TRUE(ConnectAndGoOnline());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask flips the lowest bit of the stored byte: time_1 = 50 is 0x32 and comes back as
        // 0x33, or 0.51 s, and an FF comes back as FE. Pages are 16 bytes long, so offset 33 lies
        // in page 2 and offset 250 in page 15.
        sim.SetMisstoredByte(c.misstored, 0x01);
        writesChecked = 0;
        CalParams record = KnownUnit();
        record.time_1 = 50;
        const RequestResult requested = c.kind == RunKind::Write ? RequestWrite(schedule, unitCopy, record)
                                                                 : RequestFactoryReset(schedule, unitCopy);
        ASSERT_EQ(requested, RequestResult::Requested);
        ASSERT_TRUE(RunUntil([&] { return writesChecked == 1; }));
        ASSERT_TRUE(RunUntilIdle());
        // Asked again after the line has gone idle, to show that one write is not counted as
        // checked twice.
        EXPECT_EQ(writesChecked, 1);
        EXPECT_EQ(keeper.Result(), WriteCheck::Differs);
        const CheckedWrite& write = keeper.LastWrite();
        EXPECT_EQ(write.kind, c.kind);
        // A single bad cell must give a single difference, with no neighbouring field or byte
        // reported beside it.
        ASSERT_EQ(write.differences.size(), 1u);
        EXPECT_EQ(FormatReadBackDifference(write.differences[0]), c.difference);
        EXPECT_EQ(write.changes.has_value(), c.changesKnown);
        ASSERT_TRUE(keeper.AsLeft().has_value());
        EXPECT_TRUE(SameParams(*keeper.AsLeft(), sim.Params()));  // what the unit really holds
        sim.SetMisstoredByte(-1);
    }
}

TEST_F(RecordKeeperTest, AReadBackThatDoesNotEndLeavesTheWriteUnchecked) {
    sim.LoadParams(KnownUnit());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    CalParams record = KnownUnit();
    record.time_1 = 50;

    // The line is lost during the read-back.
    ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
    // Waits for a read-back frame that is still unanswered, so the line drops in the middle of an
    // exchange and not between two runs.
    ASSERT_TRUE(RunUntil([&] { return seq.Run() == RunKind::ReadBack && exchange.AwaitingReply(); }));
    sim.HangUp();
    Tick();
    // The host reconnects within this same tick. The keeper has to end the check from the outcome,
    // which still tells of the run that was cut, as the sequencer has already moved on.
    EXPECT_TRUE(outcomes.back().lineLost);
    EXPECT_EQ(writesChecked, 1);
    EXPECT_FALSE(keeper.AwaitingReadBack());
    EXPECT_EQ(keeper.Result(), WriteCheck::NotReadBack);
    EXPECT_EQ(keeper.LastWrite().check, WriteCheck::NotReadBack);
    EXPECT_EQ(keeper.AsLeftFrom(), AsLeftSource::NotReadBack);
    // With no read-back to go by, the as-left set falls back to the record that was sent, and
    // NotReadBack marks it as unconfirmed.
    EXPECT_EQ(keeper.AsLeft()->time_1, 50);  // what was sent

    // Another port is chosen while the read-back waits.
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online" && Idle(); }));
    // The lost line above already counted one check; from here on the counter must show only what
    // later ticks add.
    writesChecked = 0;
    ASSERT_EQ(RequestWrite(schedule, unitCopy, record), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return keeper.AwaitingReadBack(); }));
    // This ends the check outside a tick. The flag comes straight back to the caller and does not
    // pass through OnStepped, so writesChecked stays at 0.
    EXPECT_TRUE(keeper.OnLinkDropped().writeChecked);
    EXPECT_EQ(keeper.Result(), WriteCheck::NotReadBack);
    EXPECT_FALSE(keeper.OnLinkDropped().writeChecked) << "a check ends once";
    ASSERT_TRUE(seq.Connect(ComNumber(1)));
    // Five simulated seconds on the new connection, time in which a check wrongly left open could
    // still be counted.
    for (int i = 0; i < 500; ++i) Tick();
    EXPECT_EQ(writesChecked, 0);
}

TEST_F(RecordKeeperTest, TheRecordNotesFormChangesTheUnitDoesNotHold) {
    sim.LoadParams(KnownUnit());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    // A copy taken after the Read, so the later calls compare the form with what the unit held
    // even if working changes.
    const CalParams read = working;
    std::optional<CalRecordInfo> info = keeper.RecordInfo(FormOf(read), read, "Vornel 1.0.7", "Vornel 9");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->asLeftSource, AsLeftSource::NothingWritten);
    EXPECT_TRUE(SameParams(info->asLeft, KnownUnit()));
    // Nothing was written, so the as-left set equals the as-found one and has no time of its own.
    EXPECT_TRUE(info->asLeftAt.empty());
    EXPECT_EQ(info->port, "COM3");
    EXPECT_EQ(info->firmware, "Vornel 1.0.7");
    EXPECT_EQ(info->toolVersion, "Vornel 9");
    EXPECT_EQ(info->createdAt, LocalTimeText(now));
    EXPECT_TRUE(info->notes.empty());

    CalParams typed = read;
    typed.time_1 = 50;  // in the form, not written
    info = keeper.RecordInfo(FormOf(typed), read, "Vornel 1.0.7", "Vornel 9");
    // The typed value stays out of the as-left set, which tells what the unit holds; the form's
    // difference appears only as a note.
    EXPECT_TRUE(SameParams(info->asLeft, KnownUnit()));
    EXPECT_EQ(info->notes, std::vector<std::string>{NOTE_UNWRITTEN_CHANGES});

    // Written and verified: the form equals what was left.
    ASSERT_EQ(RequestWrite(schedule, unitCopy, typed), RequestResult::Requested);
    ASSERT_TRUE(RunUntil([&] { return writesChecked == 1; }));
    // The second argument is now the written record, so form, working record and read-back agree
    // and the note disappears.
    info = keeper.RecordInfo(FormOf(typed), typed, "Vornel 1.0.7", "Vornel 9");
    EXPECT_EQ(info->asLeftSource, AsLeftSource::ReadBack);
    EXPECT_EQ(info->asLeft.time_1, 50);
    EXPECT_TRUE(info->readBackDifferences.empty());
    EXPECT_TRUE(info->notes.empty());
    EXPECT_TRUE(SameParams(info->asFound.params, KnownUnit()));
}

TEST_F(RecordKeeperTest, TheLatestCheckOfEachStageGoesIntoTheRecordUntilAnotherUnitIsRead) {
    sim.LoadParams(KnownUnit());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(ReadUnit());
    EXPECT_FALSE(keeper.Checks().asFound.has_value());
    EXPECT_FALSE(keeper.Checks().asLeft.has_value());
    std::optional<CalRecordInfo> info = keeper.RecordInfo(FormOf(KnownUnit()), KnownUnit(), state.fwVersion, "t");
    ASSERT_TRUE(info.has_value());
    EXPECT_FALSE(info->checks.asFound.has_value());
    EXPECT_FALSE(info->checks.asLeft.has_value());

    keeper.KeepCheck(AsFoundSample());
    CheckRecord retaken = AsFoundSample();
    // A marker that tells the second as-found check from the first, which is otherwise the same
    // sample.
    retaken.takenAt = "retaken";
    keeper.KeepCheck(retaken);
    keeper.KeepCheck(AsLeftSample());
    info = keeper.RecordInfo(FormOf(KnownUnit()), KnownUnit(), state.fwVersion, "t");
    ASSERT_TRUE(info.has_value());
    ASSERT_TRUE(info->checks.asFound.has_value());
    EXPECT_EQ(info->checks.asFound->takenAt, "retaken");
    // A check that did not pass is kept like any other; the latest one of its stage counts, not
    // the best one.
    EXPECT_FALSE(info->checks.asFound->passes);
    ASSERT_TRUE(info->checks.asLeft.has_value());
    // KeepCheck is given no stage of its own, so the record's stage decides which slot it fills
    // and the as-left check leaves the as-found one in place.
    EXPECT_EQ(info->checks.asLeft->stage, CheckStage::AsLeft);
    EXPECT_EQ(info->checks.asLeft->points.size(), 5u);

    // The same unit read again keeps them.
    ASSERT_TRUE(ReadUnit());
    EXPECT_TRUE(keeper.Checks().asFound.has_value());
    EXPECT_TRUE(keeper.Checks().asLeft.has_value());

    // Another unit on the line: its record holds no check of the first one.
    for (const CalParams& other : {IdentifiedRecord("SN18", "G100"), IdentifiedRecord("SN18", "G200")}) {
        // Put back on every pass, because the Read of the unit before has emptied both slots.
        // Without it the second pass, where only the type differs, would find them empty whatever
        // the keeper did.
        keeper.KeepCheck(AsFoundSample());
        sim.LoadParams(other);
        ASSERT_TRUE(ReadUnit());
        EXPECT_FALSE(keeper.Checks().asFound.has_value());
        EXPECT_FALSE(keeper.Checks().asLeft.has_value());
        info = keeper.RecordInfo(FormOf(other), other, state.fwVersion, "t");
        ASSERT_TRUE(info.has_value());
        EXPECT_FALSE(info->checks.asFound.has_value());
    }
}

}  // namespace
