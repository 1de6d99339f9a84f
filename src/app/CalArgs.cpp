/*
 * Reduces the command line to one mode with its data, and holds the usage and help texts. The
 * parser reads left to right and stops at the first word it cannot place, handing back a Usage
 * result that says why.
 */
#include "app/CalArgs.h"

#include <algorithm>

namespace {

// Starts from a fresh CalArgs, so a --menu or a screenshot file read before the bad word does not
// survive into the refusal.
CalArgs Refused(const std::string& error) {
    CalArgs result;
    result.mode = CalMode::Usage;
    result.error = error;
    return result;
}

// Leaves `*shot` untouched when it returns false; the parser relies on that, as it passes the
// result's own field.
bool ShotOf(const std::string& word, ScreenshotWindow* shot) {
    if (word == "--screenshot")
        *shot = ScreenshotWindow::Main;
    else if (word == "--screenshot-curve")
        *shot = ScreenshotWindow::Curve;
    else if (word == "--screenshot-monitor")
        *shot = ScreenshotWindow::Monitor;
    else
        return false;
    return true;
}

}  // namespace

CalArgs ParseCalArgs(const std::vector<std::string>& args) {
    CalArgs result;
    // Searched before the loop, so "--screenshot --help" prints the help instead of taking --help
    // as the file name.
    const auto asked = std::find_if(args.begin(), args.end(),
                                    [](const std::string& word) { return word == "--help" || word == "--version"; });
    if (asked != args.end()) {
        result.mode = *asked == "--help" ? CalMode::Help : CalMode::Version;
        return result;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        // A second --menu fails this test and ends as an unexpected argument. A second screenshot
        // option does too, because the mode is no longer Window.
        if (args[i] == "--menu" && !result.menuStart) {
            result.menuStart = true;
        } else if (result.mode == CalMode::Window && ShotOf(args[i], &result.shot)) {
            // Checked before `++i` steps onto the file name. That word is taken as it stands, so
            // it may itself begin with dashes.
            if (i + 1 >= args.size() || args[i + 1].empty()) return Refused(args[i] + " needs a file name");
            result.mode = CalMode::Screenshot;
            result.screenshotFile = args[++i];
        } else {
            return Refused("unexpected argument " + args[i]);
        }
    }
    return result;
}

std::string CalUsage() {
    return "usage: vornel-cal [--menu] [--screenshot FILE | --screenshot-curve FILE | --screenshot-monitor FILE]\n"
           "       vornel-cal --help | --version\n";
}

std::string CalHelp() {
    return CalUsage() +
           "\n"
           "The calibration window for Vornel pointer-position transmitters.\n"
           "\n"
           "options:\n"
           "  --menu                      work in the folder Vornel in the documents folder\n"
           "                              (as started from the desktop menu)\n"
           "  --screenshot FILE           show the window until the unit is online, save a\n"
           "                              picture of it as FILE (PNG) and end\n"
           "  --screenshot-curve FILE     the same, after reading the unit, of the transfer curve\n"
           "  --screenshot-monitor FILE   the same, after reading the unit, of the line monitor\n"
           "  --help                      print this help and end (needs no display)\n"
           "  --version                   print the version and end (needs no display)\n"
           "\n"
           "The manual page (man vornel-cal) tells how the COM ports are found.\n";
}
