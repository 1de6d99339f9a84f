// The session log's events that main-sequencer steps end, against the
// simulated unit tick by tick: one event per thing done, the unit's identity
// as far as it is known, and link faults only when a unit that was online
// stops answering well (not on every poll of a unit that is not there).

#include <gtest/gtest.h>

#include "SequencerFixture.h"
#include "session/LinkRequests.h"
#include "session/UnitCopy.h"
#include "session/UnitEvents.h"

namespace {

// SN-42 and G100 reach the source through a record, not through the identification reply, so an
// event that shows them proves that a record was taken first.
CalParams TaggedRecord() { return IdentifiedRecord("SN-42", "G100"); }

// Gives the first detail with this key, or null when there is none; the tests use null to assert
// that a key is absent. The pointer is into the event's own details, so it must not outlive the
// event or a change to that list.
const SessionDetail* Detail(const SessionEvent& event, const std::string& key) {
    for (const SessionDetail& d : event.details)
        if (d.key == key) return &d;
    return nullptr;
}

// A missing key gives a marker text instead of an empty string, so a detail that is absent cannot
// pass for one that is present but empty.
std::string DetailValue(const SessionEvent& event, const std::string& key) {
    const SessionDetail* d = Detail(event, key);
    return d != nullptr ? d->value : "<none>";
}

// Passes each step outcome to the event source together with the state, zero and unit copy as the
// step left them, and collects what comes back. The events pile up over a whole test, so a test
// clears them before the part it wants to look at alone.
class SessionEventsTest : public SequencerTest {
protected:
    // The port is set before any step, since the source stamps it on the events it makes.
    SessionEventsTest() { source.SetPort("COM1"); }

    void OnStepped(const StepOutcome& outcome) override {
        for (SessionEvent& e : source.FromStep(outcome, state, zero, unitCopy)) events.push_back(std::move(e));
    }
    std::vector<SessionEventKind> Kinds() const {
        std::vector<SessionEventKind> kinds;
        for (const SessionEvent& e : events) kinds.push_back(e.kind);
        return kinds;
    }

