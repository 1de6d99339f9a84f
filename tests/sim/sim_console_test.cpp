/*
 * Plays console lines against a simulated unit and checks both the answer text and what changed in
 * the unit, then takes the unit's state through its text form and a file and back. A change is
 * read from the unit's getters or from a status exchange, which shows it as a tool on the line
 * would see it. Most tests keep one unit for all their steps, so a setting or a queued fault lasts
 * into the following lines until it is undone or used up; the order of the lines matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "model/unit/Angles.h"
#include "sim/SimConsole.h"
#include "sim/posix/SimStateFile.h"
#include "sim/SimUnit.h"

namespace {

// Gives the answer text only. Tests that need the action call RunConsoleCommand themselves.
std::string Play(SimUnit& unit, const std::string& line, bool hangUps = false) {
    return RunConsoleCommand(unit, line, hangUps).text;
}

// Asks for the status block and returns what is due at once, empty if nothing is. A normal reply
// is 21 characters: "A20", the status in two hex digits at 3, two positions and the current in
// four digits each, a line end at 17 and the line status, 19 when good, at 18. The substr calls
// below rely on these places.
std::string Status(SimUnit& unit) {
    const std::string frame = "S208600R07P?";
    unit.Receive(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    uint8_t buf[64];
    const size_t n = unit.Transmit(buf, sizeof buf);
    return std::string(reinterpret_cast<char*>(buf), n);
}

}  // namespace

// Angles are typed in degrees and kept in tenths. "angle" sets the position in the tool's frame,
// "raw" the sensor's angle before the zero offset.
TEST(SimConsole, CommandsPlayTheUnit) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    EXPECT_EQ(Play(unit, "angle 225"), "ok angle 225.0\n");
    EXPECT_EQ(AngleDiff(1800, unit.UnitPosition()), 2250);
    EXPECT_EQ(Play(unit, "zero 10"), "ok zero 10.0\n");
    EXPECT_EQ(unit.ZeroOffset(), 100);
    EXPECT_EQ(Play(unit, "raw 35.5"), "ok raw 35.5\n");
    EXPECT_EQ(unit.RawAngle(), 355);
    EXPECT_EQ(Play(unit, "status 113"), "ok status 113\n");
    // 113 is 0x71.
    EXPECT_EQ(Status(unit).substr(3, 2), "71");
    EXPECT_EQ(Play(unit, "notarget on"), "ok notarget on\n");
    EXPECT_EQ(unit.UnitPosition(), 0xFFFF);
    EXPECT_EQ(Play(unit, "notarget off"), "ok notarget off\n");
    EXPECT_EQ(Play(unit, "form18 on"), "ok form18 on\n");
    // In this form "18" follows the data directly, so it stands at 17, where the line end would
    // otherwise be, and the line status is 18 as well.
    EXPECT_EQ(Status(unit).substr(17), "18\n18\n");
    EXPECT_EQ(Play(unit, "form18 off"), "ok form18 off\n");
    EXPECT_EQ(Play(unit, "sweep on 2.5"), "ok sweeping\n");
    // 2.5 deg a second for 2000 ms is 5.0 deg, so the raw angle goes from 355 to 405. Switching
    // the target off and on in between has not changed it.
    unit.Advance(2000);
    EXPECT_EQ(unit.RawAngle(), 405);
    EXPECT_EQ(Play(unit, "sweep off"), "ok sweep off\n");
    EXPECT_EQ(Play(unit, "silent on"), "ok silent on\n");
    EXPECT_EQ(Status(unit), "");
    EXPECT_EQ(Play(unit, "silent off"), "ok silent off\n");
    EXPECT_EQ(Play(unit, "fault garbled 2"), "ok fault garbled\n");
    // A garbled reply breaks its line right after "A20". The count of 2 covers this reply and the
    // next; the third is whole again and still has status 113.
    EXPECT_EQ(Status(unit).substr(0, 4), "A20\n");
    EXPECT_EQ(Status(unit).substr(0, 4), "A20\n");
    EXPECT_EQ(Status(unit).substr(0, 5), "A2071");
    EXPECT_EQ(Play(unit, "fault delay"), "ok fault delay\n");  // a second by default
    EXPECT_EQ(Status(unit), "");
    // The delay runs in the unit's simulated time: nothing at 999 ms, the reply at 1000 ms.
    unit.Advance(999);
    uint8_t buf[64];
    EXPECT_EQ(unit.Transmit(buf, sizeof buf), 0u);
    unit.Advance(1);
    EXPECT_GT(unit.Transmit(buf, sizeof buf), 0u);
    // A share of 1 would spoil each reply, but no frame is sent before "random 0" ends it, so the
    // hangup count at the end stays 0.
    EXPECT_EQ(Play(unit, "random 1 5"), "ok random 1\n");
    EXPECT_EQ(Play(unit, "random 0"), "ok random 0\n");
    EXPECT_EQ(Play(unit, "init on"), "ok init on\n");
    // An empty line gets no answer at all, not even "ok".
    EXPECT_EQ(Play(unit, ""), "");
    EXPECT_EQ(unit.GetStats().hangups, 0);
}

// The third, sixth and ninth reply have the bad line status 1E. A reply spoiled that way keeps its
// data, so the status is still found at 18.
TEST(SimConsole, EveryNthReplySpoiledUntilStopped) {
    SimUnit unit;
    EXPECT_EQ(Play(unit, "every 3 bad"), "ok every 3 bad\n");
    std::string seen;
    for (int i = 0; i < 9; ++i) seen += Status(unit).substr(18, 2) == "19" ? "g" : "B";
    EXPECT_EQ(seen, "ggBggBggB");
    // A fault queued meanwhile comes first; the count goes on under it.
    EXPECT_EQ(Play(unit, "fault garbled"), "ok fault garbled\n");
    // This is the tenth reply, spoiled by the queued fault. It still counts towards the next group
    // of three: the eleventh is good and the twelfth is bad.
    EXPECT_EQ(Status(unit).substr(0, 4), "A20\n");
    EXPECT_EQ(Status(unit).substr(18, 2), "19");
    EXPECT_EQ(Status(unit).substr(18, 2), "1E");
    EXPECT_EQ(Play(unit, "every 0 none"), "ok every 0 none\n");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Status(unit).substr(18, 2), "19");
    // Three bad replies in the loop, the garbled one and the bad twelfth make 5. The six after
    // "every 0" add none.
    EXPECT_EQ(unit.GetStats().faults, 5);
}

// Quit and hang-up come back to the caller as an action beside the text. The dump is of a unit
// never loaded, so its pages are FF, its current reads "Err Cal" for want of a usable table, and
// its status is the default 82.
TEST(SimConsole, ActionsAndDump) {
    SimUnit unit;
    EXPECT_EQ(RunConsoleCommand(unit, "quit", false).action, ConsoleAction::Quit);
    EXPECT_EQ(RunConsoleCommand(unit, "hangup", false).action, ConsoleAction::HangUp);
    EXPECT_EQ(RunConsoleCommand(unit, "status 82", false).action, ConsoleAction::None);
    EXPECT_NE(Play(unit, "help").find("fault NAME"), std::string::npos);
    const std::string dump = Play(unit, "dump");
    EXPECT_NE(dump.find("status 82"), std::string::npos);
    EXPECT_NE(dump.find("output Err Cal"), std::string::npos);
    EXPECT_NE(dump.find("page 15  FF FF"), std::string::npos);
    EXPECT_EQ(dump.substr(dump.size() - 3), "ok\n");
}

TEST(SimConsole, RefusesBadArguments) {
    SimUnit unit;
    for (const char* line : {"angle",          "angle 360",      "angle -1",     "angle 1x",         "raw nan",
                             "status 256",     "status -1",      "sweep",        "sweep sideways",   "sweep off 3",
                             "notarget maybe", "fault",          "fault melt",   "fault bad 0",      "fault delay 1 -5",
                             "random 2",       "random 0.5 -1",  "every",        "every 3",          "every -1 bad",
                             "every 2 melt",   "every 2 silent", "every 2 none", "every 2 delay -5", "frobnicate"}) {
        // rfind from position 0 can match only at the start of the text, so this asks for the
        // prefix without searching the rest.
        EXPECT_EQ(Play(unit, line).rfind("error: ", 0), 0u) << line;
    }
    // The refused lines must leave the unit as it was. "status 256", for instance, must not be cut
    // to a byte and set status 0.
    EXPECT_EQ(unit.RawAngle(), 0);
    EXPECT_EQ(unit.Status(), 82);
    EXPECT_EQ(unit.GetStats().faults, 0);
}

// 1234 is 04D2 in the text, which the replacements below look for. The trims are all different, so
// codes in the wrong order would show, and FFFF must come back as it is.
TEST(SimStateFile, RoundTripAndRefusal) {
    SimUnit unit;
    unit.LoadFactoryDefaults();
    unit.SetZeroOffset(1234);
    unit.SetLoopTrim({1, 2, 3, 4, 0xFFFF});
    const std::string text = FormatSimState(unit);
    SimUnit copy;
    std::string error;
    ASSERT_TRUE(ParseSimState(text, copy, &error)) << error;
    EXPECT_EQ(copy.Memory(), unit.Memory());
    EXPECT_EQ(copy.ZeroOffset(), 1234);
    EXPECT_EQ(copy.LoopTrim(), unit.LoopTrim());

    // If the text no longer contained `from`, find would give npos and replace would throw, so a
    // changed format can't quietly leave a case testing an intact text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // In order: another version, a page number given twice, a page beyond 15, too few digits, a
    // digit that isn't hex, a missing trim code, half a byte, a missing line and no text at all.
    const std::string broken[] = {
        replaced("vornel-sim state 1", "vornel-sim state 2"),
        replaced("page 3 ", "page 2 "),
        replaced("page 15 ", "page 16 "),
        replaced("zero 04D2", "zero 4D2"),
        replaced("trim 0001", "trim 000G"),
        replaced("trim 0001 0002 0003 0004 FFFF", "trim 0001 0002 0003 0004"),
        replaced("page 2 02FF", "page 2 02F"),
        replaced("zero 04D2\n", ""),
        "",
    };
    for (const std::string& t : broken) {
        SimUnit target;
        EXPECT_FALSE(ParseSimState(t, target, &error)) << t;
        // Byte 32 is the first of page 2, 02 in the intact text, and FF in a new unit. Several of
        // these texts still hold a good page 2, so one applied before the whole text was checked
        // would show here.
        EXPECT_EQ(target.Memory()[32], 0xFF);  // nothing taken from a bad file
        EXPECT_EQ(target.ZeroOffset(), 0);
    }
}

TEST(SimStateFile, SavesWholeFilesAndLoadsThem) {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dirTemplate[] = "/tmp/vornel-state.XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string path = std::string(dirTemplate) + "/unit.mem";
    SimUnit unit;
    std::string error;
    // A file that isn't there is told apart from one that can't be read as a state, which gives
    // Invalid below.
    EXPECT_EQ(LoadSimState(unit, path, &error), StateLoad::Missing);
    unit.LoadFactoryDefaults();
    ASSERT_TRUE(SaveSimState(unit, path, &error)) << error;
    unit.SetZeroOffset(7);
    ASSERT_TRUE(SaveSimState(unit, path, &error)) << error;  // replaces the earlier file
    SimUnit loaded;
    EXPECT_EQ(LoadSimState(loaded, path, &error), StateLoad::Loaded);
    EXPECT_EQ(loaded.Memory(), unit.Memory());
    EXPECT_EQ(loaded.ZeroOffset(), 7);
    // The temporary stream is closed at the end of this statement, so the garbage is in the file
    // before the load.
    std::ofstream(path) << "garbage\n";
    EXPECT_EQ(LoadSimState(loaded, path, &error), StateLoad::Invalid);
    EXPECT_NE(error.find("not a vornel-sim state file"), std::string::npos);
    EXPECT_FALSE(SaveSimState(unit, std::string(dirTemplate) + "/no/such/dir/x", &error));
    std::system(("rm -rf '" + std::string(dirTemplate) + "'").c_str());
}

TEST(SimPointer, ConsoleStartsAndStopsScheduleAndNoise) {
    SimUnit unit;
    EXPECT_EQ(RunConsoleCommand(unit, "pointer 0:100,1000:300", false).text, "ok pointer schedule of 2 stops\n");
    unit.Advance(500);
    EXPECT_EQ(AngleDiff(1800, unit.UnitPosition()), 200);
    EXPECT_EQ(RunConsoleCommand(unit, "angle 10", false).text, "ok angle 10.0\n");
    unit.Advance(500);
    // The schedule would have reached 300 by now; "angle 10" has ended it, so the pointer stays at
    // 100.
    EXPECT_EQ(AngleDiff(1800, unit.UnitPosition()), 100) << "a position set by hand ends the schedule";
    EXPECT_TRUE(unit.Schedule().Empty());
    EXPECT_EQ(RunConsoleCommand(unit, "pointer 0:50", false).text, "ok pointer schedule of 1 stops\n");
    EXPECT_EQ(RunConsoleCommand(unit, "pointer off", false).text, "ok pointer off\n");
    EXPECT_TRUE(unit.Schedule().Empty());
    EXPECT_EQ(RunConsoleCommand(unit, "pointer 0:9999", false).text,
              "error: pointer: stop 1 (\"0:9999\"): the position must be 0 to 3599 tenths of a degree\n");
    EXPECT_EQ(RunConsoleCommand(unit, "noise 4 3", false).text, "ok noise 4\n");
    EXPECT_EQ(RunConsoleCommand(unit, "noise 1801", false).text, "error: noise TENTHS [SEED], TENTHS 0 to 1800\n");
    EXPECT_NE(ConsoleHelp().find("pointer MS:TENTHS"), std::string::npos);
}
