// vornel-sim's command line: what it accepts, what it refuses with which
// message, and how the options set up the unit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/SimOptions.h"
#include "sim/SimUnit.h"

namespace {

// Parses arguments that must be accepted. It also checks that the error text stays empty, so a
// parse that succeeds but leaves a message fails too.
SimOptions Parsed(const std::vector<std::string>& args) {
    SimOptions o;
    std::string error;
    EXPECT_EQ(ParseSimOptions(args, &o, &error), SimOptionsOutcome::Run) << error;
    EXPECT_EQ(error, "");
    return o;
}

TEST(SimOptions, DefaultsAreAnOnlineBlankUnit) {
    const SimOptions o = Parsed({});
    EXPECT_EQ(o.status, 82);
    EXPECT_EQ(o.deviceType, 2);
    EXPECT_EQ(o.firmware[0], 1);
    EXPECT_EQ(o.firmware[1], 0);
    EXPECT_EQ(o.firmware[2], 7);
    EXPECT_FALSE(o.factory);
    EXPECT_FALSE(o.sweep);
    EXPECT_EQ(o.linkPath, "");
    EXPECT_EQ(o.memoryPath, "");
    // -1 stands for no bad cell, as it can't be the number of a byte.
    EXPECT_EQ(o.misstoredByte, -1);
}

// Several values sit on the edge of what is allowed: 359.9 for the angle, 255 for a firmware part
// and for the misstored byte. The sweep rate of "-12.5" starts with a dash and must still be read
// as the value of --sweep, not as an option.
TEST(SimOptions, EveryOptionIsTaken) {
    const SimOptions o =
        Parsed({"--link", "/tmp/v0", "--memory", "unit.mem", "--factory", "--status", "150", "--device-type", "7",
                "--firmware", "2.10.255", "--angle", "359.9", "--sweep", "-12.5", "--form18", "--answer-init",
                "--rehang", "--exit-on-eof", "--misstore-byte", "255"});
    EXPECT_EQ(o.linkPath, "/tmp/v0");
    EXPECT_EQ(o.memoryPath, "unit.mem");
    EXPECT_TRUE(o.factory);
    EXPECT_EQ(o.status, 150);
    EXPECT_EQ(o.deviceType, 7);
    EXPECT_EQ(o.firmware[0], 2);
    EXPECT_EQ(o.firmware[1], 10);
    EXPECT_EQ(o.firmware[2], 255);
    EXPECT_DOUBLE_EQ(o.angle, 359.9);
    EXPECT_TRUE(o.sweep);
    EXPECT_DOUBLE_EQ(o.sweepRate, -12.5);
    EXPECT_TRUE(o.form18);
    EXPECT_TRUE(o.answerInit);
    EXPECT_TRUE(o.rehang);
    EXPECT_TRUE(o.exitOnEof);
    EXPECT_EQ(o.misstoredByte, 255);
}

TEST(SimOptions, RefusalsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Numbers must be used up to their last character, so "8x" and "1.0.7x" fail, and "0x40" fails
    // although 64 would be in range. "1e999" is too large for a double. "nan" needs care in a
    // range check, because it compares false with both limits and slips through a test for "too
    // low or too high".
    const Case cases[] = {
        {{"--status"}, "--status needs a value"},
        {{"--link"}, "--link needs a value"},
        {{"--status", "256"}, "--status needs 0 to 255"},
        {{"--status", "-1"}, "--status needs 0 to 255"},
        {{"--status", "8x"}, "--status needs 0 to 255"},
        {{"--status", ""}, "--status needs 0 to 255"},
        {{"--device-type", "300"}, "--device-type needs 0 to 255"},
        {{"--firmware", "1.0"}, "--firmware needs A.B.C, each 0 to 255"},
        {{"--firmware", "1.0.7x"}, "--firmware needs A.B.C, each 0 to 255"},
        {{"--firmware", "1.256.0"}, "--firmware needs A.B.C, each 0 to 255"},
        {{"--angle", "360"}, "--angle needs 0 to 359.9"},
        {{"--angle", "-0.1"}, "--angle needs 0 to 359.9"},
        {{"--angle", "nan"}, "--angle needs 0 to 359.9"},
        {{"--angle", "1e999"}, "--angle needs 0 to 359.9"},
        {{"--sweep", "3600.1"}, "--sweep needs deg/s, at most 3600"},
        {{"--sweep", "fast"}, "--sweep needs deg/s, at most 3600"},
        {{"--sweep", "nan"}, "--sweep needs deg/s, at most 3600"},
        {{"--sweep", "-inf"}, "--sweep needs deg/s, at most 3600"},
        {{"--misstore-byte"}, "--misstore-byte needs a value"},
        {{"--misstore-byte", "31"}, "--misstore-byte needs 32 to 255"},
        {{"--misstore-byte", "256"}, "--misstore-byte needs 32 to 255"},
        {{"--misstore-byte", "0x40"}, "--misstore-byte needs 32 to 255"},
        {{"--factory", "--bogus"}, "unknown option --bogus (try --help)"},
        {{"factory"}, "unknown option factory (try --help)"},
    };
    for (const Case& c : cases) {
        SimOptions o;
        std::string error;
        // Options and error text are new for each case, so a message left by the case before can't
        // make this one pass.
        EXPECT_EQ(ParseSimOptions(c.args, &o, &error), SimOptionsOutcome::Error) << c.message;
        EXPECT_EQ(error, c.message);
    }
}

TEST(SimOptions, HelpStopsParsingAndNamesEveryOption) {
    for (const char* help : {"--help", "-h"}) {
        SimOptions o;
        std::string error;
        // The unknown --bogus comes after the help option and would be an error if reached, so the
        // Help outcome shows that parsing ended there. What stands before it, here --factory, is
        // still parsed.
        EXPECT_EQ(ParseSimOptions({"--factory", help, "--bogus"}, &o, &error), SimOptionsOutcome::Help);
    }
    const std::string usage = SimUsage();
    EXPECT_EQ(usage.rfind("usage: vornel-sim [options]\n", 0), 0u);
    // A new option has to be added to this list as well, or its absence from the usage text goes
    // unnoticed.
    for (const char* option : {"--link", "--memory", "--factory", "--status", "--firmware", "--device-type",
                               "--angle", "--sweep", "--form18", "--answer-init", "--rehang", "--exit-on-eof",
                               "--misstore-byte"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(SimOptions, VersionStopsParsing) {
    SimOptions o;
    std::string error;
    // As with help, --bogus is not reached, and the error text stays empty.
    EXPECT_EQ(ParseSimOptions({"--factory", "--version", "--bogus"}, &o, &error), SimOptionsOutcome::Version);
    EXPECT_EQ(error, "");
    EXPECT_NE(std::string(SimUsage()).find("--version"), std::string::npos);
}

TEST(SimOptions, ConfigureSetsTheUnitUp) {
    SimUnit unit;
    unit.SetZeroOffset(0);
    // 90.04 deg is rounded to whole tenths, 900, before it is turned by 180 deg into the unit's
    // 2700.
    ConfigureSimUnit(Parsed({"--status", "113", "--device-type", "9", "--firmware", "3.4.5", "--angle", "90.04"}),
                     unit);
    EXPECT_EQ(unit.Status(), 113);
    EXPECT_EQ(unit.UnitPosition(), 2700);  // the tool's 90.0 deg is the unit's 270.0 deg
    EXPECT_FALSE(unit.Sweeping());

    SimUnit sweeping;
    ConfigureSimUnit(Parsed({"--angle", "359.96", "--sweep", "10"}), sweeping);
    // The rounded value has to wrap: 3600 tenths is no valid position and must become 0.
    EXPECT_EQ(sweeping.UnitPosition(), 1800);  // 359.96 rounds to 360.0, the tool's 0.0
    EXPECT_TRUE(sweeping.Sweeping());
    // One second at 10 deg/s adds 100 tenths, so 1800 becomes 1900. The unit's position grows with
    // a positive rate, as the tool's does.
    sweeping.Advance(1000);
    EXPECT_EQ(sweeping.UnitPosition(), 1900);
}

// Without the option the unit reports -1, no bad cell, and with it the byte number arrives
// unchanged.
TEST(SimOptions, MisstoreByteGivesTheUnitABadCell) {
    SimUnit sound;
    ConfigureSimUnit(Parsed({}), sound);
    EXPECT_EQ(sound.MisstoredByte(), -1);
    SimUnit bad;
    ConfigureSimUnit(Parsed({"--misstore-byte", "40"}), bad);
    EXPECT_EQ(bad.MisstoredByte(), 40);
}

}  // namespace