    UnitEventSource source;
    std::vector<SessionEvent> events;
};

TEST_F(SessionEventsTest, ReadWriteAndZeroGiveOneEventEachWithTheUnitsIdentity) {
    sim.LoadParams(TaggedRecord());
    sim.SetZeroOffset(3590);
    sim.SetToolPosition(1000);
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(Kinds(), std::vector<SessionEventKind>{SessionEventKind::Identified});
    EXPECT_EQ(events[0].port, "COM1");
    EXPECT_EQ(events[0].unit.firmware, "Vornel 1.0.7");
    EXPECT_EQ(events[0].unit.serial, "") << "not known before a record is read";
    EXPECT_EQ(DetailValue(events[0], "identity"), "serial unknown") << "and the event says so";
    EXPECT_EQ(DetailValue(events[0], "device_type"), "2");

    events.clear();
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    // All three conditions are needed: a request first waits in the schedule, when no run has
    // started yet, so an absent run alone would also hold before anything was done.
    ASSERT_TRUE(
        RunUntil([&] { return seq.Run() == RunKind::None && Idle() && schedule.request == LinkRequest::None; }));
    // Polling a while adds nothing.
    for (int i = 0; i < 300; ++i) Tick();
    ASSERT_EQ(Kinds(), std::vector<SessionEventKind>{SessionEventKind::Read});
    EXPECT_EQ(events[0].unit.serial, "SN-42");
    EXPECT_EQ(events[0].unit.type, "G100");
    EXPECT_EQ(events[0].unit.firmware, "Vornel 1.0.7");
    // The identity detail stands for a missing serial number, so it goes away once a record has
    // supplied one.
    EXPECT_EQ(Detail(events[0], "identity"), nullptr);

    events.clear();
    RequestZero(schedule, state, zero, 2250);  // the present position is to read 225.0 deg
    ASSERT_TRUE(
        RunUntil([&] { return seq.Run() == RunKind::None && schedule.request == LinkRequest::None && Idle(); }));
    for (int i = 0; i < 300; ++i) Tick();
    ASSERT_EQ(Kinds(), std::vector<SessionEventKind>{SessionEventKind::ZeroShift});
    EXPECT_EQ(DetailValue(events[0], "old_offset_deg"), "359.0");
    // The expected text is built from the offset the simulated unit now holds, in tenths of a
    // degree: 3590 would give 359, a point and 0, that is 359.0. The check that follows rules out
    // that the old offset simply stayed.
    EXPECT_EQ(DetailValue(events[0], "new_offset_deg"),
              std::to_string(sim.ZeroOffset() / 10) + "." + std::to_string(sim.ZeroOffset() % 10));
    EXPECT_NE(sim.ZeroOffset(), 3590);
    EXPECT_EQ(events[0].unit.serial, "SN-42");

    // A write is the caller's to log (it knows the read-back); the read-back
    // updates what is known of the unit without an event of its own.
    events.clear();
    // A serial number other than SN-42 makes it visible that the source's knowledge of the unit
    // moved on although no event was given out.
    CalParams other = TaggedRecord();
    SetText(other.serial_no, "SN-43");
    ASSERT_EQ(RequestWrite(schedule, unitCopy, other), RequestResult::Requested);
    ASSERT_TRUE(
        RunUntil([&] { return seq.Run() == RunKind::None && schedule.request == LinkRequest::None && Idle(); }));
    // The read-back is requested by the test itself here, because the sequencer is driven without
    // the session that would ask for it after a write.
    RequestReadBack(schedule);
    ASSERT_TRUE(
        RunUntil([&] { return seq.Run() == RunKind::None && schedule.request == LinkRequest::None && Idle(); }));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(source.Unit().serial, "SN-43");
}

TEST_F(SessionEventsTest, AHeldIdentificationWaitsForTheReadThatNamesTheUnit) {
    sim.LoadParams(TaggedRecord());
    sim.SetToolPosition(1000);
    source.SetHoldIdentified(true);
    ASSERT_TRUE(ConnectAndGoOnline());
    // The unit is online and polled during these ticks, so the silence comes from the hold and not
    // from a missing identification.
    for (int i = 0; i < 100; ++i) Tick();
    EXPECT_TRUE(events.empty()) << "held until a record names the unit";

    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    // RunUntil stops at the first tick that brings an event, so finding two kinds afterwards shows
    // that the same tick released both, the identification ahead of the read that completed it.
    ASSERT_TRUE(RunUntil([&] { return !events.empty(); }));
    ASSERT_EQ(Kinds(), (std::vector<SessionEventKind>{SessionEventKind::Identified, SessionEventKind::Read}));
    for (const SessionEvent& e : events) {
        EXPECT_EQ(e.unit.serial, "SN-42");
        EXPECT_EQ(e.unit.type, "G100");
        EXPECT_EQ(e.unit.firmware, "Vornel 1.0.7");
        EXPECT_EQ(Detail(e, "identity"), nullptr);
    }
    // The held event keeps the details of its own reply, while its unit is filled in from the
    // record that came later.
    EXPECT_EQ(DetailValue(events[0], "device_type"), "2");
    EXPECT_TRUE(source.TakeHeld().empty());

    // A zero shift after it names the unit too.
    events.clear();
    RequestZero(schedule, state, zero, 2250);
    ASSERT_TRUE(RunUntil([&] { return !events.empty(); }));
    ASSERT_EQ(Kinds(), std::vector<SessionEventKind>{SessionEventKind::ZeroShift});
    EXPECT_EQ(events[0].unit.serial, "SN-42");
}

TEST_F(SessionEventsTest, AReadThatIsNotTheTechniciansNamesTheUnitWithoutAReadEvent) {
    sim.LoadParams(TaggedRecord());
    source.SetHoldIdentified(true);
    // Turning read events off must not stop the record from being taken: the read still names the
    // unit and so releases the held identification.
    source.SetReadsLogged(false);
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    ASSERT_TRUE(
        RunUntil([&] { return seq.Run() == RunKind::None && schedule.request == LinkRequest::None && Idle(); }));
    // Further polling gives a late Read event the chance to appear before the list is checked.
    for (int i = 0; i < 100; ++i) Tick();
    ASSERT_EQ(Kinds(), std::vector<SessionEventKind>{SessionEventKind::Identified});
    EXPECT_EQ(events[0].unit.serial, "SN-42");
    EXPECT_TRUE(source.UnitKnown());
}

TEST_F(SessionEventsTest, AHeldIdentificationGoesOutSayingSoWhenNoReadNamesTheUnit) {
    sim.LoadParams(TaggedRecord());
    source.SetHoldIdentified(true);
    // The unit falls silent before a read: the identification, then the fault.
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_TRUE(events.empty());
    sim.InjectFault(SimFault::NoReply, 3);
    ASSERT_TRUE(RunUntil([&] { return !events.empty(); }, 1000));
    // The fault pushes the held identification out ahead of itself. Otherwise the log would report
    // trouble with a unit it had not yet named.
    ASSERT_EQ(Kinds(), (std::vector<SessionEventKind>{SessionEventKind::Identified, SessionEventKind::LinkFault}));
    for (const SessionEvent& e : events) {
        EXPECT_EQ(DetailValue(e, "identity"), "serial unknown");
        EXPECT_EQ(e.unit.firmware, "Vornel 1.0.7");
    }

    // Asked again and the caller ends before any read: taken as it stands.
    events.clear();
    // The fall to offline made the sequencer ask for the identity again. Waiting for a firmware
    // text as well as Online makes sure that answer is in, so there is something to hold.
    ASSERT_TRUE(RunUntil([&] { return state.status == "Online" && !state.fwVersion.empty() && Idle(); }, 3000));
    EXPECT_TRUE(events.empty());
    // Taking the held events also empties the store, which the second call below shows.
    const std::vector<SessionEvent> held = source.TakeHeld();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].kind, SessionEventKind::Identified);
    EXPECT_EQ(DetailValue(held[0], "identity"), "serial unknown");
    EXPECT_TRUE(source.TakeHeld().empty()) << "taken once";

    // The line lost while one is held: it goes out first, naming the firmware it had.
    source.SetPort("COM1");  // as after a reconnect: nothing known, nothing held
    // Status and firmware already have their final values here, so waiting for them would end at
    // once. A growing count of identified outcomes is what shows that a new answer has arrived.
    const auto identifications = [&] { return CountOutcomes([](const StepOutcome& o) { return o.identified; }); };
    const long before = identifications();
    // Marking the schedule unsynced makes the sequencer identify the unit again without closing
    // the port or going offline.
    schedule.unsynced = true;
    ASSERT_TRUE(RunUntil([&] { return identifications() > before && Idle(); }, 1000));
    ASSERT_TRUE(events.empty());
    sim.HangUp();
    Tick();
    ASSERT_EQ(Kinds(), (std::vector<SessionEventKind>{SessionEventKind::Identified, SessionEventKind::LinkFault}));
    EXPECT_EQ(events[0].unit.firmware, "Vornel 1.0.7");
}

