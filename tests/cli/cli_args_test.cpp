// vornel-cli's command line: what it accepts, what it refuses, and its help.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/CheckReasons.h"
#include "cli/CliArgs.h"
#include "cli/CliCommandTable.h"
#include "cli/CliExit.h"
#include "cli/CliMain.h"
#include "cli/ProgressView.h"
#include "files/CalFile.h"
#include "version/Version.h"

namespace {

// Parses a line that must be accepted. A refusal is recorded as a failure with the parser's
// message, but the options are still returned, so the caller's own checks run on whatever was
// filled in.
CliOptions Parsed(const std::vector<std::string>& args) {
    CliOptions o;
    std::string error;
    EXPECT_EQ(ParseCliArgs(args, &o, &error), ParseOutcome::Run) << error;
    return o;
}

}  // namespace

// Every call to Parsed starts from new CliOptions, so the checks on fields that were not given
// test the defaults and not what an earlier line left behind.
TEST(CliArgs, CommandsFilesAndOptions) {
    CliOptions o = Parsed({"read", "a.cal", "--port", "COM3"});
    EXPECT_EQ(o.command, CliCommand::Read);
    EXPECT_EQ(o.calFile, "a.cal");
    EXPECT_EQ(o.comPort, ComNumber(3));
    EXPECT_EQ(o.portPath, "");
    // The timeout is counted in ticks of 10 ms: "0.25" further down gives 25 ticks, so this
    // default of 1000 is ten seconds.
    EXPECT_EQ(TimeoutTicks(o), 1000);
    EXPECT_EQ(o.maxRestarts, 10);
    // 0 and 1000 are the two ends of the accepted range, given here once as a separate word and
    // once after "="; the refusal table tries -1 and 1001.
    EXPECT_EQ(Parsed({"read", "a.cal", "--max-restarts", "0", "--port", "COM3"}).maxRestarts, 0);
    EXPECT_EQ(Parsed({"write", "a.cal", "--max-restarts=1000", "--port", "COM3"}).maxRestarts, 1000);

    // Options may stand before the command word. A port with a slash is taken as a path, which
    // leaves the COM number unset.
    o = Parsed({"--port=/dev/ttyUSB0", "--timeout", "0.25", "report", "a.cal", "b.txt"});
    EXPECT_EQ(o.command, CliCommand::Report);
    EXPECT_EQ(o.reportFile, "b.txt");
    EXPECT_FALSE(o.comPort);
    EXPECT_EQ(o.portPath, "/dev/ttyUSB0");
    EXPECT_EQ(TimeoutTicks(o), 25);

    o = Parsed({"report", "a.cal", "b.txt"});  // no unit, so no port needed
    EXPECT_FALSE(o.portGiven);

    // The COM prefix is accepted in lower case too.
    o = Parsed({"status", "--watch", "--port", "com16"});
    EXPECT_TRUE(o.watch);
    EXPECT_FALSE(o.trace);
    EXPECT_EQ(o.comPort, ComNumber(16));
    o = Parsed({"read", "a.cal", "--trace", "--port", "COM1"});
    EXPECT_TRUE(o.trace);
    EXPECT_FALSE(o.watch);

    // The target word is matched whatever its case, and --file is accepted with this target; with
    // an angle it is refused.
    o = Parsed({"zero", "--to", "0FS", "--file", "x.cal", "--port", "COM1"});
    EXPECT_EQ(o.zeroKind, ZeroTargetKind::ZeroFs);
    EXPECT_EQ(o.zeroFile, "x.cal");
    o = Parsed({"zero", "--to=225.0", "--port", "COM1"});
    EXPECT_EQ(o.zeroKind, ZeroTargetKind::Angle);
    // Angles are held in tenths of a degree, so 225.0 becomes 2250.
    EXPECT_EQ(o.zeroAngle, 2250);

    o = Parsed({"factory-reset", "--yes", "--port", "./dev"});
    EXPECT_TRUE(o.yes);
    EXPECT_EQ(o.portPath, "./dev");
    EXPECT_FALSE(o.noVerify);

    // A port that is neither a COM number nor a path lands in portName, and the other two stay
    // empty. At most one of the three describes the port, so code that opens it can tell the kinds
    // apart.
    o = Parsed({"write", "a.cal", "--port", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"});
    EXPECT_FALSE(o.comPort);
    EXPECT_EQ(o.portPath, "");
    EXPECT_EQ(o.portName, "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");

    o = Parsed({"ports"});  // lists what is there; no port needed
    EXPECT_EQ(o.command, CliCommand::Ports);
    EXPECT_FALSE(o.portGiven);
    o = Parsed({"ports", "--port", "COM2"});  // a script's usual --port is accepted
    EXPECT_EQ(o.command, CliCommand::Ports);

    o = Parsed({"factory-reset", "--yes", "--no-verify", "--port", "./dev"});
    EXPECT_TRUE(o.noVerify);
    o = Parsed({"write", "a.cal", "--no-verify", "--port", "COM1"});
    EXPECT_TRUE(o.noVerify);
    // Three states are needed: "not given" must stay distinct from both answers, so that leaving
    // out the options is not mistaken for a choice.
    EXPECT_EQ(o.identity, IdentityChoice::NotGiven);
    EXPECT_EQ(Parsed({"write", "a.cal", "--keep-identity", "--port", "COM1"}).identity, IdentityChoice::KeepUnit);
    EXPECT_EQ(Parsed({"write", "a.cal", "--new-identity", "--port", "COM1"}).identity, IdentityChoice::TakeNew);

    o = Parsed({"log"});  // the whole history; no unit, so no port
    EXPECT_EQ(o.command, CliCommand::Log);
    EXPECT_FALSE(o.serialGiven);
    EXPECT_FALSE(o.portGiven);
    // The serial number is kept as typed, with its space and slash. The port is accepted here
    // although log does not need one.
    o = Parsed({"log", "--serial", "SN 17/b", "--port", "COM2"});
    EXPECT_TRUE(o.serialGiven);
    EXPECT_EQ(o.serial, "SN 17/b");
    o = Parsed({"--serial=-SN1", "log"});  // a serial number may start with a dash
    EXPECT_EQ(o.serial, "-SN1");

    o = Parsed({"history", "--serial", "SN17"});  // the store beside the log; no unit
    EXPECT_EQ(o.command, CliCommand::History);
    EXPECT_EQ(o.serial, "SN17");
    EXPECT_FALSE(o.rebuild);
    EXPECT_TRUE(Parsed({"history", "--rebuild"}).rebuild);
    EXPECT_FALSE(o.verifyLog);
    EXPECT_TRUE(Parsed({"log", "--verify"}).verifyLog);

    // The serial number of --drift has its own field. It is not stored as the --serial filter, and
    // the refusal table shows that the two cannot be combined.
    o = Parsed({"history", "--drift", "SN17"});
    EXPECT_TRUE(o.driftGiven);
    EXPECT_EQ(o.driftSerial, "SN17");
    o = Parsed({"due"});  // no unit, so no port
    EXPECT_EQ(o.command, CliCommand::Due);
    EXPECT_EQ(o.withinDays, 30);
    EXPECT_EQ(o.listFormat, "text");
    // Zero days is a valid span, so 0 has to be told apart from the default of 30 and must not be
    // read as "not given".
    o = Parsed({"due", "--within", "0", "--format", "csv"});
    EXPECT_EQ(o.withinDays, 0);
    EXPECT_EQ(o.listFormat, "csv");
    o = Parsed({"units", "set", "SN17", "--interval", "90", "--tag", "PT-101"});
    EXPECT_EQ(o.command, CliCommand::Units);
    EXPECT_EQ(o.unitsVerb, "set");
    EXPECT_EQ(o.unitSerial, "SN17");
    EXPECT_EQ(o.intervalDays, 90);
    EXPECT_EQ(o.tag, "PT-101");
    // An interval can be set for a type instead of a unit; the serial number then stays empty.
    o = Parsed({"units", "set", "--type", "G100", "--interval", "180"});
    EXPECT_EQ(o.unitType, "G100");
    EXPECT_EQ(o.unitSerial, "");
    o = Parsed({"units", "set", "SN17", "--tag", ""});  // the tag removed
    // An empty tag is a real value, so tagGiven is what separates "remove the tag" from "no --tag
    // on the line".
    EXPECT_TRUE(o.tagGiven);
    EXPECT_EQ(Parsed({"units", "list", "--format", "json"}).unitsVerb, "list");
}

// Each row holds a command line and a fragment that its message must contain. The fragment often
// quotes the refused word, which shows that the parser stopped at the intended argument and not at
// some other fault in the line.
TEST(CliArgs, RefusalsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Most rows are complete but for one fault, so another check cannot answer first; when adding
    // a row, keep the rest valid, for instance with a --port where the command needs one. An
    // option with an empty value, such as "--max-restarts=", is told apart from one whose value is
    // missing: the first answers "not ''", the second "needs a number".
    const Case cases[] = {
        {{}, "no command"},
        {{"--port", "COM1"}, "no command"},
        {{"erase", "--port", "COM1"}, "unknown command 'erase'"},
        {{"read", "--port", "COM1"}, "read needs a file name"},
        {{"report", "a.cal"}, "report needs two file names"},
        {{"read", "a.cal", "b.cal", "--port", "COM1"}, "unexpected argument 'b.cal'"},
        {{"read", "", "--port", "COM1"}, "empty file name"},
        {{"read", "a.cal"}, "read needs --port"},
        {{"status", "--port"}, "--port needs"},
        {{"status", "--port", "COM0"}, "not 'COM0'"},
        {{"status", "--port", "COM01"}, "not 'COM01'"},
        {{"status", "--port", "ttyS0"}, "not 'ttyS0'"},
        {{"status", "--port", ""}, "--port needs"},
        {{"ports", "extra"}, "unexpected argument 'extra'"},
        {{"status", "--port", "COM1", "--timeout", "0"}, "--timeout needs seconds above 0"},
        {{"status", "--port", "COM1", "--timeout", "-1"}, "--timeout needs seconds above 0"},
        {{"status", "--port", "COM1", "--timeout", "5s"}, "not '5s'"},
        {{"status", "--port", "COM1", "--timeout", "nan"}, "--timeout needs seconds above 0"},
        {{"status", "--port", "COM1", "--max-restarts"}, "--max-restarts needs a number"},
        {{"read", "a.cal", "--port", "COM1", "--max-restarts", "-1"}, "from 0 to 1000, not '-1'"},
        {{"read", "a.cal", "--port", "COM1", "--max-restarts", "1001"}, "not '1001'"},
        {{"read", "a.cal", "--port", "COM1", "--max-restarts", "2.5"}, "not '2.5'"},
        {{"read", "a.cal", "--port", "COM1", "--max-restarts="}, "not ''"},
        {{"read", "a.cal", "--port", "COM1", "--max-restarts", "ten"}, "not 'ten'"},
        {{"status", "--port", "COM1", "--verbose"}, "unknown option --verbose"},
        {{"status", "--port", "COM1", "--watch=1"}, "--watch takes no value"},
        {{"status", "--port", "COM1", "--trace=yes"}, "--trace takes no value"},
        {{"read", "a.cal", "--watch", "--port", "COM1"}, "--watch belongs to status"},
        {{"status", "--yes", "--port", "COM1"}, "--yes belongs to factory-reset"},
        {{"verify", "a.cal", "--no-verify", "--port", "COM1"}, "--no-verify belongs to write and factory-reset"},
        {{"write", "a.cal", "--no-verify=1", "--port", "COM1"}, "--no-verify takes no value"},
        {{"write", "a.cal", "--keep-identity", "--new-identity", "--port", "COM1"},
         "give --keep-identity or --new-identity, not both"},
        {{"write", "a.cal", "--new-identity=1", "--port", "COM1"}, "--new-identity takes no value"},
        {{"verify", "a.cal", "--keep-identity", "--port", "COM1"},
         "--keep-identity and --new-identity belong to write"},
        {{"factory-reset", "--port", "COM1"}, "add --yes"},
        {{"zero", "--port", "COM1"}, "zero needs --to"},
        {{"zero", "--to", "360", "--port", "COM1"}, "not '360'"},
        {{"zero", "--to", "-5", "--port", "COM1"}, "not '-5'"},
        {{"zero", "--to", "1e2", "--port", "COM1"}, "not '1e2'"},
        {{"zero", "--to", ".", "--port", "COM1"}, "not '.'"},
        {{"zero", "--to", "10", "--file", "a.cal", "--port", "COM1"}, "--file is only used with --to 0fs"},
        {{"read", "a.cal", "--to", "0fs", "--port", "COM1"}, "--to and --file belong to zero"},
        {{"log", "--serial"}, "--serial needs a serial number"},
        {{"log", "--serial="}, "--serial needs a serial number"},
        {{"log", "SN17"}, "unexpected argument 'SN17'"},
        {{"status", "--serial", "SN17", "--port", "COM1"}, "--serial belongs to log, history and references add"},
        {{"log", "--rebuild"}, "--rebuild belongs to history"},
        {{"history", "--rebuild", "--serial", "SN17"}, "give history --rebuild or --serial, not both"},
        {{"history", "--verify"}, "--verify belongs to log"},
        {{"log", "--verify", "--serial", "SN17"}, "give log --verify or --serial, not both"},
        {{"history", "--drift"}, "--drift needs a serial number"},
        {{"history", "--drift", "SN1", "--serial", "SN1"}, "give history --drift alone"},
        {{"log", "--drift", "SN1"}, "--drift belongs to history"},
        {{"due", "--within", "-1"}, "--within needs a whole number of days from 0"},
        {{"due", "--within", "2.5"}, "not '2.5'"},
        {{"due", "--format", "xml"}, "--format needs text, csv or json, not 'xml'"},
        {{"history", "--within", "3"}, "--within belongs to due"},
        {{"history", "--format", "csv"}, "--format belongs to due and units list"},
        {{"due", "--interval", "30"}, "--interval, --tag and --type belong to units set"},
        {{"units"}, "units needs set or list"},
        {{"units", "remove", "SN1"}, "units needs set or list"},
        {{"units", "set", "--interval", "30"}, "units set needs a serial number"},
        {{"units", "set", "SN1"}, "units set needs --interval DAYS or --tag TAG"},
        {{"units", "set", "SN1", "--interval", "0"}, "--interval needs a whole number of days from 1"},
        {{"units", "set", "--type", "G100"}, "units set --type TYPE needs --interval DAYS"},
        {{"units", "set", "--type", "G100", "--interval", "30", "--tag", "T"}, "a tag is set per unit"},
        {{"units", "set", "SN1", "SN2", "--interval", "30"}, "unexpected argument 'SN2'"},
        {{"units", "list", "SN1"}, "unexpected argument 'SN1'"},
        {{"read", "a.cal", "--check", "c.json", "--port", "COM1"}, "--check belongs to record"},
        {{"record", "--as-found", "a.cal", "--port", "COM1", "--check"}, "--check needs a check file"},
        {{"record", "--as-found", "a.cal", "--port", "COM1", "--check="}, "--check needs a check file"},
        // A decimal comma is named as such; other text is only refused.
        {{"status", "--port", "COM1", "--timeout", "1,5"}, "not '1,5', use a point as the decimal mark"},
        {{"check", "--port", "COM1", "--tolerance", "0,25"}, "not '0,25', use a point as the decimal mark"},
        {{"check", "--port", "COM1", "--band=0,1"}, "not '0,1', use a point as the decimal mark"},
        {{"zero", "--to", "12,5", "--port", "COM1"}, "not '12,5', use a point as the decimal mark"},
    };
    for (const Case& c : cases) {
        CliOptions o;
        std::string error;
        EXPECT_EQ(ParseCliArgs(c.args, &o, &error), ParseOutcome::Error) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "got: " << error;
        // The hint about the decimal mark must appear for the comma rows alone. Whether a row is
        // one of them is read from its own expected text, so a new comma row has to include the
        // words "decimal mark".
        if (std::string(c.says).find("decimal mark") == std::string::npos) {
            EXPECT_EQ(error.find("decimal mark"), std::string::npos) << "got: " << error;
        }
    }
}

TEST(CliArgs, PortsAndAngles) {
    // The same three variables serve all the calls on purpose: each accepted argument must fill
    // its own one and clear what the call before it left in the others.
    std::optional<ComNumber> number;
    std::string path, name;
    EXPECT_TRUE(ParsePortArgument("COM1", &number, &path, &name));
    EXPECT_EQ(number, ComNumber(1));
    EXPECT_TRUE(ParsePortArgument("Com12", &number, &path, &name));
    EXPECT_EQ(number, ComNumber(12));
    EXPECT_TRUE(ParsePortArgument("/dev/pts/4", &number, &path, &name));
    // The 12 from the call before must be gone, otherwise the path would be paired with an old COM
    // number.
    EXPECT_FALSE(number);
    EXPECT_EQ(path, "/dev/pts/4");
    EXPECT_EQ(name, "");
    // With the C++ escapes removed this is \\.\COM20. The device prefix makes it a path, which is
    // kept whole.
    EXPECT_TRUE(ParsePortArgument("\\\\.\\COM20", &number, &path, &name));
    EXPECT_EQ(path, "\\\\.\\COM20");
    EXPECT_TRUE(ParsePortArgument("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", &number, &path, &name));
    EXPECT_FALSE(number);
    EXPECT_EQ(path, "");
    EXPECT_EQ(name, "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    // A by-id name does not leave an earlier COM number or path behind.
    EXPECT_TRUE(ParsePortArgument("COM3", &number, &path, &name));
    EXPECT_EQ(name, "");
    // Refused are a COM name without a number, with text after it, with a leading zero, with zero
    // or with five digits, and bare words that have neither a slash nor the shape of a by-id name.
    for (const char* refused :
         {"COM", "COM1x", "COM017", "Com0", "COM12345", "ttyUSB0", "TTYS1", "computer", "a b", ""}) {
        EXPECT_FALSE(ParsePortArgument(refused, &number, &path, &name)) << refused;
    }

    // Further decimals are cut off, not rounded: 359.99 gives 3599. Rounding would give 3600, a
    // full turn, which is outside the accepted range. Digits may be missing on one side of the
    // point, so "10." is 100 and ".5" is 5.
    const std::pair<const char*, int> angles[] = {{"0", 0},     {"225.0", 2250}, {"12.3", 123},  {"359.99", 3599},
                                                  {"10.", 100}, {".5", 5},       {"359.9", 3599}};
    for (const auto& [text, tenths] : angles) {
        uint16_t value = 0;
        EXPECT_TRUE(ParseAngleTenths(text, &value)) << text;
        EXPECT_EQ(value, tenths) << text;
    }
    // The long number does not fit in 32 bits and must be refused, not wrapped round to a valid
    // angle. Signs and blanks are refused as well. "0fs" is a valid target for zero but not an
    // angle, so this function has to turn it down.
    for (const char* text : {"", "360", "360.0", "99999999999", "+5", " 5", "5 ", "1,5", "0fs"}) {
        uint16_t value = 0;
        EXPECT_FALSE(ParseAngleTenths(text, &value)) << text;
    }
}

// A row added to the option table is named once and described in the help of
// every command it belongs to (in the command's lines or under its options).
TEST(CliOptionTable, EachOptionIsNamedOnceAndInTheHelpOfItsCommands) {
    const std::vector<CliOptionRow> options = CliOptionRows();
    for (std::size_t k = 0; k < options.size(); ++k) {
        const CliOptionRow& option = options[k];
        SCOPED_TRACE(option.name);
        // Comparing with later rows alone meets each pair once. The same name may stand twice if
        // the rows differ in onlyWithCheck, since the two are then separate options.
        for (std::size_t other = k + 1; other < options.size(); ++other)
            EXPECT_FALSE(options[other].name == option.name && options[other].onlyWithCheck == option.onlyWithCheck);
        // Rows marked onlyWithCheck take part in the duplicate test above but not in the search
        // through the help texts.
        if (option.onlyWithCheck) continue;
        // Where a row has an alias, the help is expected to show the alias and not the name.
        const std::string shown = option.alias.empty() ? option.name : option.alias;
        int commands = 0;
        for (const CliCommandRow& command : CliCommandRows()) {
            // The commands of an option are a bit mask with one bit per command, so one row can
            // belong to several.
            if ((option.commands & CommandBit(command.command)) == 0) continue;
            ++commands;
            const std::string help = CliCommandUsage(command.command);
            // The character after the name must be neither a dash nor a small letter. Without
            // that, "--points" would count as described when the help holds just "--points-file".
            // A name as the very last character of the help would not match either, as one more
            // character is required.
            EXPECT_TRUE(std::regex_search(help, std::regex(shown + "[^-a-z]"))) << command.word;
        }
        // An option that belongs to no command would pass the loop without a single check.
        EXPECT_GT(commands, 0);
    }
}

TEST(CliMainProgram, HelpUsageErrorsAndExitStatuses) {
    std::ostringstream out, err;
    EXPECT_EQ(CliMain({"--help"}, CliConsole{out, err, false}, nullptr), EXIT_OK);
    const std::string help = out.str();
    // The numbers are matched together with their text and leading blanks, so renumbering a status
    // or rewording its line in the help fails here.
    for (const char* line :
         {"  0   done", "  1   usage", "  2   the port cannot be opened", "  3   the unit is not ready",
          "  4   the unit is not answering", "  5   the line was lost", "  6   file error",
          "  7   the calibration file fails the load check", "  8   verify found differences", "  9   zero refused",
          "  10  interrupted", "  11  a transfer was given up"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    EXPECT_EQ(err.str(), "");

    // Emptying out makes the last check speak of the refused command alone; err was just shown to
    // be empty.
    out.str("");
    // Without --yes the command ends as a usage error: the reason goes to err and nothing to out,
    // so a script reading the output gets no half answer.
    EXPECT_EQ(CliMain({"factory-reset", "--port", "COM1"}, CliConsole{out, err, false}, nullptr), EXIT_USAGE);
    EXPECT_NE(err.str().find("vornel-cli: factory-reset replaces"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("(try --help)"), std::string::npos);
    EXPECT_EQ(out.str(), "");
}

// Each command's own help: its usage, its options and only the exit statuses it
// can end with, the same whichever way it is asked for; --help alone and help
// alone keep the overview.
TEST(CliMainProgram, EachCommandHasItsOwnHelp) {
    // The texts in has must appear in the command's help and those in lacks must not, which
    // catches both a missing line and one that belongs to another command.
    struct Case {
        std::vector<std::string> askedAs;  // besides "WORD --help" and "help WORD"
        std::string word;
        std::vector<std::string> has;
        std::vector<std::string> lacks;
    };
    // Exit statuses are written with the blanks around them, as in "  8   ", so that a digit
    // elsewhere in the text does not match. Some lines place a command word where an option's
    // value belongs: in "log --serial status --help" the word status is the serial number, so the
    // help must still be that of log.
    const Case cases[] = {
        {{"status", "--watch", "-h"},
         "status",
         {"--watch", "  4   the unit is not answering", "  11  "},
         {"  3   ", "  7   ", "  8   ", "--no-verify", "read FILE.cal"}},
        {{}, "read", {"  6   file error", "Files are replaced whole"}, {"  8   ", "  12  ", "--no-verify"}},
        {{"write", "unit.cal", "--port", "COM1", "--help"},
         "write",
         {"  7   the calibration file fails", "  8   verify found", "--no-verify", "--trace",
          "--keep-identity   write"},
         {"  9   ", "  12  "}},
        {{}, "verify", {"  8   verify found", "--port PORT"}, {"--no-verify", "  9   "}},
        {{"--help", "report"},
         "report",
         {"report FILE.cal OUT.txt", "  6   "},
         {"--port PORT", "  2   ", "  4   ", "--trace"}},
        {{}, "zero", {"  9   zero refused", "--to TARGET"}, {"  8   ", "  12  "}},
        {{}, "factory-reset", {"--yes", "  8   ", "--no-verify"}, {"  6   ", "  7   ", "  12  "}},
        {{"record", "--as-found", "check", "--help"},
         "record",
         {"--as-found FOUND.cal", "  7   "},
         {"  8   ", "  12  ", "--points"}},
        {{"check", "--as-found", "--points", "0,50", "--help"},
         "check",
         {"--points-file FILE", "  12  check: a test point", "--max-restarts"},
         {"  8   ", "  9   ", "--no-verify", "--keep-identity   write"}},
        {{}, "ports", {"ports "}, {"--port PORT", "--timeout", "  2   ", "  6   "}},
        {{"log", "--serial", "status", "--help"},
         "log",
         {"--serial SN", "session log"},
         {"--port PORT", "  2   ", "  4   "}},
    };
    // The general help serves twice: as the measure for the length of each command's help, and as
    // the text that help alone must repeat.
    std::ostringstream overview, unused;
    ASSERT_EQ(CliMain({"--help"}, CliConsole{overview, unused, false}, nullptr), EXIT_OK);
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> ways = {{c.word, "--help"}, {"help", c.word}};
        if (!c.askedAs.empty()) ways.push_back(c.askedAs);
        std::string first;
        for (const std::vector<std::string>& args : ways) {
            std::ostringstream out, err;
            EXPECT_EQ(CliMain(args, CliConsole{out, err, false}, nullptr), EXIT_OK) << args[0] << " " << args[1];
            EXPECT_EQ(err.str(), "");
            // The first way of asking sets the text, and the other ways must give the same, byte
            // for byte.
            if (first.empty()) first = out.str();
            EXPECT_EQ(out.str(), first) << c.word << ": asked as " << args[0] << " " << args[1];
        }
        EXPECT_EQ(first.rfind("usage: vornel-cli " + c.word, 0), 0u) << first;
        // The limit catches a command that falls back to the general help. With a general help of
        // 3000 characters, a command's own must stay below 2000.
        EXPECT_LT(first.size(), overview.str().size() * 2 / 3) << c.word;
        for (const std::string& text : {std::string("options:\n"), std::string("  --help"),
                                        std::string("exit statuses:\n  0   done"), std::string("  1   usage")})
            EXPECT_NE(first.find(text), std::string::npos) << c.word << " lacks " << text;
        for (const std::string& text : c.has) EXPECT_NE(first.find(text), std::string::npos) << c.word << ": " << text;
        for (const std::string& text : c.lacks)
            EXPECT_EQ(first.find(text), std::string::npos) << c.word << " has " << text;
    }
    std::ostringstream out, err;
    EXPECT_EQ(CliMain({"help"}, CliConsole{out, err, false}, nullptr), EXIT_OK);
    EXPECT_EQ(out.str(), overview.str());
    EXPECT_NE(overview.str().find("COMMAND --help or help COMMAND"), std::string::npos);
    // out is not emptied again, so the check at the end covers both refusals. err is emptied
    // between them, so the second search cannot find its text in the first message.
    out.str("");
    EXPECT_EQ(CliMain({"help", "calibrate"}, CliConsole{out, err, false}, nullptr), EXIT_USAGE);
    EXPECT_EQ(err.str(), "vornel-cli: unknown command 'calibrate' (try --help)\n");
    err.str("");
    EXPECT_EQ(CliMain({"help", "read", "write"}, CliConsole{out, err, false}, nullptr), EXIT_USAGE);
    EXPECT_NE(err.str().find("help takes one command"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
}

TEST(CliMainProgram, VersionIsTheProjectVersionWhereverItStands) {
    // regex_match needs the whole string to fit, so a version with a suffix or with two numbers
    // fails.
    EXPECT_TRUE(std::regex_match(VORNEL_VERSION, std::regex(R"(\d+\.\d+\.\d+)"))) << VORNEL_VERSION;
    // The second line has no --port, which read would otherwise refuse; it shows that --version is
    // answered before the command's own needs are checked.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"read", "unit.cal", "--version"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(CliMain(args, CliConsole{out, err, false}, nullptr), EXIT_OK);
        EXPECT_EQ(out.str(), std::string("vornel-cli ") + VORNEL_VERSION + "\n");
        EXPECT_EQ(err.str(), "");
    }
    std::ostringstream out, err;
    EXPECT_EQ(CliMain({"--help"}, CliConsole{out, err, false}, nullptr), EXIT_OK);
    EXPECT_NE(out.str().find("--version"), std::string::npos);
}

// The argument is a set of bits, so the order in which they are combined is lost and the order of
// the names has to come from CheckReasonText itself: relays is written first here but printed
// last. No bits give an empty text, and several are joined with a comma.
TEST(CheckReasons, NamesEveryGroupInOrder) {
    EXPECT_EQ(CheckReasonText(0), "");
    EXPECT_EQ(CheckReasonText(CHECK_ERROR_CURRENT), "error current");
    EXPECT_EQ(CheckReasonText(CHECK_RELAYS | CHECK_TABLE_POINTS | CHECK_DAMPING),
              "table points (number of points outside 2 to 20), damping, relays");
    EXPECT_NE(CheckReasonText(CHECK_TABLE_VALUES).find("table values"), std::string::npos);
}

TEST(ProgressView, BarOnATerminalLinesOtherwise) {
    // The bar has 20 cells of 5 percent each: 46 percent comes to 9.2 and fills 9.
    EXPECT_EQ(ProgressBarLine(0, "Receiving 00"), "[                    ]   0% Receiving 00");
    EXPECT_EQ(ProgressBarLine(46, "Receiving 06"), "[#########           ]  46% Receiving 06");
    // A value above 100 is held at 100, so the bar cannot outgrow its brackets. An empty text
    // leaves no blank at the end.
    EXPECT_EQ(ProgressBarLine(150, ""), "[####################] 100%");

    // Off a terminal the output is one line per change of percentage. The texts are left out, so
    // neither "Offline" nor "done" appears, and Finish adds the closing 100.
    std::ostringstream plain;
    ProgressView lines(plain, false);
    lines.Show(0, "Receiving 00");
    lines.Show(0, "Offline");  // the same percentage: no new line
    lines.Show(7, "Receiving 01");
    lines.Finish("done");
    EXPECT_EQ(plain.str(), "progress 0\nprogress 7\nprogress 100\n");

    std::ostringstream tty;
    ProgressView bar(tty, true);
    // On a terminal the text counts as well: the repeated call writes nothing, but "Offline" at
    // the same 7 percent redraws the bar. The carriage return goes back over the old line, and the
    // escape sequence ESC [K clears what a longer text left behind it.
    bar.Show(7, "Receiving 01");
    bar.Show(7, "Receiving 01");
    bar.Show(7, "Offline");
    // Break ends the open bar line so that other output can start on a line of its own. The second
    // call finds no open bar and must not add an empty line.
    bar.Break();
    bar.Break();
    EXPECT_EQ(tty.str(),
              "\r[#                   ]   7% Receiving 01\x1b[K\r[#                   ]   7% Offline\x1b[K\n");
}
