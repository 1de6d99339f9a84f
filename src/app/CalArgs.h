#pragma once
// The command line of vornel-cal. Plain C++: parsed before Qt starts, so that
// --help and --version work without a display.

#include <string>
#include <vector>

enum class CalMode { Window, Screenshot, Help, Version, Usage };
// The window a screenshot pictures: the main window, or after reading the unit
// the transfer curve or the line monitor beside it.
enum class ScreenshotWindow { Main, Curve, Monitor };

struct CalArgs {
    CalMode mode = CalMode::Window;
    std::string screenshotFile;                      // CalMode::Screenshot
    ScreenshotWindow shot = ScreenshotWindow::Main;  // CalMode::Screenshot
    bool menuStart = false;                          // --menu: started from the desktop menu (see WorkFolder.h)
    std::string error;                               // CalMode::Usage: what is wrong
};

// `args` without the program name. --help and --version win wherever they
// stand; the first of them decides.
CalArgs ParseCalArgs(const std::vector<std::string>& args);

// The usage lines, ending in a line feed.
std::string CalUsage();

// What --help prints: the usage and what each option does.
std::string CalHelp();
