#include "app/CalArgs.h"

#include <algorithm>

namespace {

CalArgs Refused(const std::string& error) {
    CalArgs result;
    result.mode = CalMode::Usage;
    result.error = error;
    return result;
}

bool ShotOf(const std::string& word, CalShot* shot) {
    if (word == "--screenshot") *shot = CalShot::Main;
    else if (word == "--screenshot-curve") *shot = CalShot::Curve;
    else if (word == "--screenshot-monitor") *shot = CalShot::Monitor;
    else return false;
    return true;
}

}  // namespace

CalArgs ParseCalArgs(const std::vector<std::string>& args) {
    CalArgs result;
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        result.mode = CalMode::Version;
        return result;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--menu" && !result.menuStart) {
            result.menuStart = true;
        } else if (result.mode == CalMode::Window && ShotOf(args[i], &result.shot)) {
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
           "       vornel-cal --version\n";
}