TEST_F(SessionEventsTest, AUnitThatIsNotThereLogsNothing) {
    sim.SetSilent(true);
    ASSERT_TRUE(seq.Connect(ComNumber(1)));
    for (int i = 0; i < 3000; ++i) Tick();
    // Without this count the empty event list would prove little: it shows that polls did go out
    // and time out repeatedly, and that none of those was logged for a unit that had not been
    // online.
    EXPECT_GE(CountOutcomes([](const StepOutcome& o) { return o.reply == ReplyVerdict::TimedOut; }), 3);
    EXPECT_TRUE(events.empty());
}

TEST_F(SessionEventsTest, TheSameUnitAskedAgainIsNotNewButOtherFirmwareIs) {
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(Kinds(), std::vector<SessionEventKind>{SessionEventKind::Identified});
    const auto identifications = [&] { return CountOutcomes([](const StepOutcome& o) { return o.identified; }); };

    // As when a service window hands the link back: the unit is asked who it is again.
    const long before = identifications();
    // The same firmware answers, so the source treats it as the unit it knows and gives no second
    // event.
    schedule.unsynced = true;
    ASSERT_TRUE(RunUntil([&] { return identifications() > before && Idle(); }, 1000));
    EXPECT_EQ(Kinds(), std::vector<SessionEventKind>{SessionEventKind::Identified});

    // Another unit on the cable (other firmware) is identified.
    sim.SetFirmware(2, 0, 1);
    schedule.unsynced = true;
    ASSERT_TRUE(RunUntil([&] { return state.fwVersion == "Vornel 2.0.1" && Idle(); }, 1000));
    // The list was not cleared, so its two entries are the first connection and the changed
    // firmware; the repeat in between added none.
    ASSERT_EQ(Kinds(), (std::vector<SessionEventKind>{SessionEventKind::Identified, SessionEventKind::Identified}));
    EXPECT_EQ(events[1].unit.firmware, "Vornel 2.0.1");
}

