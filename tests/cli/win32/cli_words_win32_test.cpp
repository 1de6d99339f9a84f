// vornel-cli.exe speaks of Windows' things: Ctrl+C, \\.\COMn and the user's
// AppData folder, never a Linux signal, device path or folder; any COM number
// Windows gives a port is taken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliArgs.h"

// Checks the help text and the --port argument as Windows users see them. ParsePortArgument is
// tried first on single names, then ParseCliArgs on whole command lines, where the same rules must
// hold.
TEST(CliWordsOnWindows, TheHelpNamesWindowsThingsOnly) {
    const std::string help = CliUsage();
    for (const char* said : {"until Ctrl+C or Ctrl+Break (exit 0)", "\\\\.\\COM20",
                             "%LOCALAPPDATA%\\Vornel\\session.jsonl",
                             "  10  interrupted by Ctrl+C or Ctrl+Break before the command finished\n"})
        EXPECT_NE(help.find(said), std::string::npos) << said;
    for (const char* unsaid : {"SIGINT", "SIGTERM", "/dev/", "by-id", "XDG", "~/."})
        EXPECT_EQ(help.find(unsaid), std::string::npos) << unsaid;
}

TEST(CliWordsOnWindows, AnyComNumberTheSystemGivesOpensItsDevice) {
    struct Case {
        const char* text;
        std::optional<ComNumber> number;
        const char* path;
    };
    // Up to COM16 the result is a table number with an empty path; from COM17 on it is a device
    // path and no number. The path is in upper case even for com256.
    const Case cases[] = {
        {"COM1", ComNumber(1), ""}, {"COM16", ComNumber(16), ""}, {"COM17", std::nullopt, "\\\\.\\COM17"},
        {"COM20", std::nullopt, "\\\\.\\COM20"}, {"com256", std::nullopt, "\\\\.\\COM256"},
        {"COM4096", std::nullopt, "\\\\.\\COM4096"},
    };
    for (const Case& c : cases) {
        // Starts at a number no case expects, so one left unset, or not cleared for COM17, would
        // show.
        std::optional<ComNumber> number = ComNumber(99);
        std::string path, name;
        EXPECT_TRUE(ParsePortArgument(c.text, &number, &path, &name)) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
        EXPECT_EQ(name, "") << c.text;
    }
    CliOptions options;
    std::string error;
    ASSERT_EQ(ParseCliArgs({"status", "--port", "COM20"}, &options, &error), ParseOutcome::Run) << error;
    EXPECT_EQ(options.portPath, "\\\\.\\COM20");
    // One above the highest number taken, one below the lowest, and one with a leading zero, which
    // is not read as COM20.
    for (const char* refused : {"COM4097", "COM0", "COM020"}) {
        EXPECT_EQ(ParseCliArgs({"status", "--port", refused}, &options, &error), ParseOutcome::Error) << refused;
        EXPECT_EQ(error, "--port needs COMn, as Windows numbers its ports, or a device name such as \\\\.\\COM20, not '" +
                             std::string(refused) + "'");
    }
}
