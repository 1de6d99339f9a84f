// vornel-cal's command line, and the program itself asked for its help or
// version where there is no display at all.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/CalArgs.h"
#include "version/Version.h"

#ifndef VORNEL_CAL_PATH
#error "VORNEL_CAL_PATH must name the vornel-cal program"
#endif

namespace {

// Runs each row through ParseCalArgs and compares the whole result. Rows that end in Usage, Help
// or Version expect an empty file name and no menu start, even when a complete --screenshot or
// --menu came before, so a partly read command line must not leak into the answer.
TEST(CalArgs, ModesAndRefusals) {
    struct Case {
        std::vector<std::string> args;
        CalMode mode;
        std::string file;
        bool menu;
    };
    // The word after --screenshot is its file name even if it looks like an option: "--screenshot
    // --menu" gives the file "--menu" and no menu start. Of --help and --version, the one that
    // comes first wins, even behind an unknown word such as --bogus.
    const Case cases[] = {
        {{}, CalMode::Window, "", false},
        {{"--menu"}, CalMode::Window, "", true},
        {{"--screenshot", "shot.png"}, CalMode::Screenshot, "shot.png", false},
        {{"--menu", "--screenshot", "shot.png"}, CalMode::Screenshot, "shot.png", true},
        {{"--screenshot", "shot.png", "--menu"}, CalMode::Screenshot, "shot.png", true},
        {{"--screenshot", "--menu"}, CalMode::Screenshot, "--menu", false},
        {{"--version"}, CalMode::Version, "", false},
        {{"--screenshot", "shot.png", "--version"}, CalMode::Version, "", false},
        {{"--bogus", "--version"}, CalMode::Version, "", false},
        {{"--screenshot"}, CalMode::Usage, "", false},
        {{"--menu", "--screenshot"}, CalMode::Usage, "", false},
        {{"--screenshot", ""}, CalMode::Usage, "", false},
        {{"--screenshot", "a.png", "b.png"}, CalMode::Usage, "", false},
        {{"--screenshot", "a.png", "--screenshot", "b.png"}, CalMode::Usage, "", false},
        {{"--menu", "--menu"}, CalMode::Usage, "", false},
        {{"shot.png"}, CalMode::Usage, "", false},
        {{"--help"}, CalMode::Help, "", false},
        {{"--menu", "--screenshot", "shot.png", "--help"}, CalMode::Help, "", false},
        {{"--bogus", "--help"}, CalMode::Help, "", false},
        {{"--help", "--version"}, CalMode::Help, "", false},
        {{"--version", "--help"}, CalMode::Version, "", false},
        {{"-help"}, CalMode::Usage, "", false},
    };
    for (const Case& c : cases) {
        const CalArgs parsed = ParseCalArgs(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(parsed.mode, c.mode) << shown;
        EXPECT_EQ(parsed.screenshotFile, c.file) << shown;
        EXPECT_EQ(parsed.menuStart, c.menu) << shown;
        // An error text must be present exactly when the mode is Usage, so a refusal cannot be
        // silent and an accepted line cannot carry a message.
        EXPECT_EQ(parsed.error.empty(), c.mode != CalMode::Usage) << shown;
    }
}

TEST(CalArgs, ScreenshotsOfTheWindowsBeside) {
    struct Case {
        std::vector<std::string> args;
        CalMode mode;
        ScreenshotWindow shot;
        std::string file;
    };
    const Case cases[] = {
        {{"--screenshot", "m.png"}, CalMode::Screenshot, ScreenshotWindow::Main, "m.png"},
        {{"--screenshot-curve", "c.png"}, CalMode::Screenshot, ScreenshotWindow::Curve, "c.png"},
        {{"--menu", "--screenshot-monitor", "l.png"}, CalMode::Screenshot, ScreenshotWindow::Monitor, "l.png"},
        {{"--screenshot-curve"}, CalMode::Usage, ScreenshotWindow::Curve, ""},
        {{"--screenshot-curve", "c.png", "--screenshot-monitor", "l.png"}, CalMode::Usage, ScreenshotWindow::Main, ""},
    };
    for (const Case& c : cases) {
        const CalArgs parsed = ParseCalArgs(c.args);
        EXPECT_EQ(parsed.mode, c.mode) << c.args.front();
        EXPECT_EQ(parsed.screenshotFile, c.file) << c.args.front();
        // The window named in a Usage row is a filler and is not compared.
        if (c.mode == CalMode::Screenshot) {
            EXPECT_EQ(parsed.shot, c.shot) << c.args.front();
        }
    }
    EXPECT_EQ(ParseCalArgs({"--screenshot-curve"}).error, "--screenshot-curve needs a file name");
}

struct ProgramRun {
    // Stays -1 until the child has been waited for.
    int status = -1;
    std::string out;
};

// Runs vornel-cal with only PATH in its environment: no display, no Qt platform.
ProgramRun RunWithoutDisplay(const std::vector<std::string>& args) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The duplication has to come before the closes. Standard output is then the child's sole copy
    // of the write end, so the pipe ends when the child does. Standard error is not captured.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, out[1]);
    std::vector<std::string> words{VORNEL_CAL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of words, so they are taken after its last insertion;
    // growing the vector later could move the strings.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string path = "PATH=/usr/bin:/bin";
    char* envp[] = {path.data(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, VORNEL_CAL_PATH, &fa, nullptr, argv.data(), envp), 0);
    posix_spawn_file_actions_destroy(&fa);
    // While the parent held this end open, read would not report the end of the output and the
    // loop would run to its deadline.
    close(out[1]);

    ProgramRun run;
    // One deadline for the whole run: the time left is worked out anew on each pass, so slow
    // output cannot stretch it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            ADD_FAILURE() << "vornel-cal did not end";
            // Without the kill, the waitpid below could block on a child that is still running.
            kill(pid, SIGKILL);
            break;
        }
        char buf[512];
        const ssize_t got = read(out[0], buf, sizeof buf);
        if (got <= 0) break;
        run.out.append(buf, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, because a child blocked on a full pipe would not
    // exit.
    waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number, so the SIGKILL above (9) shows as 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST(CalProgram, VersionNeedsNoDisplay) {
    const ProgramRun run = RunWithoutDisplay({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("vornel-cal ") + VORNEL_VERSION + "\n");
}

TEST(CalProgram, HelpNeedsNoDisplay) {
    const ProgramRun run = RunWithoutDisplay({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, CalHelp());
    // rfind from position 0 can match at the very start alone, so this asks whether the help
    // begins with the usage text.
    EXPECT_EQ(run.out.rfind(CalUsage(), 0), 0u) << run.out;
    for (const char* option :
         {"--menu", "--screenshot FILE", "--screenshot-curve", "--screenshot-monitor", "--help", "--version"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

}  // namespace