TEST_F(SessionEventsTest, AFaultIsLoggedWhenAnOnlineUnitStopsAnsweringWell) {
    ASSERT_TRUE(ConnectAndGoOnline());
    // Each kind of fault must be logged under its own text, so a time-out can be told from a reply
    // that came but was unusable.
    struct Case {
        SimFault fault;
        const char* name;
    } cases[] = {
        {SimFault::NoReply, "time-out"},
        {SimFault::BadStatus, "bad reply"},
        {SimFault::Garbled, "garbled reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an idle online unit, because a fault is logged on the fall from
        // online; clearing afterwards drops the identification that belongs to the connection or
        // the case before.
        ASSERT_TRUE(RunUntil([&] { return state.status == "Online" && Idle(); }, 1000));
        events.clear();
        // Three faults in a row: only the fall from online is an event.
        sim.InjectFault(c.fault, 3);
        ASSERT_TRUE(RunUntil([&] { return state.status == "Offline"; }, 1000));
        ASSERT_TRUE(RunUntil([&] { return state.status == "Online" && !state.fwVersion.empty() && Idle(); }, 3000));
        // The unit is the same, yet it is identified anew: going offline makes the source forget
        // it, unlike a repeated question while the unit stays online.
        ASSERT_EQ(Kinds(), (std::vector<SessionEventKind>{SessionEventKind::LinkFault, SessionEventKind::Identified}));
        EXPECT_EQ(DetailValue(events[0], "fault"), c.name);
        // The fault hit a status poll, not a read or write, so there is no run to name.
        EXPECT_EQ(Detail(events[0], "run"), nullptr);
    }
}

TEST_F(SessionEventsTest, AFaultInARunNamesTheRunAndWhetherItStartsAgain) {
    sim.LoadParams(TaggedRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    events.clear();
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    // Waiting for this status text places the fault in the middle of the read. The texts take the
    // unit's side: it transmits during a read and receives during a write.
    ASSERT_TRUE(RunUntil([&] { return state.status == "Transmitting 03"; }));
    sim.InjectFault(SimFault::BadStatus);
    ASSERT_TRUE(RunUntil([&] { return !events.empty(); }, 1000));
    ASSERT_EQ(events[0].kind, SessionEventKind::LinkFault);
    EXPECT_EQ(DetailValue(events[0], "run"), "read");
    // A single bad reply leaves the port open, so the read can start over; a lost port, in the
    // test below, ends the run instead.
    EXPECT_EQ(DetailValue(events[0], "run_restarts"), "true");
    ASSERT_TRUE(
        RunUntil([&] { return seq.Run() == RunKind::None && schedule.request == LinkRequest::None && Idle(); }));
    // The restarted read goes first; the unit is identified again at the next poll.
    EXPECT_EQ(Kinds(), (std::vector<SessionEventKind>{SessionEventKind::LinkFault, SessionEventKind::Read}));
}

TEST_F(SessionEventsTest, ALostLineIsLoggedAndTheUnitIsNoLongerKnown) {
    sim.LoadParams(TaggedRecord());
    ASSERT_TRUE(ConnectAndGoOnline());
    ASSERT_EQ(RequestRead(schedule, unitCopy), RequestResult::Requested);
    ASSERT_TRUE(
        RunUntil([&] { return seq.Run() == RunKind::None && schedule.request == LinkRequest::None && Idle(); }));
    ASSERT_EQ(source.Unit().serial, "SN-42");
    ASSERT_EQ(RequestWrite(schedule, unitCopy, TaggedRecord()), RequestResult::Requested);
    // The write must be under way when the line goes, or the event would have no run to name.
    ASSERT_TRUE(RunUntil([&] { return state.status == "Receiving 02"; }));
    events.clear();
    sim.HangUp();
    Tick();
    ASSERT_EQ(Kinds(), std::vector<SessionEventKind>{SessionEventKind::LinkFault});
    EXPECT_EQ(DetailValue(events[0], "fault"), "port lost");
    // The logged message is the port error of the step itself, so the log and the screen can be
    // matched word for word.
    EXPECT_EQ(DetailValue(events[0], "message"), outcomes.back().portError);
    EXPECT_EQ(DetailValue(events[0], "run"), "write");
    EXPECT_EQ(DetailValue(events[0], "run_restarts"), "false");
    EXPECT_EQ(events[0].unit.serial, "SN-42") << "the event names the unit it was";
    // The event is filled in before the source forgets, which is why it still carries SN-42 while
    // the source is already blank. Forgetting first would lose the name of the unit that failed.
    EXPECT_EQ(source.Unit().serial, "");
    EXPECT_EQ(source.Unit().firmware, "");
}

// Uses the source alone, without sequencer or simulated unit: a record taken directly names the
// unit, and a new port drops it, since another unit may be on that cable.
TEST(UnitEventSource, ANewPortForgetsTheUnit) {
    UnitEventSource source;
    source.SetPort("COM1");
    source.TakeRecord(TaggedRecord());
    EXPECT_EQ(source.Unit().serial, "SN-42");
    SessionEvent e = source.Event(SessionEventKind::FileSaved);
    EXPECT_EQ(e.port, "COM1");
    EXPECT_EQ(e.unit.type, "G100");
    source.SetPort("/dev/ttyUSB0");
    EXPECT_EQ(source.Unit().serial, "");
    EXPECT_EQ(source.Event(SessionEventKind::Read).port, "/dev/ttyUSB0");
}

}  // namespace

namespace {

// Keeps the order of the details and any repeated key, so comparing the result checks the order in
// which they are logged as well as their presence.
std::vector<std::string> DetailKeys(const SessionEvent& event) {
    std::vector<std::string> keys;
    for (const SessionDetail& d : event.details) keys.push_back(d.key);
    return keys;
}

}  // namespace

TEST(SessionWriteEvent, SaysTheReadBackResultTheDifferencesAndWhatChangedAndTakesTheRecord) {
    CalParams written = TaggedRecord();
    const FieldDifference differs{"time_1", "50", "51"};
    struct Case {
        const char* name;
        RunKind kind;
        WriteCheck check;
        std::vector<FieldDifference> differences;
        // No value and an empty list mean different things: with no value the event has no changed
        // key at all, while an empty list gives the key with no items, saying that the comparison
        // was made and found nothing.
        std::optional<std::vector<std::string>> changes;
        // An empty name leaves the file key out of the event.
        std::string file;
        SessionEventKind event;
        std::vector<std::string> keys;
        const char* verified;
    } cases[] = {
        {"verified write from a file",
         RunKind::Write,
         WriteCheck::Verified,
         {},
         std::vector<std::string>{"time_1: 10 -> 50"},
         "g100.cal",
         SessionEventKind::Written,
         {"file", "changed", "verified"},
         "equal"},
        {"differing factory reset",
         RunKind::FactoryReset,
         WriteCheck::Differs,
         {differs},
         std::nullopt,
         "",
         SessionEventKind::FactoryReset,
         {"verified", "read_back_differences"},
         "differs"},
        {"write not read back",
         RunKind::Write,
         WriteCheck::NotReadBack,
         {},
         std::vector<std::string>{},
         "",
         SessionEventKind::Written,
         {"changed", "verified"},
         "not read back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitEventSource source;
        source.SetPort("COM2");
        CheckedWrite write;
        write.kind = c.kind;
        write.written = written;
        write.check = c.check;
        write.differences = c.differences;
        write.changes = c.changes;
        // Building the event also hands the written record to the source, so the call changes what
        // later events say about the unit. Each case therefore uses a source of its own.
        const SessionEvent event = source.WriteEvent(write, c.file);
        EXPECT_EQ(event.kind, c.event);
        EXPECT_EQ(event.port, "COM2");
        EXPECT_EQ(event.unit.serial, "SN-42");  // what was sent is what the unit is known as
        EXPECT_EQ(source.Unit().type, "G100");
        EXPECT_EQ(DetailKeys(event), c.keys);
        EXPECT_EQ(DetailValue(event, "verified"), c.verified);
        // Absent keys may be skipped here because the key list compared above already says which
        // ones must be there.
        if (const SessionDetail* d = Detail(event, "read_back_differences")) {
            EXPECT_EQ(d->items, std::vector<std::string>{"time_1: written 50, read back 51"});
        }
        if (const SessionDetail* d = Detail(event, "changed")) {
            EXPECT_EQ(d->items, *c.changes);
        }
    }
}

TEST(SessionWriteEvent, AFactoryResetNamesTheUnitItErased) {
    UnitEventSource source;
    source.SetPort("COM2");
    // The source must know the unit before the reset: the factory defaults hold no serial number,
    // so the event can take SN-42 from nowhere else.
    source.TakeRecord(TaggedRecord());
    CheckedWrite write;
    write.kind = RunKind::FactoryReset;
    SetFactoryDefaults(write.written);
    write.check = WriteCheck::Verified;
    const SessionEvent event = source.WriteEvent(write);
    EXPECT_EQ(event.kind, SessionEventKind::FactoryReset);
    EXPECT_EQ(event.unit.serial, "SN-42");
    EXPECT_EQ(event.unit.type, "G100");
    EXPECT_EQ(Detail(event, "identity"), nullptr);
    // From now on the unit is what it holds: no serial number.
    EXPECT_EQ(source.Unit().serial, "");
    // Known means that a record has been seen, not that it held a serial number; after a reset the
    // first is true and the second is not.
    EXPECT_TRUE(source.UnitKnown());
}

TEST(SessionDebugEvents, TrimsZeroOffsetsAndALostPortUnderTheDebugWindow) {
    UnitEventSource source;
    source.SetPort("COM4");
    // A debug step in which nothing was written or lost gives no event.
    EXPECT_TRUE(source.FromDebugStep(DebugStepResult{}).empty());

    DebugStepResult trims;
    // 798 is the one value with three digits and must come out as 0798, which shows the padding to
    // four digits.
    trims.trimWritten = std::array<uint16_t, TRIM_POINTS>{798, 1610, 2400, 3190, 4010};
    std::vector<SessionEvent> events = source.FromDebugStep(trims);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SessionEventKind::LoopTrimWritten);
    EXPECT_EQ(events[0].port, "COM4");
    ASSERT_NE(Detail(events[0], "loop_trims"), nullptr);
    EXPECT_EQ(Detail(events[0], "loop_trims")->items,
              (std::vector<std::string>{"0798", "1610", "2400", "3190", "4010"}));

    struct Case {
        std::optional<uint16_t> old;
        // Without an old offset its key is left out rather than logged empty; the keys around it
        // keep their order.
        std::vector<std::string> keys;
    } cases[] = {
        // No record has named the unit: the events say so.
        {std::nullopt, {"identity", "new_offset_deg", "from"}},
        {uint16_t{3590}, {"identity", "old_offset_deg", "new_offset_deg", "from"}},
    };
    for (const Case& c : cases) {
        DebugStepResult zero;
        // The new offset comes first, then the old one if known. Both are in tenths of a degree,
        // so 456 is logged as 45.6 and 3590 as 359.0.
        zero.zeroOffsetWritten = ZeroOffsetWrite{456, c.old};
        events = source.FromDebugStep(zero);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, SessionEventKind::ZeroShift);
        EXPECT_EQ(DetailKeys(events[0]), c.keys);
        EXPECT_EQ(DetailValue(events[0], "new_offset_deg"), "45.6");
        if (c.old) {
            EXPECT_EQ(DetailValue(events[0], "old_offset_deg"), "359.0");
        }
    }

    // A lost port: the unit on the cable is no longer known.
    CalParams record{};
    SetFactoryDefaults(record);
    SetText(record.serial_no, "SN5");
    source.TakeRecord(record);
    DebugStepResult lost;
    lost.portError = "COM port error";
    events = source.FromDebugStep(lost);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SessionEventKind::LinkFault);
    EXPECT_EQ(events[0].unit.serial, "SN5");
    // There is no identity key this time, because the record taken just before gave the unit a
    // serial number.
    EXPECT_EQ(DetailKeys(events[0]), (std::vector<std::string>{"fault", "message", "from"}));
    EXPECT_EQ(DetailValue(events[0], "message"), "COM port error");
    EXPECT_EQ(source.Unit().serial, "");
}
