/*
 * Turns one console line into a reply and, for some commands, an action for the caller to carry
 * out. RunBenchCommand splits the line into words, handles quit, status and current itself, and
 * hands lines for an instrument to Common before it tries the verbs only the controller has. An
 * empty reply line carries meaning: from Common it says that the verb was not taken, from
 * RunBenchCommand that there is nothing to print. Settings are changed directly on the
 * instruments, while quitting and closing ports are only asked for through BenchAction.
 */
#include "instsim/BenchConsole.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The whole text must be a number: "12x" stops at the x and is refused. Empty text needs its own
// test, since strtod then also stops at the terminating zero. *value is written even when the
// result is false.
bool Number(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

BenchReply Error(const std::string& text) { return {"error: " + text}; }

// The commands both instruments take; an empty line when `verb` is none of them.
BenchReply Common(BenchResponder& instrument, const std::vector<std::string>& w, const std::string& rest,
                  BenchAction gone) {
    const std::string& verb = w[1];
    BenchFaults& f = instrument.Faults();
    double value = 0.0;
    if (verb == "mute" && w.size() == 3 && (w[2] == "on" || w[2] == "off")) {
        f.mute = w[2] == "on";
        return {"ok " + w[0] + " mute " + w[2]};
    }
    if (verb == "garbage" || verb == "half") {
        int count = 1;
        // Without a number one reply is spoiled. The value is cut to an integer, so 2.7 counts as
        // 2, and it replaces what was left of an earlier count.
        if (w.size() == 3) {
            if (!Number(w[2], &value) || value < 1) return Error(verb + " takes a count of 1 or more");
            count = static_cast<int>(value);
        }
        (verb == "garbage" ? f.garbage : f.half) = count;
        return {"ok " + w[0] + " " + verb + " " + std::to_string(count)};
    }
    // Zero is accepted here because it is how lateness is switched off again.
    if (verb == "late" && w.size() == 3 && Number(w[2], &value) && value >= 0) {
        f.lateMs = static_cast<int>(value);
        return {"ok " + w[0] + " late " + std::to_string(f.lateMs) + " ms"};
    }
    // Code 0 is refused, since the error queue answers 0 for "No error". Repeated commands line
    // their codes up, and each later instrument command uses one.
    if (verb == "error" && w.size() == 3 && Number(w[2], &value) && value != 0) {
        f.errors.push_back(static_cast<int>(value));
        return {"ok " + w[0] + " error " + std::to_string(static_cast<int>(value))};
    }
    if (verb == "idn" && !rest.empty()) {
        instrument.SetIdentity(rest);
        return {"ok " + w[0] + " idn " + rest};
    }
    // Only the request is returned: the descriptors belong to the server, which closes them when
    // it sees the action.
    if (verb == "gone" && w.size() == 2) return {"ok " + w[0] + " gone", gone};
    // A known verb with a wrong argument, such as "mute maybe", ends here too and is reported as
    // an unknown command by the caller.
    return {};
}

}  // namespace

BenchReply RunBenchCommand(const std::string& line, BenchController& controller, BenchMeter& meter) {
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return {};
    double value = 0.0;
    if (w[0] == "quit" && w.size() == 1) return {"ok quit", BenchAction::Quit};
    if (w[0] == "status" && w.size() == 1) {
        return {"status set " + Fixed(controller.SetPointBar(), 4) + " bar, pressure " +
                Fixed(controller.PressureBar(), 4) + " bar, in-limits " + (controller.InLimits() ? "1" : "0") +
                ", control " + (controller.ControlOn() ? "on" : "off") + ", vented " +
                (controller.Vented() ? "yes" : "no") + ", current " + Fixed(meter.CurrentMa(), 4) + " mA"};
    }
    // With the simulated unit coupled, the value lasts only until the next BenchCoupling::Apply,
    // which overwrites it with the unit's current.
    if (w[0] == "current") {
        if (w.size() != 2 || !Number(w[1], &value) || value < 0 || value > 30) return Error("current takes 0..30 mA");
        meter.SetCurrentMa(value);
        return {"ok current " + Fixed(value, 4) + " mA"};
    }
    if ((w[0] == "controller" || w[0] == "meter") && w.size() >= 2) {
        // The text after the verb is cut from the line itself, as joining the words again would
        // lose repeated spaces. For "meter idn A  B" the verb is found at 6 and ends at 9, and the
        // rest becomes "A  B" with both inner spaces kept.
        const size_t restAt = line.find(w[1]) + w[1].size();
        std::string rest = restAt < line.size() ? line.substr(restAt) : std::string();
        while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
        const bool isController = w[0] == "controller";
        // The cast gives both branches the common base type; the two instrument classes have no
        // conversion to each other.
        BenchReply common = Common(isController ? static_cast<BenchResponder&>(controller) : meter, w, rest,
                                   isController ? BenchAction::ControllerGone : BenchAction::MeterGone);
        if (!common.line.empty()) return common;
        if (isController && w[1] == "leak" && w.size() == 3 && Number(w[2], &value) && value >= 0) {
            controller.SetLeak(value);
            return {"ok controller leak " + Fixed(value, 4) + " bar/s"};
        }
        if (isController && w[1] == "stick" && w.size() == 3 && (w[2] == "on" || w[2] == "off")) {
            controller.SetStuck(w[2] == "on");
            return {"ok controller stick " + w[2]};
        }
    }
    return Error("unknown command '" + line + "' (help: vornel-bench-sim --help)");
}

const char* BenchConsoleHelp() {
    return "Console (one command a line on standard input):\n"
           "  controller|meter mute on|off   answer nothing\n"
           "  controller|meter garbage [N]   the next N replies are noise\n"
           "  controller|meter half [N]      the next N replies stop halfway, without line end\n"
           "  controller|meter late MS       every reply MS later (0: on time)\n"
           "  controller|meter error CODE    the next command puts CODE into the error queue\n"
           "  controller|meter idn TEXT      answer *IDN? with TEXT\n"
           "  controller|meter gone          close its ports (the cable pulled)\n"
           "  controller leak BAR_PER_S      the pressure falls at this rate (0: tight)\n"
           "  controller stick on|off        the pressure stops moving\n"
           "  current MA                     the meter's current (without --unit)\n"
           "  status                         set point, pressure, in-limits, control, current\n"
           "  quit\n";
}
