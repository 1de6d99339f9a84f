// vornel-cli on Linux speaks of Linux's things: signals, device paths,
// /dev/serial/by-id and the XDG folders; COM numbers are the table's 1 to 16.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliArgs.h"

// Checks the help text and the --port argument as Linux users see them: the words that must and
// must not appear, and the refusal of COM numbers above 16 with a message listing the accepted
// forms.
TEST(CliWordsOnLinux, TheHelpNamesLinuxThingsOnly) {
    const std::string help = CliUsage();
    for (const char* said : {"until SIGINT or SIGTERM (exit 0)", "a device path such as /dev/ttyUSB0",
                             "/dev/serial/by-id", "$XDG_STATE_HOME/vornel/session.jsonl",
                             "  10  interrupted by SIGINT or SIGTERM before the command finished\n"})
        EXPECT_NE(help.find(said), std::string::npos) << said;
    for (const char* unsaid : {"Ctrl+C", "\\\\.\\COM", "LOCALAPPDATA", "AppData"})
        EXPECT_EQ(help.find(unsaid), std::string::npos) << unsaid;
}

TEST(CliWordsOnLinux, ComNumbersAboveTheTableAreRefusedWithTheLinuxForms) {
    std::optional<ComNumber> number;
    std::string path, name;
    // COM17 is the first number past the table, and com256 shows that lower case is refused alike.
    for (const char* refused : {"COM17", "COM20", "com256"})
        EXPECT_FALSE(ParsePortArgument(refused, &number, &path, &name)) << refused;
    CliOptions options;
    std::string error;
    // The whole command line fails too, and its message repeats the argument as typed.
    EXPECT_EQ(ParseCliArgs({"status", "--port", "COM20"}, &options, &error), ParseOutcome::Error);
    EXPECT_EQ(error, "--port needs COM1..COM16, a device path or a /dev/serial/by-id name, not 'COM20'");
}
