// The Check command's start decided without the window, stepped tick by tick
// against the simulated unit: refused before a Read, while a transfer runs and
// with the unit offline; the write offered when the form holds unwritten
// changes, and the check waiting for that write's read-back, starting only
// when it was verified.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/form/FormBinding.h"
#include "session/CheckLaunch.h"
#include "session/UnitSession.h"
#include "support/SampleRecords.h"
#include "support/SessionRig.h"

namespace {

class CheckLaunchTest : public SessionRig {
protected:
    CheckLaunchTest() {
        SetupFormFields(form);
        sim.LoadParams(UnitRecord());
        Make();
    }
    void Tick() override {
        SessionRig::Tick();
        last = steps.back();
        awaited = launch.OnStep(last, *session);
        if (awaited != AwaitedWrite::None && awaited != AwaitedWrite::Waiting) ended = awaited;
    }
    bool Online() { return ConnectAndGoOnline(); }
    // A Read, and the form showing what it found, as the window does.
    bool Read() {
        if (!ReadUnit()) return false;
        working = session->Unit().params;
        ParamsIntoForm(form, working);
        return true;
    }
    // What Write sends: the form into the working record.
    RequestResult WriteForm() {
        CalParams stamped = working;
        FormIntoParams(form, stamped);
        return session->RequestWrite(stamped);
    }

    FormModel form;
    CalParams working{};
    CheckLaunch launch;
    UnitStep last;
    AwaitedWrite awaited = AwaitedWrite::None;
    AwaitedWrite ended = AwaitedWrite::None;  // the last Verified or Failed said
};

TEST_F(CheckLaunchTest, RefusedBeforeARead) {
    ASSERT_TRUE(Online());
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::Refused);
    EXPECT_EQ(launch.Message(), MSG_CHECK_NEEDS_READ);
}

TEST_F(CheckLaunchTest, RefusedWhileATransferRunsAndWhileTheUnitIsOffline) {
    ASSERT_TRUE(Online());
    ASSERT_TRUE(Read());
    ASSERT_EQ(session->RequestRead(), RequestResult::Requested);
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::Refused);
    EXPECT_EQ(launch.Message(), MSG_CHECK_BUSY);
    ASSERT_TRUE(RunUntil([&] { return session->Idle(); }));
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::Start);
    EXPECT_EQ(launch.Message(), "");

    sim.SetSilent(true);
    ASSERT_TRUE(RunUntil([&] { return session->Shown().status == "Offline"; }, 2000));
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::Refused);
    EXPECT_EQ(launch.Message(), RequestMessage(RequestResult::NotReady));
}

TEST_F(CheckLaunchTest, UnwrittenChangesAskAndEachAnswerLeadsItsWay) {
    sim.LoadParams(SampleRecord());  // a three-point table: the form shows it as Lin.correction
    ASSERT_TRUE(Online());
    ASSERT_TRUE(Read());
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::Start);

    // A number and a text, each on its own, are unwritten changes.
    form.Field(ID_TIME0).SetValue(0.5);
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::AskWriteFirst);
    ParamsIntoForm(form, working);
    form.Choices().serialNo = "SN18";
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::AskWriteFirst);
    // So is a table edited in the working record (the table window's), form untouched.
    ParamsIntoForm(form, working);
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::Start);
    working.point_current[1] = static_cast<uint16_t>(working.point_current[1] - 1);
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::AskWriteFirst);

    EXPECT_EQ(launch.Answer(WriteFirstAnswer::WriteFirst), CheckLaunchAction::RequestWrite);
    EXPECT_EQ(launch.Answer(WriteFirstAnswer::AsItIs), CheckLaunchAction::Start);
    EXPECT_EQ(launch.Answer(WriteFirstAnswer::Cancel), CheckLaunchAction::Nothing);
    EXPECT_FALSE(launch.AwaitingWrite()) << "answering alone awaits nothing";
}

TEST_F(CheckLaunchTest, WriteFirstStartsTheCheckOnceTheWriteIsVerified) {
    ASSERT_TRUE(Online());
    ASSERT_TRUE(Read());
    form.Field(ID_TIME0).SetValue(0.5);
    ASSERT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::AskWriteFirst);
    ASSERT_EQ(WriteForm(), RequestResult::Requested);
    launch.WriteRequested();
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::Refused) << "a second Check while waiting";
    EXPECT_EQ(launch.Message(), MSG_CHECK_BUSY);

    // Waiting through the write and its read-back; Verified comes in the step that ended the check.
    Tick();
    EXPECT_EQ(awaited, AwaitedWrite::Waiting);
    ASSERT_TRUE(RunUntil([&] { return ended != AwaitedWrite::None; }));
    EXPECT_EQ(ended, AwaitedWrite::Verified);
    EXPECT_TRUE(last.record.writeChecked);
    EXPECT_EQ(session->Record().LastWrite().check, WriteCheck::Verified);
    EXPECT_EQ(sim.Params().time_1, 50);
    EXPECT_FALSE(launch.AwaitingWrite());
    Tick();
    EXPECT_EQ(awaited, AwaitedWrite::None) << "said once";

    // The unit now holds the form: no question any more.
    working = *session->Record().AsLeft();
    EXPECT_EQ(launch.Decide(*session, form, working), CheckLaunchStep::Start);
}

TEST_F(CheckLaunchTest, AWriteReadBackOtherwiseOrCutStartsNoCheck) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"read back differs", [this] { sim.SetMisstoredByte(193, 0x01); }},
        {"line lost during the write",
         [this] {
             ASSERT_TRUE(RunUntil([&] { return session->Shown().status == "Receiving 02"; }));
             sim.HangUp();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Online());
        ASSERT_TRUE(Read());
        form.Field(ID_TIME0).SetValue(0.5);
        ASSERT_EQ(WriteForm(), RequestResult::Requested);
        launch.WriteRequested();
        ended = AwaitedWrite::None;
        c.spoil();
        ASSERT_TRUE(RunUntil([&] { return ended != AwaitedWrite::None; }, 5000));
        EXPECT_EQ(ended, AwaitedWrite::Failed);
        EXPECT_FALSE(launch.AwaitingWrite());
        sim.SetMisstoredByte(-1);
        session->Close();
    }
}

TEST_F(CheckLaunchTest, ADroppedLinkAwaitsNoWrite) {
    ASSERT_TRUE(Online());
    ASSERT_TRUE(Read());
    form.Field(ID_TIME0).SetValue(0.5);
    ASSERT_EQ(WriteForm(), RequestResult::Requested);
    launch.WriteRequested();
    Tick();
    session->DropLink();
    launch.OnLinkDropped();
    EXPECT_FALSE(launch.AwaitingWrite());
    Tick();
    EXPECT_EQ(awaited, AwaitedWrite::None);
}

}  // namespace
